#include "sending/RunComposer.h"

#include "platform/FileSave.h"

#include <QFile>

RunDocument::RunDocument(EditorDocument &editor)
    : m_editor(editor)
{
}

bool RunDocument::SaveDocument(const QString &path)
{
    if (!m_savedPath.isEmpty() && path == m_savedPath) {
        // Untouched since the last save, the file holds these bytes already: a
        // durable write per recipient would only sync the same bytes again.
        if (m_savedStamp.isValid() && FileStamp::of(path) == m_savedStamp) {
            m_saveError.clear();
            return true;
        }
        const FileSave::Result saved = FileSave::write(path, m_savedBytes);
        m_saveError = saved.error;
        m_savedStamp = saved.ok ? FileStamp::of(path) : FileStamp();
        return saved.ok;
    }
    if (!m_editor.SaveDocument(path)) {
        m_saveError = m_editor.saveError();
        return false;
    }
    m_saveError.clear();
    QFile saved(path);
    if (saved.open(QIODevice::ReadOnly)) {
        m_savedStamp = FileStamp::of(path);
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
