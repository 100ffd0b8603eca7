/*
 * Writes bytes straight to a file descriptor that the object owns, -1 meaning none. The first
 * error is kept as text, which doubles as the failed state. Once it is set, append and sync refuse
 * and close answers false, until open clears it.
 */
#include "platform/StreamedFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

StreamedFile::~StreamedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void StreamedFile::fail(int error)
{
    if (m_error.isEmpty())
        m_error = QString::fromLocal8Bit(std::strerror(error));
}

bool StreamedFile::open(const QString &path)
{
    if (m_fd >= 0)
        close();
    m_error.clear();
    const QByteArray name = QFile::encodeName(path);
    do {
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        fail(errno);
        return false;
    }
    return true;
}

bool StreamedFile::append(QByteArrayView bytes)
{
    if (m_fd < 0 || failed())
        return false;
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        data += written;
        // A write may take only part: if 6 of 10 bytes go out, the loop offers the remaining 4.
        left -= written;
    }
    return true;
}

bool StreamedFile::sync()
{
    if (m_fd < 0 || failed())
        return false;
    // EINVAL means the descriptor, a pipe for instance, cannot be synced; that does not count as a
    // failure.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL) {
        fail(errno);
        return false;
    }
    return true;
}

bool StreamedFile::close()
{
    if (m_fd < 0)
        return false;
    sync();
    // A close interrupted by a signal has still released the descriptor on Linux.
    if (::close(m_fd) != 0 && errno != EINTR)
        fail(errno);
    m_fd = -1;
    return !failed();
}
