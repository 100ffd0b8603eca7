/*
 * Stores recipients of one group through a single prepared INSERT that skips an address the group
 * already holds. The constructor builds the statement; each insert call then binds one record's
 * texts and ends in step(), which runs it and makes it ready for the next. Texts are bound without
 * copying, so their memory must stay unchanged until step() has run. If preparing failed, every
 * insert returns Failed.
 */
#include "recipients/RecipientInserter.h"

#include "recipients/GroupDatabase.h"
#include "recipients/RecipientColumns.h"

#include <sqlcipher/sqlite3.h>

#include <array>

RecipientInserter::RecipientInserter(GroupDatabase &db, qint64 groupId, bool allColumns)
    : m_db(db.connection().db())
    , m_groupId(groupId)
    , m_columns(allColumns ? RecipientColumnCount : 1)
{
    if (!m_db)
        return;
    QByteArray columns = "[G-ID]";
    QByteArray values = "?1";
    // Parameter 1 is the group, so column c takes number c + 2: the first column is ?2.
    for (int c = 0; c < m_columns; ++c) {
        columns += QByteArray(", [") + RecipientColumns[size_t(c)].name + ']';
        values += ", ?" + QByteArray::number(c + 2);
    }
    // The numbered parameters let one binding of ?1 and ?2 serve both the new row and the
    // duplicate test.
    const QByteArray sql = "INSERT INTO [Emails] (" + columns + ") SELECT " + values
                           + " WHERE NOT EXISTS (SELECT 1 FROM [Emails] WHERE [G-ID] = ?1"
                             " AND [G-Email] = ?2)";
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_statement, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

RecipientInserter::~RecipientInserter()
{
    sqlite3_finalize(m_statement);
}

RecipientInserter::Result RecipientInserter::insert(const QStringList &fields)
{
    return run(fields.constData(), qMin<qsizetype>(fields.size(), m_columns));
}

RecipientInserter::Result RecipientInserter::insertAddress(const QString &email)
{
    return run(&email, 1);
}

RecipientInserter::Result RecipientInserter::run(const QString *fields, qsizetype count)
{
    if (!m_statement)
        return Result::Failed;
    // All texts go into one buffer that keeps its memory from record to record; the
    // statement reads them from there.
    qsizetype need = 1;
    // requiredSpace is an upper bound, and appendToBuffer does not check for room, so the buffer
    // is sized for the whole record before a pointer into it is taken.
    for (qsizetype i = 0; i < count; ++i)
        need += m_encoder.requiredSpace(fields[i].size());
    if (m_text.size() < need)
        m_text.resize(need);
    std::array<qsizetype, RecipientColumnCount + 1> ends{};
    char *const start = m_text.data();
    char *out = start;
    // The texts lie back to back without terminators: "ab" and "cde" give ends 2 and 5, bound
    // below as bytes 0 to 2 and 2 to 5.
    for (qsizetype i = 0; i < count; ++i) {
        out = m_encoder.appendToBuffer(out, fields[i]);
        ends[size_t(i)] = out - start;
    }
    sqlite3_bind_int64(m_statement, 1, m_groupId);
    qsizetype from = 0;
    for (int c = 0; c < m_columns; ++c) {
        // Missing texts are written as empty texts, never as Null.
        const qsizetype to = c < count ? ends[size_t(c)] : from;
        sqlite3_bind_text(m_statement, c + 2, start + from, int(to - from), SQLITE_STATIC);
        from = to;
    }
    return step();
}

RecipientInserter::Result RecipientInserter::insertUtf8(const QByteArrayView *fields,
                                                        qsizetype count)
{
    if (!m_statement)
        return Result::Failed;
    sqlite3_bind_int64(m_statement, 1, m_groupId);
    for (int c = 0; c < m_columns; ++c) {
        const QByteArrayView text = c < count ? fields[c] : QByteArrayView();
        // SQLite binds a null pointer as Null, whatever the length, hence the "" literal.
        sqlite3_bind_text(m_statement, c + 2, text.isNull() ? "" : text.data(),
                          int(text.size()), SQLITE_STATIC);
    }
    return step();
}

RecipientInserter::Result RecipientInserter::step()
{
    const int rc = sqlite3_step(m_statement);
    // Reset after failures too, since SQLite refuses new bindings on a stepped statement that was
    // not reset.
    sqlite3_reset(m_statement);
    if (rc != SQLITE_DONE)
        return Result::Failed;
    // No changed row means that NOT EXISTS filtered the record out.
    return sqlite3_changes(m_db) == 1 ? Result::Added : Result::Duplicate;
}
