/*
 * Names a folder after a moment, to the second, and makes it under the temporary folder or reuses
 * one already there.
 */
#include "messages/WorkFolder.h"

#include "platform/Folders.h"

#include <QDir>

QString WorkFolder::name(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("MM-dd-yyyy_HH-mm-ss"));
}

QString WorkFolder::create(const QDateTime &moment)
{
    const QString folder = Folders::tempFolder() + name(moment);
    if (!QDir(folder).exists() && !Folders::makePrivateFolder(folder))
        return QString();
    return QDir(folder).absolutePath();
}
