#include "components/message/MessageAttachment.h"

#include "platform/FileSave.h"

int MessageAttachment::SaveAs(const QString &path, int) const
{
    const FileSave::Result saved =
        FileSave::write(path, m_content, FileSave::Sync::Durable, FileSave::Links::Refuse);
    m_saveError = saved.error;
    return saved ? 0 : 258;
}

int MessageAttachment::SaveAsNew(const QString &path) const
{
    const FileSave::Result saved = FileSave::writeNew(path, m_content);
    m_saveError = saved.error;
    return saved ? 0 : 258;
}
