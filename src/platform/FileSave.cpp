#include "platform/FileSave.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileSave::Result failed(const QString &reason)
{
    return {false, reason};
}

// Writes in place: the scratch copy has no old content worth keeping.
FileSave::Result writeScratch(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return failed(file.errorString());
    if (file.write(bytes) != bytes.size())
        return failed(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    return {true, QString()};
}

} // namespace

FileSave::Result FileSave::write(const QString &path, const QByteArray &bytes, Sync sync)
{
    if (path.isEmpty())
        return failed(systemReason(ENOENT));
    const QFileInfo target(path);
    if (target.exists()) {
        if (target.isDir())
            return failed(systemReason(EISDIR));
        if (!target.isFile() || !target.isWritable()
            || !target.permissions().testFlag(QFileDevice::WriteOwner))
            return failed(systemReason(EACCES));
    }
    if (sync == Sync::Scratch)
        return writeScratch(path, bytes);

    // Unbuffered, so that a write the disk refuses fails here and now: a buffered
    // write that fails only when the buffer is flushed at the commit has been seen
    // to leave an empty file behind a commit that reported success.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString());
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return failed(reason);
        }
        done += written;
    }
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(reason);
    }
    // The new file is on disk before its name replaces the old one; otherwise a
    // power cut right after the rename could leave an empty file under the name.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        const QString reason = systemReason(errno);
        file.cancelWriting();
        return failed(reason);
    }
    if (!file.commit())
        return failed(file.errorString());
    return {true, QString()};
}
