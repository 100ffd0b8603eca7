#include "sending/RunComposer.h"

#include "platform/FileSave.h"

#include <QFile>

RunDocument::RunDocument(EditorDocument &editor)
    : m_editor(editor)
{
}

bool RunDocument::SaveDocument(const QString &path)
{
    if (!m_saved.path().isEmpty() && path == m_saved.path()) {
        // Still holding these bytes, the file needs no durable write per
        // recipient: that would only sync the same bytes again.
        if (m_saved.isIntact()) {
            m_saveError.clear();
            return true;
        }
        const QByteArray bytes = m_saved.bytes();
        const FileSave::Result saved = FileSave::write(path, bytes);
        m_saveError = saved.error;
        if (saved.ok)
            m_saved.remember(path, bytes);
        return saved.ok;
    }
    if (!m_editor.SaveDocument(path)) {
        m_saveError = m_editor.saveError();
        return false;
    }
    m_saveError.clear();
    QFile saved(path);
    if (saved.open(QIODevice::ReadOnly))
        m_saved.remember(path, saved.readAll());
    return true;
}

// A read that failed is not kept: the next recipient asks the editor again.
std::optional<QString> RunDocument::DocumentHTML() const
{
    if (!m_html)
        m_html = m_editor.DocumentHTML();
    return m_html;
}

std::optional<QString> RunDocument::outerText() const
{
    if (!m_text)
        m_text = m_editor.outerText();
    return m_text;
}

RunComposer::RunComposer(Composer &composer)
    : m_composer(composer)
    , m_document(composer.editor())
{
}
