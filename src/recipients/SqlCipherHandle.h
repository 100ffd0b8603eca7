#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

// The open SQLCipher connection and its prepared statements, shared by the connection
// object and the results still being walked, so that a result never outlives the
// connection under it. Statements are prepared once and reused: an import runs the
// same look-up and insert a million times.
class SqlCipherHandle
{
public:
    explicit SqlCipherHandle(sqlite3 *db);
    ~SqlCipherHandle();
    SqlCipherHandle(const SqlCipherHandle &) = delete;
    SqlCipherHandle &operator=(const SqlCipherHandle &) = delete;

    sqlite3 *db() const { return m_db; }

    // A statement for the text, ready to bind; null when it does not prepare.
    // It belongs to the caller until handed back with `release`.
    sqlite3_stmt *take(const QByteArray &sql);
    void release(sqlite3_stmt *statement);

    // A statement that finds the database held by another connection waits for it, up
    // to BusyWaitMs, once: after a wait that ran out every later statement fails at
    // once, so that a loop of writes stops after one wait rather than waiting per row.
    // `renewBusyWait` lets a new operation on a connection kept open wait again.
    static constexpr int BusyWaitMs = 5000;
    void waitWhenBusy();
    void renewBusyWait() { m_waitSpent = false; }

private:
    static int busy(void *handle, int count);

    sqlite3 *m_db;
    QHash<QByteArray, sqlite3_stmt *> m_idle;
    QElapsedTimer m_waiting;
    bool m_waitSpent = false;
};
