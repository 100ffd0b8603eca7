#include "platform/FileSave.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

bool isSymLink(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

const char LinkRefused[] = "It is a symbolic link; nothing is written through it.";

// An existing target that is write-protected (no write permission for its owner), or
// that is no regular file, stays as it is: replacing it by a rename would get past the
// protection, even for root. An empty error when the target may be written.
FileSave::Result checkTarget(const QString &path)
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
    return {true, QString()};
}

} // namespace

FileSave::Result FileSave::write(const QString &path, const QByteArray &bytes, Sync sync,
                                 Links links)
{
    if (links == Links::Refuse && isSymLink(path))
        return failed(QString::fromLatin1(LinkRefused));
    if (sync == Sync::Scratch) {
        if (const Result refused = checkTarget(path); !refused.error.isEmpty())
            return refused;
        return writeScratch(path, bytes);
    }
    Stream file(path);
    if (const Result opened = file.open(); !opened)
        return opened;
    if (file.write(bytes) != bytes.size())
        return failed(file.error());
    return file.commit();
}

FileSave::Stream::Stream(const QString &path)
    : m_path(path)
{
}

FileSave::Stream::~Stream()
{
    discard();
}

FileSave::Result FileSave::Stream::open()
{
    discard();
    if (const Result refused = checkTarget(m_path); !refused.error.isEmpty()) {
        m_error = refused.error;
        return refused;
    }
    // Unbuffered, so that a write the disk refuses fails here and now: a buffered
    // write that fails only when the buffer is flushed at the commit has been seen
    // to leave an empty file behind a commit that reported success.
    auto file = std::make_unique<QSaveFile>(m_path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = file->errorString();
        return failed(m_error);
    }
    m_file = std::move(file);
    m_error.clear();
    return {true, QString()};
}

qint64 FileSave::Stream::write(QByteArrayView bytes)
{
    if (!m_file) {
        m_error = systemReason(EBADF);
        return 0;
    }
    // Straight to the descriptor, so that a write cut short by a full disk tells how
    // much reached the file and the system's own reason.
    const int fd = m_file->handle();
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = systemReason(n < 0 ? errno : ENOSPC);
            break;
        }
        done += n;
    }
    return done;
}

FileSave::Result FileSave::Stream::commit()
{
    if (!m_file)
        return failed(m_error.isEmpty() ? systemReason(EBADF) : m_error);
    if (!m_error.isEmpty()) {
        // A write failed: the new file is not whole and must not take the name.
        const QString reason = m_error;
        discard();
        return failed(reason);
    }
    // The new file is on disk before its name replaces the old one; otherwise a
    // power cut right after the rename could leave an empty file under the name.
    if (::fsync(m_file->handle()) != 0 && errno != EINVAL) {
        const QString reason = systemReason(errno);
        discard();
        return failed(reason);
    }
    const bool committed = m_file->commit();
    const QString reason = m_file->errorString();
    m_file.reset();
    if (!committed)
        return failed(reason);
    return {true, QString()};
}

void FileSave::Stream::discard()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();  // a cancelled save removes its new file
    }
}

FileSave::Result FileSave::writeNew(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return failed(systemReason(ENOENT));
    // O_EXCL: the name must be free, and a link of that name, even a dangling one,
    // is not followed.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        if (isSymLink(path))
            return failed(QString::fromLatin1(LinkRefused));
        return failed(file.errorString());
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.close();
            file.remove();
            return failed(reason);
        }
        done += written;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.remove();
        return failed(reason);
    }
    return {true, QString()};
}

FileSave::FolderSync::FolderSync(const QString &folder)
{
    do {
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        m_openError = errno;
}

FileSave::FolderSync::~FolderSync()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileSave::Result FileSave::FolderSync::sync()
{
    if (m_fd < 0)
        return failed(systemReason(m_openError));
    // One sync of the whole file system: the new files' data and the folder's
    // entries. Since Linux 5.8 it also reports a file that failed to be written
    // back since the folder was opened.
    if (::syncfs(m_fd) != 0)
        return failed(systemReason(errno));
    return {true, QString()};
}
