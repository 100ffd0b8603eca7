#include "components/message/MessageAttachment.h"

#include <QSaveFile>

int MessageAttachment::SaveAs(const QString &path, int) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_content) != m_content.size()
        || !file.commit())
        return 258;
    return 0;
}
