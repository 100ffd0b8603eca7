#include "recipients/GroupRowCounter.h"

#include "recipients/GroupDatabase.h"

#include <sqlcipher/sqlite3.h>

GroupRowCounter::GroupRowCounter(const QString &fileName, const QString &password,
                                 const QString &groupName)
    : m_thread([this, fileName, password, groupName] { work(fileName, password, groupName); })
{
}

GroupRowCounter::~GroupRowCounter()
{
    stop();
    if (m_thread.joinable())
        m_thread.join();
}

qint64 GroupRowCounter::count()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_count;
}

void GroupRowCounter::work(const QString &fileName, const QString &password,
                           const QString &groupName)
{
    GroupDatabase db = OpenGroupDatabase(fileName, password);
    m_count = -1;
    if (db.isOpen() && !m_stop.load(std::memory_order_relaxed)) {
        // A stop interrupts the statement rather than waiting for its end.
        sqlite3_progress_handler(
            db.connection().db(), 1000,
            [](void *stop) { return static_cast<std::atomic<bool> *>(stop)->load() ? 1 : 0; },
            &m_stop);
        const GroupLookup group = db.FindGroupId(groupName);
        QString failure = group.failure;
        const qint64 count =
            failure.isEmpty() && group.id != 0 ? db.CountGroupRows(group.id, &failure) : 0;
        // A count cut short by a failing step would size the bar as a smaller group.
        m_count = failure.isEmpty() ? count : -1;
        sqlite3_progress_handler(db.connection().db(), 0, nullptr, nullptr);
    }
    db.Close();
    m_finished.store(true, std::memory_order_release);
}
