/*
 * Runs passive checkpoints on a worker thread with its own connection, one per pass, until told to
 * stop. The two request flags change under the mutex; the results are atomics to be polled.
 */
#include "transfer/WalCheckpointer.h"

#include "recipients/SqlCipherConnection.h"

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <utility>

namespace {
constexpr std::chrono::milliseconds Interval(250);
} // namespace

// m_thread is declared last, so the mutex and flags exist before work starts.
WalCheckpointer::WalCheckpointer(const QString &fileName, const QString &password)
    : m_thread([this, fileName, password] { work(fileName, password); })
{
}

WalCheckpointer::~WalCheckpointer()
{
    stop();
    m_thread.join();
}

void WalCheckpointer::catchUp()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_caughtUp = false;
        m_wanted = true;
    }
    m_wake.notify_all();
}

void WalCheckpointer::stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

void WalCheckpointer::work(const QString &fileName, const QString &password)
{
    SqlCipherConnection db = SqlCipherConnection::open(fileName, password);
    bool stopping = false;
    while (db.isOpen() && !stopping) {
        bool wanted = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, Interval, [this] { return m_stop || m_wanted; });
            // Read before the copy, so a stop request still gets one last pass.
            stopping = m_stop;
            wanted = std::exchange(m_wanted, false);
        }
        // Passive: copies what no reader still needs and never blocks the writer.
        int logged = 0;
        int copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(db.db(), "main", SQLITE_CHECKPOINT_PASSIVE,
                                                 &logged, &copied);
        if (wanted && (rc != SQLITE_OK || copied >= logged))
            m_caughtUp = true;
        else if (wanted)
            catchUp();  // the writer went on meanwhile: once more
    }
    // Also reached when the database did not open, so nobody polling caughtUp waits forever.
    m_caughtUp = true;
    db.close();
    // Set after close: once finished reads true, this connection is gone.
    m_finished = true;
}
