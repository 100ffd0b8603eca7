#pragma once

#include "recipients/RecordSet.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <memory>

struct sqlite3;
class SqlCipherHandle;

// A connection to a SQLCipher file: opened with its password, with the case-blind
// collation and LIKE of the recipient database registered, in WAL mode with
// synchronous NORMAL. Values are always bound, never written into the text.
// A connection that did not open runs nothing: every query gives an empty result.
class SqlCipherConnection
{
public:
    enum class OpenMode { Existing, Create };

    SqlCipherConnection() = default;
    static SqlCipherConnection open(const QString &fileName, const QString &password,
                                    OpenMode mode = OpenMode::Existing);

    bool isOpen() const { return m_handle != nullptr; }
    // Why open() gave no connection: the system's reason when there is one (e.g.
    // "No space left on device"); empty for a connection that opened or was never tried.
    QString openFailure() const { return m_openFailure; }
    // Why the last statement that failed did, in the system's words where there are
    // some (e.g. "No space left on device"); kept until the next failure.
    QString lastFailure() const { return m_lastFailure; }
    // The same reason for a statement that its caller stepped itself (rc: the
    // engine's extended result code).
    static QString statementFailure(struct sqlite3 *db, int rc);
    void close();

    // Values: QString binds text (a null QString as the empty text), integers bind
    // integers, an invalid QVariant binds Null. A statement that does not run gives a
    // failed result.
    RecordSet query(const QByteArray &sql, const QVariantList &values = {});
    bool execute(const QByteArray &sql, const QVariantList &values = {});
    // Several statements without values (schemas, pragmas).
    bool executeScript(const QByteArray &sql);

    // Groups statements: a long operation commits every few thousand rows so that a
    // million-row import neither syncs per row nor holds one endless transaction.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const;

    // A database that another connection holds is waited for once per connection, and
    // a loop of statements then fails at once with its reason; a new operation on a
    // connection kept open renews the wait.
    void renewBusyWait();

    qint64 lastInsertId() const;
    // The rows the last finished INSERT, UPDATE or DELETE changed.
    qint64 changes() const;
    sqlite3 *db() const;

private:
    explicit SqlCipherConnection(std::shared_ptr<SqlCipherHandle> handle);
    static SqlCipherConnection failed(const QString &reason);
    struct sqlite3_stmt *prepare(const QByteArray &sql, const QVariantList &values);

    std::shared_ptr<SqlCipherHandle> m_handle;
    QString m_openFailure;
    QString m_lastFailure;
};
