/*
 * Lends prepared SQLite statements out by their SQL text, takes them back into an idle cache, and
 * paces the wait for a locked database. A statement is either in m_idle or with a caller, so the
 * destructor finalizes the idle ones only.
 */
#include "recipients/SqlCipherHandle.h"

#include <sqlcipher/sqlite3.h>

#include <iterator>

namespace {
// Orderings and searches build their text; keep the cache from growing without end.
constexpr qsizetype MaxIdleStatements = 64;
} // namespace

SqlCipherHandle::SqlCipherHandle(sqlite3 *db)
    : m_db(db)
{
}

void SqlCipherHandle::waitWhenBusy()
{
    sqlite3_busy_handler(m_db, &SqlCipherHandle::busy, this);
}

// SQLite restarts count at 0 for each new lock it meets; returning 0 gives up and the statement
// fails with SQLITE_BUSY.
int SqlCipherHandle::busy(void *handle, int count)
{
    auto *self = static_cast<SqlCipherHandle *>(handle);
    if (count == 0) {
        if (self->m_waitSpent)
            return 0;
        self->m_waiting.start();
    }
    if (self->m_waiting.elapsed() >= BusyWaitMs) {
        self->m_waitSpent = true;
        return 0;
    }
    // Short steps first: the other connection mostly lets go within milliseconds.
    static constexpr int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    // The first eleven steps add up to 228 ms; from count 11 on each sleep is 100 ms.
    sqlite3_sleep(steps[count < int(std::size(steps)) ? count : int(std::size(steps)) - 1]);
    return 1;
}

SqlCipherHandle::~SqlCipherHandle()
{
    for (sqlite3_stmt *statement : std::as_const(m_idle))
        sqlite3_finalize(statement);
    // With statements still out, SQLite keeps the connection until the last of them is finalized.
    sqlite3_close_v2(m_db);
}

sqlite3_stmt *SqlCipherHandle::take(const QByteArray &sql)
{
    if (sqlite3_stmt *statement = m_idle.take(sql))
        return statement;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void SqlCipherHandle::release(sqlite3_stmt *statement)
{
    if (!statement)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // A copy, since SQLite's text lives only as long as the statement.
    const QByteArray sql(sqlite3_sql(statement));
    // Two statements of one text can be out together; the cache keeps the first one back.
    if (m_idle.contains(sql) || m_idle.size() >= MaxIdleStatements) {
        sqlite3_finalize(statement);
        return;
    }
    m_idle.insert(sql, statement);
}
