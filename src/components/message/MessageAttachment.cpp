#include "components/message/MessageAttachment.h"

#include "platform/FileSave.h"

int MessageAttachment::SaveAs(const QString &path, int) const
{
    return FileSave::write(path, m_content) ? 0 : 258;
}
