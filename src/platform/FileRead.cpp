/*
 * Reads local files through plain system calls, with a bound on the size and a reason text for
 * each failure. check(), read() and readTail() all go through openChecked(), which either hands
 * over an open descriptor for a regular file or a failure with the descriptor at -1. The caller
 * owns that descriptor and closes it on every path out. Calls interrupted by a signal are
 * repeated.
 */
#include "platform/FileRead.h"

#include "platform/FileConfinement.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void(const QString &)> &beforeOpen()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileRead::Result failure(FileRead::Failure kind, const QString &reason)
{
    FileRead::Result result;
    result.failure = kind;
    result.error = reason;
    return result;
}

FileRead::Result notRegular(const struct stat &info)
{
    return failure(FileRead::Failure::NotRegular,
                   S_ISDIR(info.st_mode)
                       ? QStringLiteral("It is a folder, not a file.")
                       : QStringLiteral("It is a pipe or a device, not a file."));
}

FileRead::Result tooLarge(qint64 maxBytes)
{
    return failure(FileRead::Failure::TooLarge,
                   QStringLiteral("It is larger than %1.").arg(FileRead::sizeText(maxBytes)));
}

// The name the system gives an open file: its path now, links resolved.
QString openedPath(int fd)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(link.constData(), target.data(), size_t(target.size()));
    // A result that fills the buffer may have been cut short, so it counts as unknown. The empty
    // path returned then is refused by a bound confinement.
    if (n <= 0 || n >= target.size())
        return QString();
    target.truncate(n);
    return QFile::decodeName(target);
}

// Open without blocking: stat() first, so that a device is not even opened (some
// act on an open), then the open descriptor is looked at again, as the name may
// have changed meanwhile. A confined read judges the file opened, not the name.
FileRead::Result openChecked(const QString &path, qint64 maxBytes, int *fd,
                             qint64 *size = nullptr, const FileConfinement *files = nullptr)
{
    *fd = -1;
    if (path.isEmpty())
        return failure(FileRead::Failure::CannotOpen, systemReason(ENOENT));
    if (beforeOpen())
        beforeOpen()(path);
    const QByteArray name = QFile::encodeName(path);
    struct stat info{};
    if (::stat(name.constData(), &info) != 0)
        return failure(FileRead::Failure::CannotOpen, systemReason(errno));
    if (!S_ISREG(info.st_mode))
        return notRegular(info);
    int opened = -1;
    do {
        // With O_NONBLOCK, opening a pipe that has no writer returns at once instead of waiting
        // for one. O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC
        // keeps the descriptor out of programs started later.
        opened = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0)
        return failure(FileRead::Failure::CannotOpen, systemReason(errno));
    if (::fstat(opened, &info) != 0) {
        // The error is saved first because close() may overwrite errno.
        const int error = errno;
        ::close(opened);
        return failure(FileRead::Failure::CannotRead, systemReason(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(opened);
        return notRegular(info);
    }
    // This comes after the open because only the descriptor tells which file was really reached;
    // its path is judged before a byte is read.
    if (files && !files->allowsOpened(openedPath(opened))) {
        ::close(opened);
        return failure(FileRead::Failure::CannotOpen,
                       QStringLiteral("It is not one of the files the document may use."));
    }
    if (qint64(info.st_size) > maxBytes) {
        ::close(opened);
        return tooLarge(maxBytes);
    }
    *fd = opened;
    if (size)
        *size = qint64(info.st_size);
    return {};
}

} // namespace

FileRead::Result FileRead::check(const QString &path, qint64 maxBytes)
{
    int fd = -1;
    Result result = openChecked(path, maxBytes, &fd);
    if (fd >= 0)
        ::close(fd);
    return result;
}

FileRead::Result FileRead::read(const QString &path, qint64 maxBytes)
{
    return read(path, maxBytes, FileConfinement());
}

FileRead::Result FileRead::read(const QString &path, qint64 maxBytes, const FileConfinement &files)
{
    int fd = -1;
    qint64 size = 0;
    // An unbound confinement is passed as null, which skips the lookup of the opened path.
    Result result =
        openChecked(path, maxBytes, &fd, &size, files.isBound() ? &files : nullptr);
    if (fd < 0)
        return result;
    // One byte of room past the size the file had: the read that finds nothing more
    // there ends it without growing the buffer; a file grown past the bound fails.
    QByteArray data;
    try {
        // A 10-byte file gets an 11-byte buffer: the first read can fill 10 bytes, and the next
        // one finds the end in the spare byte.
        data.resize(qsizetype(qMin<qint64>(size, maxBytes)) + 1);
    } catch (const std::bad_alloc &) {
        ::close(fd);
        return failure(Failure::TooLarge, systemReason(ENOMEM));
    }
    qsizetype got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > maxBytes) {
                ::close(fd);
                return tooLarge(maxBytes);
            }
            // The buffer doubles, or grows by 4096 bytes if that is more, but never beyond
            // `maxBytes` + 1. That one extra byte is enough to prove the file too large: with a
            // bound of 100, an 11-byte buffer grows to 101, and filling it fails the read.
            data.resize(qsizetype(qMin<qint64>(maxBytes + 1, got + qMax<qint64>(got, 4096))));
        }
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failure(Failure::CannotRead, systemReason(error));
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes)
        return tooLarge(maxBytes);
    // Cuts off the unused room, also when the file turned out shorter than its size at opening.
    data.resize(got);
    result.bytes = std::move(data);
    return result;
}

FileRead::Result FileRead::readTail(const QString &path, qint64 maxBytes)
{
    int fd = -1;
    qint64 size = 0;
    // The size limit is lifted here, as a large file is no failure when only its end is wanted.
    Result result = openChecked(path, std::numeric_limits<qint64>::max(), &fd, &size);
    if (fd < 0)
        return result;
    // For 1000 bytes and a bound of 300, reading starts at 700; a file smaller than the bound
    // starts at 0.
    const qint64 from = qMax<qint64>(0, size - maxBytes);
    QByteArray data(qsizetype(size - from), Qt::Uninitialized);
    qsizetype got = 0;
    // Up to the size the file had when it was opened: what is added meanwhile is
    // not part of the end that was asked for.
    while (got < data.size()) {
        const ssize_t n = ::pread(fd, data.data() + got, size_t(data.size() - got), from + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failure(Failure::CannotRead, systemReason(error));
        }
        // The file has shrunk since it was opened; what was read so far is returned as a success.
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    data.resize(got);
    result.bytes = std::move(data);
    return result;
}

bool FileRead::isRegularFile(const QString &path)
{
    struct stat info{};
    // stat() does not open the file, so even a pipe cannot make this wait; a missing file or an
    // empty path gives false.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0
        && S_ISREG(info.st_mode);
}

void FileRead::setBeforeOpen(std::function<void(const QString &)> hook)
{
    beforeOpen() = std::move(hook);
}

// Only whole multiples get the larger unit, so the text is exact: 2048 gives "2 KB", but 1536
// gives "1536 bytes".
QString FileRead::sizeText(qint64 bytes)
{
    constexpr qint64 MB = 1024 * 1024;
    if (bytes >= MB && bytes % MB == 0)
        return QStringLiteral("%1 MB").arg(bytes / MB);
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}
