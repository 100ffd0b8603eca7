#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A folder on a small file system of its own (a 1 MB tmpfs) that `fill` leaves
// without one free byte: the next write there fails with "No space left on
// device", as on a full disk. Mounting needs root, as the tests run in CI; a test
// skips when it is not allowed here:
//     FullDisk disk;
//     if (!disk.isMounted())
//         QSKIP(qPrintable(disk.reason()));
class FullDisk
{
public:
    FullDisk()
    {
        if (!m_dir.isValid()) {
            m_reason = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray where = QFile::encodeName(m_dir.path());
        if (::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
            m_reason = QStringLiteral("a tmpfs cannot be mounted here (%1)")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes every free byte with a filler file, but for `leave` bytes (whole pages);
    // true when the disk is full.
    bool fill(qsizetype leave = 0)
    {
        const QString reserve = filePath(QStringLiteral(".reserve"));
        if (leave > 0) {
            QFile file(reserve);
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(leave, 'r')) != leave)
                return false;
        }
        const bool full = fillAll();
        if (leave > 0)
            QFile::remove(reserve);
        return full;
    }

private:
    bool fillAll()
    {
        const QByteArray name = QFile::encodeName(filePath(QStringLiteral(".filler")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(64 * 1024, 'x');
        // Big blocks first, then ever smaller ones, down to the last byte.
        for (qsizetype size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.constData(), size_t(size)) == ssize_t(size)) {
            }
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

public:
    // Gives the space back (the test's own clean-up can write again).
    void empty() { QFile::remove(filePath(QStringLiteral(".filler"))); }

private:
    QTemporaryDir m_dir;
    QString m_reason;
    bool m_mounted = false;
};
