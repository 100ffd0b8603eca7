/*
 * Writes a part's content to disk through FileSave and turns its yes-or-no result into 0 or 258,
 * so failures carry no further detail.
 */
#include "components/message/MessageAttachment.h"

#include "platform/FileSave.h"

int MessageAttachment::SaveAs(const QString &path, int) const
{
    return FileSave::write(path, m_content, FileSave::Sync::Durable, FileSave::Links::Refuse) ? 0
                                                                                              : 258;
}

int MessageAttachment::SaveAsNew(const QString &path) const
{
    return FileSave::writeNew(path, m_content) ? 0 : 258;
}
