/*
 * Works out the program, data and temporary folders from the system's answers, with overrides held
 * in function-local statics. Finding, creating and publishing the data folder are separate steps:
 * dataFolder() stays empty until setDataFolder() has stored a path, and creating the folder does
 * not store it.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <optional>

namespace {

QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

QString &dataFolderValue()
{
    static QString folder;
    return folder;
}

// Three states: no value asks the system, an empty text means the system names no folder, and any
// other text is the folder itself.
std::optional<QString> &applicationDataOverride()
{
    static std::optional<QString> folder;
    return folder;
}

QString &tempFolderOverride()
{
    static QString folder;
    return folder;
}

constexpr QFileDevice::Permissions OwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

QString Folders::withSlash(const QString &folder)
{
    // Empty stays empty, since a lone "/" would name the root of the file system; the overrides
    // also rely on empty meaning "not set".
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

QString Folders::programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return withSlash(QCoreApplication::applicationDirPath());
}

void Folders::setProgramFolder(const QString &folder)
{
    programFolderOverride() = withSlash(folder);
}

void Folders::setApplicationDataFolder(const QString &folder)
{
    applicationDataOverride() = folder;
}

void Folders::resetApplicationDataFolder()
{
    applicationDataOverride().reset();
}

QString Folders::applicationDataFolder()
{
    if (applicationDataOverride())
        return *applicationDataOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool Folders::makePrivateFolder(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return false;
    // Runs for a folder that was already there too, so wider access is narrowed. Only the last
    // folder of the path is changed; parents made by mkpath() keep the default permissions.
    return QFile::setPermissions(folder, OwnerOnly);
}

QString Folders::dataFolderLocation()
{
    const QString appData = applicationDataFolder();
    if (!appData.isEmpty())
        return withSlash(appData) + QStringLiteral("Brisvane/Postrider Lindel/");
    // The program folder belongs to root once installed, so the fallback lives in
    // the user's home folder under the same name.
    return withSlash(QDir::homePath()) + QStringLiteral("Application Data/");
}

QString Folders::createDataFolder()
{
    const QString folder = dataFolderLocation();
    createDataFolderAt(folder);
    return folder;
}

void Folders::createDataFolderAt(const QString &location)
{
    const QString folder = withSlash(location);
    const QString leaf = QStringLiteral("Postrider Lindel/");
    // The parent is made first and by itself, because mkpath() would otherwise create it with
    // default permissions. For "/home/u/.local/share/Brisvane/Postrider Lindel/" the chop leaves
    // "/home/u/.local/share/Brisvane/". A parent that already exists keeps its permissions.
    if (folder.endsWith(QStringLiteral("Brisvane/") + leaf)) {
        const QString brisvane = folder.chopped(leaf.size());
        if (!QDir(brisvane).exists())
            makePrivateFolder(brisvane);
    }
    if (!QDir(folder).exists())
        makePrivateFolder(folder);
}

QString Folders::dataFolder()
{
    return dataFolderValue();
}

void Folders::setDataFolder(const QString &folder)
{
    dataFolderValue() = withSlash(folder);
}

QString Folders::tempFolder()
{
    QString folder = tempFolderOverride();
    if (folder.isEmpty()) {
        const QString cache =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        folder = withSlash(cache) + QStringLiteral("Brisvane/Postrider Lindel/Temp/");
    }
    // Repeated at each call, so a folder removed while the program runs comes back before its path
    // is used.
    makePrivateFolder(folder);
    return folder;
}

void Folders::setTempFolder(const QString &folder)
{
    tempFolderOverride() = withSlash(folder);
}
