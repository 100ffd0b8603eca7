/*
 * Tells whether a file written earlier still holds the same bytes. remember() keeps path, bytes
 * and a stamp; isIntact() compares that stamp with a fresh one and reads the file only while the
 * kept stamp is unsettled. An empty path or invalid stamp answers false.
 */
#include "sending/FileStamp.h"

#include <QFile>

#include <sys/stat.h>
#include <time.h>

namespace {

std::int64_t nanoseconds(const timespec &t)
{
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    struct stat info{};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0
        || !S_ISREG(info.st_mode))
        return {};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    FileStamp stamp;
    stamp.device = std::uint64_t(info.st_dev);
    stamp.inode = std::uint64_t(info.st_ino);
    stamp.size = std::int64_t(info.st_size);
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    stamp.takenNs = nanoseconds(now);
    return stamp;
}

bool FileStamp::operator==(const FileStamp &other) const
{
    // takenNs is left out, since two looks at an unchanged file differ in it.
    return device == other.device && inode == other.inode && size == other.size
        && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

bool FileStamp::isSettled() const
{
    // The modification time can be set to anything; the change time cannot.
    return isValid() && takenNs - changedNs > SettleNs;
}

void WrittenFile::remember(const QString &path, const QByteArray &bytes)
{
    m_path = path;
    m_bytes = bytes;
    m_stamp = FileStamp::of(path);
}

void WrittenFile::forget()
{
    m_path.clear();
    m_bytes.clear();
    m_stamp = {};
}

bool WrittenFile::isIntact()
{
    if (m_path.isEmpty() || !m_stamp.isValid())
        return false;
    const FileStamp now = FileStamp::of(m_path);
    if (!(now == m_stamp))
        return false;
    if (m_stamp.isSettled())
        return true;
    // Taken before the read: a change after it shows in the next stamp.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != m_bytes.size()
        || file.readAll() != m_bytes)
        return false;
    // The later stamp can settle: changed at 0 ms and checked at 70 ms, it exceeds the 50 ms
    // limit, so the next check needs no read.
    m_stamp = now;
    return true;
}
