#include "sending/RunReport.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

// Syncs a file on a thread of its own, through a descriptor of its own: a sync
// puts the file's pages on the disk whichever descriptor asks.
class RunReport::Syncer
{
public:
    explicit Syncer(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
        , m_thread([this] { work(); })
    {
    }
    ~Syncer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Asks for a sync and returns at once; one asked for while another runs
    // follows it.
    void request()
    {
        {
            const std::lock_guard lock(m_mutex);
            ++m_requested;
        }
        m_wake.notify_all();
    }

    // Asks for a sync and waits until it is done, calling `turn` meanwhile. False
    // when any sync failed.
    bool syncNow(const std::function<void()> &turn)
    {
        std::unique_lock lock(m_mutex);
        const quint64 wanted = ++m_requested;
        m_wake.notify_all();
        while (m_done < wanted) {
            if (m_wake.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout
                && turn) {
                lock.unlock();
                turn();
                lock.lock();
            }
        }
        return m_fd >= 0 && m_error == 0;
    }

    // The first failed sync's errno (EBADF when the file could not be opened to
    // sync it); 0 while none failed.
    int error()
    {
        const std::lock_guard lock(m_mutex);
        return m_fd >= 0 ? m_error : EBADF;
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || m_requested > m_done; });
            if (m_requested == m_done)
                return;
            const quint64 covered = m_requested;
            lock.unlock();
            const bool ok = m_fd >= 0 && (::fdatasync(m_fd) == 0 || errno == EINVAL);
            const int error = ok ? 0 : (m_fd >= 0 ? errno : EBADF);
            lock.lock();
            if (error != 0 && m_error == 0)
                m_error = error;
            m_done = covered;
            m_wake.notify_all();
        }
    }

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    quint64 m_requested = 0;
    quint64 m_done = 0;
    int m_error = 0;
    bool m_stop = false;
    std::thread m_thread;
};

RunReport::RunReport() = default;

RunReport::~RunReport() = default;

void RunReport::clear()
{
    m_syncer.reset();
    m_file.close();
    m_state = State::Waiting;
    m_pending.clear();
    m_encoder = QStringEncoder(QStringEncoder::Utf8);
    m_path.clear();
    m_written = 0;
    m_syncFailure.clear();
}

QString RunReport::failure() const
{
    if (m_file.failed())
        return m_file.errorString();
    return m_syncFailure;
}

void RunReport::append(const QString &text)
{
    if (m_state == State::Dropping)
        return;
    m_pending.append(text);
}

bool RunReport::open(const QString &path)
{
    m_path = path;
    if (!m_file.open(path)) {
        m_state = State::Dropping;
        m_pending.clear();
        return false;
    }
    m_state = State::Open;
    m_syncer = std::make_unique<Syncer>(path);
    m_sinceSync.start();
    handOver();
    return !m_file.failed();
}

void RunReport::handOver()
{
    if (m_state != State::Open || m_pending.isEmpty())
        return;
    // One encoder for the whole report: a surrogate pair split between two
    // additions still comes out as the one character.
    const QByteArray bytes = m_encoder.encode(m_pending);
    m_pending.clear();
    if (m_file.append(bytes))
        m_written += bytes.size();
    if (m_sinceSync.hasExpired(SyncIntervalMs)) {
        m_syncer->request();
        m_sinceSync.start();
    }
}

bool RunReport::finish(const std::function<void()> &turn)
{
    if (m_state != State::Open) {
        m_pending.clear();
        return false;
    }
    handOver();
    m_file.append("\r\n");
    // The last sync waits for the disk beside the caller; the close's own sync
    // then finds nothing left to write.
    const bool synced = m_syncer->syncNow(turn);
    if (!synced)
        m_syncFailure = QString::fromLocal8Bit(std::strerror(m_syncer->error()));
    m_syncer.reset();
    const bool whole = m_file.close() && synced;
    m_state = State::Dropping;
    return whole;
}

QString RunReport::readBack() const
{
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(m_written));
}
