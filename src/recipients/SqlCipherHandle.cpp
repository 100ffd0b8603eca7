#include "recipients/SqlCipherHandle.h"

#include <sqlcipher/sqlite3.h>

namespace {
// Orderings and searches build their text; keep the cache from growing without end.
constexpr qsizetype MaxIdleStatements = 64;
} // namespace

SqlCipherHandle::SqlCipherHandle(sqlite3 *db)
    : m_db(db)
{
}

SqlCipherHandle::~SqlCipherHandle()
{
    for (sqlite3_stmt *statement : std::as_const(m_idle))
        sqlite3_finalize(statement);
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
    const QByteArray sql(sqlite3_sql(statement));
    if (m_idle.contains(sql) || m_idle.size() >= MaxIdleStatements) {
        sqlite3_finalize(statement);
        return;
    }
    m_idle.insert(sql, statement);
}
