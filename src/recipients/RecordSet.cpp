/*
 * Walks the rows of one prepared statement, forwards only, and turns their columns into Qt values.
 * Construction steps to the first row, and each further step either makes a row current or ends
 * the walk, recording a reason if it failed. Reading depends on a row being current; without one
 * the readers give empty values instead of asking the engine. The statement goes back to its
 * handle on closing, which destruction and assignment also do.
 */
#include "recipients/RecordSet.h"

#include "recipients/SqlCipherConnection.h"
#include "recipients/SqlCipherHandle.h"
#include "recipients/Utf8Text.h"

#include <sqlcipher/sqlite3.h>

// The shared handle keeps the database usable for this walk even after the connection object has
// let go of it. Without a statement or handle the set is simply empty, not failed.
RecordSet::RecordSet(std::shared_ptr<SqlCipherHandle> handle, sqlite3_stmt *statement)
    : m_handle(std::move(handle))
    , m_statement(statement)
{
    if (!m_statement || !m_handle)
        return;
    const int count = sqlite3_column_count(m_statement);
    m_names.reserve(count);
    for (int i = 0; i < count; ++i)
        m_names.append(QString::fromUtf8(sqlite3_column_name(m_statement, i)));
    step();
}

RecordSet RecordSet::failedWith(const QString &reason, int code)
{
    RecordSet rows;
    // failed() only looks for a non-empty reason, so an empty one must be replaced; likewise code
    // 0 would read as no failure and becomes SQLITE_ERROR.
    rows.m_failure = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    rows.m_failureCode = code != SQLITE_OK ? code : SQLITE_ERROR;
    return rows;
}

RecordSet::~RecordSet()
{
    Close();
}

// The source is left without statement and row, so its destructor does not release the statement a
// second time.
RecordSet::RecordSet(RecordSet &&other) noexcept
    : m_handle(std::move(other.m_handle))
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_names(std::move(other.m_names))
    , m_row(std::exchange(other.m_row, false))
    , m_failure(std::move(other.m_failure))
    , m_failureCode(std::exchange(other.m_failureCode, 0))
{
}

RecordSet &RecordSet::operator=(RecordSet &&other) noexcept
{
    if (this != &other) {
        // The old statement has to go back to its own handle before that handle is overwritten.
        Close();
        m_handle = std::move(other.m_handle);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_names = std::move(other.m_names);
        m_row = std::exchange(other.m_row, false);
        m_failure = std::move(other.m_failure);
        m_failureCode = std::exchange(other.m_failureCode, 0);
    }
    return *this;
}

void RecordSet::step()
{
    const int rc = sqlite3_step(m_statement);
    m_row = rc == SQLITE_ROW;
    if (m_row)
        return;
    // A failing step ends the walk too, but as a failure: the rows after it were
    // never read. The reason is taken before the reset, which may replace it.
    if (rc != SQLITE_DONE) {
        m_failure = SqlCipherConnection::statementFailure(m_handle->db(), rc);
        m_failureCode = rc;
    }
    // A reset statement would start again at its first row if stepped once more; MoveNext()
    // prevents that by stepping only while a row is current.
    sqlite3_reset(m_statement);
}

void RecordSet::MoveNext()
{
    if (m_row)
        step();
}

// May be called repeatedly: the second call finds no statement and releases nothing.
void RecordSet::Close()
{
    if (m_statement && m_handle)
        m_handle->release(m_statement);
    m_statement = nullptr;
    m_handle.reset();
    m_row = false;
}

int RecordSet::ColumnIndex(const QString &name) const
{
    // An exact match wins over one that differs in case: with columns "id" and "ID", asking for
    // "ID" gives 1, not 0.
    const int index = int(m_names.indexOf(name));
    if (index >= 0)
        return index;
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QByteArrayView RecordSet::TextBytes(int column) const
{
    if (!m_row || column < 0 || column >= m_names.size())
        return QByteArrayView();
    // The text is fetched before its size, because fetching may convert the value: an integer 42
    // becomes "42", and the size is then 2.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!text)
        return QByteArrayView();
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

QVariant RecordSet::Fields(const QString &name) const
{
    if (!m_row)
        return QVariant();
    const int index = ColumnIndex(name);
    if (index < 0)
        return QVariant();
    // The type is asked before the value is read, since the engine leaves it undefined after a
    // conversion.
    switch (sqlite3_column_type(m_statement, index)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_statement, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, index));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, index));
        // A value may start with U+FEFF, which stays.
        return QVariant(Utf8Text(
            QByteArrayView(text ? text : "", sqlite3_column_bytes(m_statement, index))));
    }
    case SQLITE_BLOB: {
        // The engine gives a null pointer for a blob of no bytes; the result is then an empty
        // QByteArray in a valid QVariant, still distinct from Null.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_statement, index)));
    }
    default:
        return QVariant();
    }
}

// Text that reads as a number converts too, so "17" gives 17. A stored 0 cannot be told from a
// missing value.
qint64 RecordSet::IdField(const QString &name) const
{
    bool ok = false;
    const qint64 id = Fields(name).toLongLong(&ok);
    return ok ? id : 0;
}
