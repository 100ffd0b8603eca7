#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Copies what a long import commits from the database's write-ahead log into the
// database file, on a thread and a connection of its own. Each copy ends in a sync to
// the disk, which on a busy disk takes long enough to freeze the window when the
// import's own connection does it; the import turns its automatic copies off while
// this one runs. Only committed pages are copied, and the writer never waits for it.
class WalCheckpointer
{
public:
    WalCheckpointer(const QString &fileName, const QString &password);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer &) = delete;
    WalCheckpointer &operator=(const WalCheckpointer &) = delete;

    // Asks for a copy now; `caughtUp` tells when one has copied the whole log. The log
    // only starts again from its beginning once everything in it has been copied, so
    // a writer that never pauses makes it grow without end.
    void catchUp();
    bool caughtUp() const { return m_caughtUp; }

    // Asks for a last copy and the end; `finished` tells when it is done.
    void stop();
    bool finished() const { return m_finished; }

private:
    void work(const QString &fileName, const QString &password);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_wanted = false;
    std::atomic<bool> m_caughtUp{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
