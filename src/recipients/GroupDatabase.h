#pragma once

#include "recipients/RecordSet.h"
#include "recipients/SqlCipherConnection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

// What `FindGroupId` reads of a group's row: its id (0 when there is no such group)
// and its ordering text (Null when the row holds none).
struct GroupLookup
{
    qint64 id = 0;
    QVariant sortSql;
    // The engine's reason when the row could not be read; the id is then 0 too, and
    // must not be taken for a group that is not there.
    QString failure;
};

// The four ways `SearchRecipients` compares, as the search window's list names them.
enum class SearchComparison { Equals, Contains, StartsWith, EndsWith };

// "Equals", "Contains", "Starts with", "Ends with"; false for any other text.
bool SearchComparisonFromText(const QString &text, SearchComparison *comparison);

// One connection to the recipient database "Group.mdb" and the catalogue of statements
// that every part of the program runs on it. Each operation opens its own connection
// with `OpenGroupDatabase` and lets it go at its end. Nothing here reports a failure to
// the user: a connection that did not open or a statement that failed gives an empty
// result, an id of 0 and a false return, and the caller goes on; the operations tell the
// user when the file did not open at all (OpenFailureMessage).
class GroupDatabase
{
public:
    GroupDatabase() = default;
    explicit GroupDatabase(SqlCipherConnection connection, const QString &file = {});

    // DataFolder followed by "Group.mdb".
    static QString fileName();
    // The password of the setting Database\Password (protected form); when the key is
    // absent, the password of the shipped file.
    static QString password();

    bool isOpen() const { return m_connection.isOpen(); }
    // Why OpenGroupDatabase gave no connection, in the system's words; "" when open.
    QString openFailure() const { return m_connection.openFailure(); }
    // What the user is told when the file did not open: the file, the system's reason,
    // then `consequence` (what the operation could not do). A database that does not
    // open must never read as one without groups or recipients.
    QString OpenFailureMessage(const QString &consequence) const;
    // The same for a statement that could not change the file (a full disk): the
    // reason of the last statement that failed.
    QString WriteFailureMessage(const QString &consequence) const;
    // The same for rows that could not be read (a damaged page): `reason` is the
    // failed walk's (RecordSet::failure).
    QString ReadFailureMessage(const QString &reason, const QString &consequence) const;
    void Close() { m_connection.close(); }
    SqlCipherConnection &connection() { return m_connection; }

    // The catalogue. Group names and addresses compare with letter case ignored.
    // Of groups whose names differ in letter case alone (an older version stored such),
    // the one whose name is exactly `groupName` is found.
    GroupLookup FindGroupId(const QString &groupName);
    RecordSet ListGroupNames();
    // The names ListGroupNames gives, in its order. When the walk fails, `failure`
    // (where given) gets its reason and the names read before it are given.
    QStringList GroupNames(QString *failure = nullptr);
    RecordSet SelectGroupAddresses(qint64 groupId);
    // The number of rows SelectGroupAddresses gives, walked to the end inside the
    // engine (no value of a row is handed out, so a walk costs about what the
    // engine's own count does). When the statement fails, `failure` gets its reason
    // (else it is emptied) and the count is that of the rows walked before. `turn` as
    // for the sorted queries.
    qint64 CountGroupRows(qint64 groupId, QString *failure,
                          const std::function<void()> &turn = {});
    // A group with a stored order is sorted by the engine, in memory, before the first
    // row; `turn`, when given, is called every few dozen milliseconds while the sort
    // runs, so that a window stays painted and answers. An order that cannot be used
    // (GroupOrderClause takes none, or the engine refuses it) gives the group in the
    // database's order, and DroppedOrderMessage says why.
    RecordSet SelectGroupGridRows(qint64 groupId, const QVariant &sortSql,
                                  const std::function<void()> &turn = {});
    RecordSet SelectGroupRecipients(qint64 groupId, const QVariant &sortSql,
                                    const std::function<void()> &turn = {});
    // After SelectGroupGridRows or SelectGroupRecipients: when the group's stored order
    // was not used, what the user is told once, by the window that reads the group;
    // empty when the order was used or there was none.
    QString DroppedOrderMessage(const QString &groupName) const;
    RecordSet FindRecipientByEmail(qint64 groupId, const QString &email);
    // `column` is the position in the record (RecipientColumns); any other gives no rows.
    RecordSet SearchRecipients(qint64 groupId, int column, SearchComparison comparison,
                               const QString &term);
    // Eighteen texts in record order; fewer are filled up with empty texts.
    bool InsertRecipient(qint64 groupId, const QStringList &fields);
    bool InsertRecipientAddress(qint64 groupId, const QString &email);
    bool InsertRecipientEmail(qint64 groupId, const QString &email)
    {
        return InsertRecipientAddress(groupId, email);
    }
    // False when nothing was stored; `nameTaken` (where given) then says whether that
    // is because a group holds the name already, in any letter case.
    bool InsertGroup(const QString &groupName, bool *nameTaken = nullptr);
    bool UpdateRecipient(qint64 recipientId, const QStringList &fields);
    // The group of that id gets the name, as InsertGroup stores one.
    bool RenameGroup(qint64 groupId, const QString &newName, bool *nameTaken = nullptr);
    // The group of that id and its recipients: both deletions or neither, so no
    // recipient is ever left without its group.
    bool DeleteGroup(qint64 groupId);
    bool DeleteRecipient(qint64 recipientId);

    // Bounded transactions for the long operations (see TransactionBatch).
    bool BeginTransaction() { return m_connection.beginTransaction(); }
    bool CommitTransaction() { return m_connection.commitTransaction(); }
    void RollbackTransaction() { m_connection.rollbackTransaction(); }

    // The " ORDER BY " part for a group's stored ordering (`SortSQL`), or an empty text
    // for none. The ordering is text from the file, so it is taken only when it is
    // what it is meant to be, an ordering over the recipients' columns: column names,
    // bare or in brackets, each with an optional COLLATE (BINARY, NOCASE, RTRIM or
    // UNICODE_NOCASE) and ASC or DESC, separated by commas. It comes back in the
    // statements' own spelling ("[G-LastName] COLLATE NOCASE DESC").
    QString GroupOrderClause(const QVariant &sortSql);

private:
    // `columns`: the list to select, "[G-Email], [G-FirstName]".
    RecordSet sortedQuery(const QByteArray &columns, const QVariant &sortSql, qint64 groupId,
                          const std::function<void()> &turn);

    SqlCipherConnection m_connection;
    QString m_file;
    QString m_droppedOrder;
};

// The connection of one operation: "Group.mdb" in DataFolder with the configured
// password. Not open when the file is missing, the password is wrong or DataFolder is
// not set yet.
GroupDatabase OpenGroupDatabase();
// The same for a file and password of the caller's choice (tests, the build's generator).
GroupDatabase OpenGroupDatabase(const QString &fileName, const QString &password);
