#include "platform/OutputFileLock.h"

#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QFile>
#include <QFileInfo>

bool ConfirmUnlockOutputFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return true;
    // The owner's write permission stands for the absence of the read-only attribute.
    if (info.permissions() & QFileDevice::WriteOwner)
        return true;
    const MessageAnswer answer = Platform::prompts().messageBox(
        QStringLiteral("The output file is locked.\r\nWould you like to unlock it now?"),
        MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Postrider"),
        MessageAnswer::No);
    if (answer != MessageAnswer::Yes)
        return false;
    QFile::setPermissions(path, info.permissions() | QFileDevice::WriteOwner
                                    | QFileDevice::ReadOwner | QFileDevice::WriteUser);
    return true;
}
