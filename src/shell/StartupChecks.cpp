#include "shell/StartupChecks.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString StartupChecks::versionRefusal(const QString &versionName)
{
    if (versionName == QLatin1String("Windows 95"))
        return QStringLiteral(
            "This program cannot be run in Windows 95. Postrider will now close.");
    if (versionName == QLatin1String("Windows NT 3.51"))
        return QStringLiteral(
            "This program cannot be run in Windows NT 3.51. Postrider will now close.");
    if (versionName == QLatin1String("Unknown Windows"))
        return QStringLiteral("Unable to detect the Windows version. Postrider will now close.");
    return {};
}

QString StartupChecks::screenRefusal(const QSize &screen)
{
    if (screen.width() < 800 || screen.height() < 600)
        return QStringLiteral("The screen resolution is not adequate for running Postrider.");
    return {};
}

QString StartupChecks::databaseRefusal(const QString &programFolder)
{
    if (QFileInfo(Folders::withSlash(programFolder) + QStringLiteral("Group.mdb")).isFile())
        return {};
    return QStringLiteral("Postrider has failed to start because Group.mdb was not found.\r\n"
                          "Re-installing the application may fix this problem.");
}

QString StartupChecks::refusal(const QString &versionName, const QSize &screen,
                               const QString &programFolder)
{
    QString message = versionRefusal(versionName);
    if (message.isEmpty())
        message = screenRefusal(screen);
    if (message.isEmpty())
        message = databaseRefusal(programFolder);
    return message;
}

QString StartupChecks::prepareDataFolder(const QString &programFolder)
{
    const QString shipped = Folders::withSlash(programFolder) + QStringLiteral("Group.mdb");
    // The shipped copy may have been installed read-only; the user's copy must be writable.
    QFile::setPermissions(shipped, QFile::permissions(shipped) | QFileDevice::WriteOwner);

    const QString folder = Folders::createDataFolder();
    const QString database = folder + QStringLiteral("Group.mdb");
    if (!QFileInfo::exists(database) && QFile::copy(shipped, database))
        QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString history = folder + QStringLiteral("History");
    if (!QFileInfo::exists(history))
        Folders::makePrivateFolder(history);
    return folder;
}
