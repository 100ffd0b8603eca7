#include "sending/RunComposer.h"

#include <QFile>
#include <QSaveFile>

RunDocument::RunDocument(EditorDocument &editor)
    : m_editor(editor)
{
}

bool RunDocument::SaveDocument(const QString &path)
{
    if (!m_savedPath.isEmpty() && path == m_savedPath) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(m_savedBytes);
        return file.commit();
    }
    if (!m_editor.SaveDocument(path))
        return false;
    QFile saved(path);
    if (saved.open(QIODevice::ReadOnly)) {
        m_savedBytes = saved.readAll();
        m_savedPath = path;
    }
    return true;
}

QString RunDocument::DocumentHTML() const
{
    if (!m_html)
        m_html = m_editor.DocumentHTML();
    return *m_html;
}

QString RunDocument::outerText() const
{
    if (!m_text)
        m_text = m_editor.outerText();
    return *m_text;
}

RunComposer::RunComposer(Composer &composer)
    : m_composer(composer)
    , m_document(composer.editor())
{
}
