#include "recipients/SqlCipherConnection.h"

#include "recipients/SqlCipherHandle.h"
#include "recipients/UnicodeNoCase.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

QByteArrayView view(const void *data, int size)
{
    return QByteArrayView(static_cast<const char *>(data), size);
}

int collate(void *, int sizeA, const void *a, int sizeB, const void *b)
{
    return UnicodeNoCase::compare(view(a, sizeA), view(b, sizeB));
}

// X LIKE Y calls like(Y, X), and X LIKE Y ESCAPE Z like(Y, X, Z): the pattern comes
// first. An escape is one ASCII character, as the search writes it.
void likeFunction(sqlite3_context *context, int count, sqlite3_value **values)
{
    for (int i = 0; i < count; ++i) {
        if (sqlite3_value_type(values[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const auto *pattern = sqlite3_value_text(values[0]);
    const int patternSize = sqlite3_value_bytes(values[0]);
    const auto *text = sqlite3_value_text(values[1]);
    const int textSize = sqlite3_value_bytes(values[1]);
    char escape = '\0';
    if (count == 3) {
        const auto *given = sqlite3_value_text(values[2]);
        if (sqlite3_value_bytes(values[2]) != 1 || !given || given[0] >= 0x80) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = char(given[0]);
    }
    sqlite3_result_int(context, UnicodeNoCase::like(view(pattern, patternSize),
                                                    view(text, textSize), escape));
}

bool registerFunctions(sqlite3 *db)
{
    return sqlite3_create_collation_v2(db, UnicodeNoCase::CollationName, SQLITE_UTF8, nullptr,
                                       collate, nullptr)
               == SQLITE_OK
           && sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      likeFunction, nullptr, nullptr)
                  == SQLITE_OK
           && sqlite3_create_function(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      likeFunction, nullptr, nullptr)
                  == SQLITE_OK;
}

bool bindAll(sqlite3_stmt *statement, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(statement, i + 1);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// The system's reason where the engine met one (a full disk, a folder that cannot
// be written), else the engine's own.
QString failureReason(sqlite3 *db, int rc, const QString &fileName)
{
    if (!db)
        return QString::fromUtf8(sqlite3_errstr(rc));
    int system = sqlite3_system_errno(db);
    // In a folder it cannot write the engine ends by looking for a shared-memory file
    // it could not create, and "No such file" beside a file that is there misleads: the
    // folder's own state is the reason.
    if (system == ENOENT && QFileInfo::exists(fileName)) {
        const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
        system = ::access(folder.constData(), W_OK) == 0 ? 0 : errno;
    }
    if (system != 0)
        return qt_error_string(system);
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

SqlCipherConnection::SqlCipherConnection(std::shared_ptr<SqlCipherHandle> handle)
    : m_handle(std::move(handle))
{
}

SqlCipherConnection SqlCipherConnection::failed(const QString &reason)
{
    SqlCipherConnection connection;
    connection.m_openFailure = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    return connection;
}

// The system's reason only where the engine met the system (a full disk, a file it
// could not write); its errno is left over from some earlier call otherwise.
QString SqlCipherConnection::statementFailure(sqlite3 *db, int rc)
{
    switch (rc & 0xff) {
    case SQLITE_FULL:
        // The engine keeps no errno for a write the disk had no room for.
        if (sqlite3_system_errno(db) == 0)
            return qt_error_string(ENOSPC);
        return failureReason(db, rc, QString());
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return failureReason(db, rc, QString());
    default:
        return QString::fromUtf8(sqlite3_errmsg(db));
    }
}


SqlCipherConnection SqlCipherConnection::open(const QString &fileName, const QString &password,
                                              OpenMode mode)
{
    if (fileName.isEmpty())
        return failed(QStringLiteral("no data folder"));
    // Every connection is used by one thread only (each operation opens its own, and a
    // helper thread opens its own too), so the engine need not lock each call; nor does
    // the program read the engine's memory statistics, which lock every allocation.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(configured);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    const int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    auto handle = std::make_shared<SqlCipherHandle>(db);
    if (rc != SQLITE_OK || !db)
        return failed(failureReason(db, rc, fileName));
    const QByteArray key = password.toUtf8();
    if (const int keyed = sqlite3_key(db, key.constData(), int(key.size())); keyed != SQLITE_OK)
        return failed(failureReason(db, keyed, fileName));
    if (!registerFunctions(db))
        return failed(failureReason(db, SQLITE_ERROR, fileName));
    // Set before the first read: a connection opened while another one sets up the
    // shared log (two operations at once, a helper thread beside its window) waits its
    // turn instead of counting the file as unreadable.
    handle->waitWhenBusy();
    // The key is only tried by the first read: a wrong password or a file that is no
    // database fails here, and so does a file whose write-ahead log cannot be set up
    // (a folder that cannot be written, a full disk); the connection counts as not opened.
    if (const int read =
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        read != SQLITE_OK)
        return failed(failureReason(db, read, fileName));
    // The engine's temporary files (a sort's runs, temporary tables) are not encrypted:
    // they stay in memory, whatever the library was built with.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY;",
                 nullptr, nullptr, nullptr);
    return SqlCipherConnection(std::move(handle));
}

void SqlCipherConnection::close()
{
    m_handle.reset();
}

sqlite3 *SqlCipherConnection::db() const
{
    return m_handle ? m_handle->db() : nullptr;
}

sqlite3_stmt *SqlCipherConnection::prepare(const QByteArray &sql, const QVariantList &values)
{
    if (!m_handle)
        return nullptr;
    sqlite3_stmt *statement = m_handle->take(sql);
    if (statement && !bindAll(statement, values)) {
        m_handle->release(statement);
        return nullptr;
    }
    return statement;
}

RecordSet SqlCipherConnection::query(const QByteArray &sql, const QVariantList &values)
{
    sqlite3_stmt *statement = prepare(sql, values);
    if (!statement) {
        sqlite3 *db = this->db();
        return db ? RecordSet::failedWith(statementFailure(db, sqlite3_extended_errcode(db)),
                                          sqlite3_extended_errcode(db))
                  : RecordSet::failedWith(QStringLiteral("not opened"), SQLITE_CANTOPEN);
    }
    return RecordSet(m_handle, statement);
}

bool SqlCipherConnection::execute(const QByteArray &sql, const QVariantList &values)
{
    sqlite3_stmt *statement = prepare(sql, values);
    if (!statement) {
        if (sqlite3 *db = this->db())
            m_lastFailure = statementFailure(db, sqlite3_errcode(db));
        else
            m_lastFailure = QStringLiteral("not opened");
        return false;
    }
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    // Taken before the statement is reset, which may overwrite the engine's reason.
    if (rc != SQLITE_DONE)
        m_lastFailure = statementFailure(m_handle->db(), rc);
    m_handle->release(statement);
    return rc == SQLITE_DONE;
}

bool SqlCipherConnection::executeScript(const QByteArray &sql)
{
    return m_handle
           && sqlite3_exec(m_handle->db(), sql.constData(), nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}

bool SqlCipherConnection::beginTransaction()
{
    return execute(QByteArrayLiteral("BEGIN"));
}

bool SqlCipherConnection::commitTransaction()
{
    return execute(QByteArrayLiteral("COMMIT"));
}

void SqlCipherConnection::rollbackTransaction()
{
    if (inTransaction())
        execute(QByteArrayLiteral("ROLLBACK"));
}

void SqlCipherConnection::renewBusyWait()
{
    if (m_handle)
        m_handle->renewBusyWait();
}

bool SqlCipherConnection::inTransaction() const
{
    return m_handle && sqlite3_get_autocommit(m_handle->db()) == 0;
}

qint64 SqlCipherConnection::lastInsertId() const
{
    return m_handle ? sqlite3_last_insert_rowid(m_handle->db()) : 0;
}

qint64 SqlCipherConnection::changes() const
{
    return m_handle ? sqlite3_changes(m_handle->db()) : 0;
}
