/*
 * Deletes two preview files from the temporary folder and the "ImportBody" folder from the data
 * folder, first adding write permission so that read-only entries go too. What does not exist is
 * skipped, and no result is reported to the caller.
 */
#include "shell/CleanUp.h"

#include "platform/Folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

void removeFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
}

// Read-only files and folders included, as the import leaves them.
void removeFolder(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        // Setting permissions on a link would change its target, which may lie outside this
        // folder.
        if (!it.fileInfo().isSymLink())
            QFile::setPermissions(entry, QFile::permissions(entry) | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    }
    dir.removeRecursively();
}

} // namespace

void CleanUp::run()
{
    const QString temp = Folders::tempFolder();
    removeFile(temp + QStringLiteral("Preview.eml"));
    removeFile(temp + QStringLiteral("Preview.htm"));
    const QString data = Folders::dataFolder();
    // With an empty data folder the path would be a bare "ImportBody", relative to the current
    // directory, and a folder there would be deleted.
    if (!data.isEmpty())
        removeFolder(data + QStringLiteral("ImportBody"));
}
