/*
 * Copies what a folder holds into another folder, subfolders included. copyContent() settles the
 * names at the top level, then passes each entry to copyTree() or copyFile(). Symbolic links are
 * skipped in the source and refused as targets. A failed entry does not stop the others, so a
 * false result can leave a partial copy.
 */
#include "messages/FolderCopy.h"

#include "components/message/SafeFileName.h"
#include "platform/FileSave.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool copyFile(const QString &from, const QString &to)
{
    const QFileInfo target(to);
    if (target.isSymLink() || target.isDir())
        return false;
    // Lets a read-only file from before be replaced.
    if (target.exists())
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    // The parts of one loaded message, so read whole; written through the save
    // routine, so that a full disk fails the copy instead of leaving it cut short.
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // readAll() returns empty bytes for an empty file and for a failed read alike; error() tells
    // them apart.
    if (source.error() != QFileDevice::NoError)
        return false;
    return bool(FileSave::write(to, bytes));
}

bool copyTree(const QString &from, const QString &to)
{
    const QFileInfo target(to);
    // The link test comes first because exists() follows links and is false for a dangling one.
    if (target.isSymLink() || (target.exists() && !target.isDir()))
        return false;
    if (!target.exists() && !Folders::makePrivateFolder(to))
        return false;
    bool ok = true;
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString destination = QDir(to).filePath(entry.fileName());
        if (entry.isSymLink())
            continue;
        if (entry.isDir())
            ok = copyTree(entry.absoluteFilePath(), destination) && ok;
        else
            ok = copyFile(entry.absoluteFilePath(), destination) && ok;
    }
    return ok;
}

} // namespace

FolderCopy::Result FolderCopy::copyContent(const QString &source, const QString &target,
                                           Conflict conflict)
{
    Result result;
    if (!QFileInfo(source).isDir()
        || (!QFileInfo(target).isDir() && !Folders::makePrivateFolder(target))) {
        result.ok = false;
        return result;
    }
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    // One listing of the target: free names are found in memory, not by a look at
    // the disk per number.
    SafeFileName::Taken taken;
    // Listed after the target is known to exist. Without KeepBoth, files of the same name are
    // replaced and folders merged.
    if (conflict == Conflict::KeepBoth)
        taken = SafeFileName::Taken::inFolder(target);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        QString name = entry.fileName();
        if (conflict == Conflict::KeepBoth) {
            name = taken.take(name);
            // Holds top-level names only, original to new; files inside a renamed folder keep
            // theirs. The entry is made before the copy, so it does not prove success.
            if (name != entry.fileName())
                result.renamed.insert(entry.fileName(), name);
        }
        const QString destination = QDir(target).filePath(name);
        const bool ok = entry.isDir() ? copyTree(entry.absoluteFilePath(), destination)
                                      : copyFile(entry.absoluteFilePath(), destination);
        result.ok = ok && result.ok;
    }
    return result;
}
