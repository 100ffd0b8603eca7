#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;
class GroupDatabase;

// The import's store of one record: the duplicate look-up and the insert in a single
// statement, prepared once for the whole run and bound straight from the texts. A row
// is inserted unless the group already holds its address, compared as
// FindRecipientByEmail compares (letter case ignored).
class RecipientInserter
{
public:
    enum class Result { Added, Duplicate, Failed };

    // `allColumns`: the eighteen record columns (InsertRecipient); otherwise the address
    // alone, the other columns left Null (InsertRecipientAddress).
    RecipientInserter(GroupDatabase &db, qint64 groupId, bool allColumns);
    ~RecipientInserter();
    RecipientInserter(const RecipientInserter &) = delete;
    RecipientInserter &operator=(const RecipientInserter &) = delete;

    bool isReady() const { return m_statement != nullptr; }

    // The eighteen texts in record order (fewer are filled up with empty texts), or with
    // the address alone only the first is used.
    Result insert(const QStringList &fields);
    Result insertAddress(const QString &email);
    // The eighteen texts as UTF-8, bound as they are; a null view is written as an
    // empty text, like a missing one above.
    Result insertUtf8(const QByteArrayView *fields, qsizetype count);

private:
    Result step();
    Result run(const QString *fields, qsizetype count);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    qint64 m_groupId = 0;
    int m_columns = 0;
    QByteArray m_text;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
