#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Counts a group's recipients on a thread and a connection of its own, beside a read
// of the same group: the count sizes a progress bar, and walking the group's index a
// second time on the reader's thread would cost that read a fifth more. The connection
// is opened on the thread too, so its key derivation runs beside the reader's own.
class GroupRowCounter
{
public:
    // Starts at once. `fileName` and `password` are those of OpenGroupDatabase, read by
    // the caller (the settings belong to its thread).
    GroupRowCounter(const QString &fileName, const QString &password, const QString &groupName);
    // Stops a count still going and waits for the thread.
    ~GroupRowCounter();
    GroupRowCounter(const GroupRowCounter &) = delete;
    GroupRowCounter &operator=(const GroupRowCounter &) = delete;

    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    // Waits for the count; 0 when the group is not there, -1 when its rows could not
    // be counted (the file did not open, a step failed, the count was stopped).
    qint64 count();
    // Ends the count early; count() then gives -1.
    void stop() { m_stop.store(true, std::memory_order_relaxed); }

private:
    void work(const QString &fileName, const QString &password, const QString &groupName);

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    qint64 m_count = 0;
    std::thread m_thread;
};
