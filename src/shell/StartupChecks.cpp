#include "shell/StartupChecks.h"

#include "platform/FileSave.h"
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

namespace {

// The shipped database is a few kilobytes; anything far larger is not ours.
constexpr qint64 MaxShippedDatabaseBytes = 64 * 1024 * 1024;

// The user's copy is written whole and synced before it takes its name: a copy
// cut short by a full disk would otherwise stay behind as the user's database,
// and every later start would keep it because a file of that name exists.
void copyShippedDatabase(const QString &shipped, const QString &database)
{
    QFile source(shipped);
    if (!source.open(QIODevice::ReadOnly) || source.size() > MaxShippedDatabaseBytes)
        return;
    const QByteArray bytes = source.read(MaxShippedDatabaseBytes + 1);
    if (source.error() != QFileDevice::NoError || bytes.size() != source.size())
        return;
    if (FileSave::write(database, bytes))
        QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString StartupChecks::prepareDataFolder(const QString &programFolder)
{
    const QString folder = Folders::dataFolderLocation();
    prepareDataFolder(programFolder, folder);
    return folder;
}

void StartupChecks::prepareDataFolder(const QString &programFolder, const QString &location)
{
    const QString shipped = Folders::withSlash(programFolder) + QStringLiteral("Group.mdb");
    // The shipped copy may have been installed read-only; the user's copy must be writable.
    QFile::setPermissions(shipped, QFile::permissions(shipped) | QFileDevice::WriteOwner);

    const QString folder = Folders::withSlash(location);
    Folders::createDataFolderAt(folder);
    const QString database = folder + QStringLiteral("Group.mdb");
    if (!QFileInfo::exists(database))
        copyShippedDatabase(shipped, database);
    const QString history = folder + QStringLiteral("History");
    if (!QFileInfo::exists(history))
        Folders::makePrivateFolder(history);
}
