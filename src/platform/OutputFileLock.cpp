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
    // Without the owner's write permission a file counts as read-only, even for a user
    // (root) whom the system would let write it; a file of someone else's that this
    // user may not write counts as locked too.
    if ((info.permissions() & QFileDevice::WriteOwner) && info.isWritable())
        return true;
    const MessageAnswer answer = Platform::prompts().messageBox(
        QStringLiteral("The output file is locked.\r\nWould you like to unlock it now?"),
        MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Postrider"),
        MessageAnswer::No);
    if (answer != MessageAnswer::Yes)
        return false;
    // Only the owner can unlock; otherwise the caller's write fails in its own way.
    QFile::setPermissions(path, info.permissions() | QFileDevice::WriteOwner
                                    | QFileDevice::ReadOwner);
    return true;
}
