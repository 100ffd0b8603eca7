#include "recipients/GroupDatabase.h"

#include "platform/Folders.h"
#include "platform/Platform.h"
#include "recipients/RecipientColumns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <sqlcipher/sqlite3.h>

namespace {

// The password of the shipped file. It is only the default of its setting, so that an
// installation can change it without a new program.
QString shippedPassword()
{
    return QStringLiteral("q4nz8tkw2rvx7hm");
}

QByteArray columnList(const char *separator)
{
    QByteArray list;
    for (const RecipientColumn &column : RecipientColumns) {
        if (!list.isEmpty())
            list += ", ";
        list += '[';
        list += column.name;
        list += ']';
        list += separator;
    }
    return list;
}

const QByteArray &recordColumns()
{
    static const QByteArray columns = columnList("");
    return columns;
}

QVariantList recordValues(const QStringList &fields)
{
    QVariantList values;
    values.reserve(RecipientColumnCount + 1);
    for (int i = 0; i < RecipientColumnCount; ++i)
        values.append(i < fields.size() ? fields.at(i) : QString(QLatin1String("")));
    return values;
}

QString canonicalOrderColumn(const QString &name)
{
    if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("[ID]");
    return RecipientColumnSql(RecipientColumnIndex(name));
}

// Calls `turn` every 25 ms or so while a statement of the connection works, from
// the engine's progress callback, and stops when it goes out of scope.
class TurnsWhileBusy
{
public:
    TurnsWhileBusy(sqlite3 *db, const std::function<void()> &turn) : m_db(db), m_turn(turn)
    {
        if (!m_db || !m_turn)
            return;
        m_clock.start();
        sqlite3_progress_handler(m_db, 10000, &TurnsWhileBusy::progress, this);
    }
    ~TurnsWhileBusy()
    {
        if (m_db && m_turn)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    TurnsWhileBusy(const TurnsWhileBusy &) = delete;
    TurnsWhileBusy &operator=(const TurnsWhileBusy &) = delete;

private:
    static int progress(void *self)
    {
        auto *turns = static_cast<TurnsWhileBusy *>(self);
        if (turns->m_clock.elapsed() >= 25) {
            turns->m_turn();
            turns->m_clock.restart();
        }
        return 0;
    }

    sqlite3 *m_db;
    const std::function<void()> &m_turn;
    QElapsedTimer m_clock;
};

} // namespace

bool SearchComparisonFromText(const QString &text, SearchComparison *comparison)
{
    static const struct
    {
        const char *text;
        SearchComparison comparison;
    } names[] = {{"Equals", SearchComparison::Equals},
                 {"Contains", SearchComparison::Contains},
                 {"Starts with", SearchComparison::StartsWith},
                 {"Ends with", SearchComparison::EndsWith}};
    for (const auto &name : names) {
        if (text == QLatin1String(name.text)) {
            *comparison = name.comparison;
            return true;
        }
    }
    return false;
}

QString GroupOrderClause(const QVariant &sortSql)
{
    const QString text = sortSql.toString().trimmed();
    if (sortSql.isNull() || text.isEmpty())
        return QString();
    static const QRegularExpression item(
        QStringLiteral(R"(^(?:(?:\[Emails\]|Emails)\s*\.\s*)?)"
                       R"((?:\[([A-Za-z0-9-]+)\]|([A-Za-z][A-Za-z0-9]*)))"
                       R"((?:\s+(ASC|DESC))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList terms;
    for (const QString &part : text.split(u',')) {
        const QRegularExpressionMatch match = item.match(part.trimmed());
        if (!match.hasMatch())
            return QString();
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        const QString column = canonicalOrderColumn(name);
        if (column.isEmpty())
            return QString();
        const QString direction = match.captured(3).toUpper();
        terms.append(direction.isEmpty() ? column : column + u' ' + direction);
    }
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

GroupDatabase::GroupDatabase(SqlCipherConnection connection, const QString &file)
    : m_connection(std::move(connection)), m_file(file)
{
}

QString GroupDatabase::fileName()
{
    const QString folder = Folders::dataFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("Group.mdb");
}

QString GroupDatabase::password()
{
    return Platform::protectedSetting(QStringLiteral("Database"), QStringLiteral("Password"),
                                      shippedPassword());
}

QString GroupDatabase::OpenFailureMessage(const QString &consequence) const
{
    QString text = QStringLiteral("The recipient database could not be opened (%1).")
                       .arg(openFailure().isEmpty() ? QStringLiteral("not opened") : openFailure());
    if (!m_file.isEmpty())
        text += QStringLiteral("\r\n") + QDir::toNativeSeparators(m_file);
    if (!consequence.isEmpty())
        text += QStringLiteral("\r\n\r\n") + consequence;
    return text;
}

GroupDatabase OpenGroupDatabase()
{
    return OpenGroupDatabase(GroupDatabase::fileName(), GroupDatabase::password());
}

GroupDatabase OpenGroupDatabase(const QString &fileName, const QString &password)
{
    return GroupDatabase(SqlCipherConnection::open(fileName, password), fileName);
}

GroupLookup GroupDatabase::FindGroupId(const QString &groupName)
{
    RecordSet row = m_connection.query(
        QByteArrayLiteral("SELECT * FROM [Groups] WHERE [GroupName] = ?"), {groupName});
    GroupLookup lookup;
    if (!row.Eof()) {
        lookup.id = row.IdField(QStringLiteral("ID"));
        lookup.sortSql = row.Fields(QStringLiteral("SortSQL"));
    }
    return lookup;
}

RecordSet GroupDatabase::ListGroupNames()
{
    return m_connection.query(QByteArrayLiteral("SELECT [GroupName] FROM [Groups]"));
}

QStringList GroupDatabase::GroupNames()
{
    QStringList names;
    for (RecordSet rows = ListGroupNames(); !rows.Eof(); rows.MoveNext())
        names << rows.Fields(QStringLiteral("GroupName")).toString();
    return names;
}

RecordSet GroupDatabase::SelectGroupAddresses(qint64 groupId)
{
    return m_connection.query(QByteArrayLiteral("SELECT [G-Email] FROM [Emails] WHERE [G-ID] = ?"),
                              {groupId});
}

qint64 GroupDatabase::CountGroupRows(qint64 groupId, const std::function<void()> &turn)
{
    // A count is the number of the group's address rows, walked to the end: the
    // engine steps through them without handing any value out.
    sqlite3 *db = m_connection.db();
    if (!db)
        return 0;
    TurnsWhileBusy turns(db, turn);
    sqlite3_stmt *rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT [G-Email] FROM [Emails] WHERE [G-ID] = ?", -1, &rows,
                           nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(rows);
        return 0;
    }
    sqlite3_bind_int64(rows, 1, groupId);
    qint64 count = 0;
    while (sqlite3_step(rows) == SQLITE_ROW)
        ++count;
    sqlite3_finalize(rows);
    return count;
}

RecordSet GroupDatabase::sortedQuery(const QByteArray &select, const QVariant &sortSql,
                                     qint64 groupId, const std::function<void()> &turn)
{
    const QByteArray order = GroupOrderClause(sortSql).toUtf8();
    if (order.isEmpty())
        return m_connection.query(select, {groupId});
    // The sort stays in memory, as the engine is built to keep it: its temporary
    // files are not encrypted, so a sort spilled to disk would leave the recipients
    // of a protected database there in the clear. The sort runs, all of it, in the
    // query's first step, on the caller's thread; the turns keep its window alive.
    TurnsWhileBusy turns(m_connection.db(), turn);
    return m_connection.query(select + order, {groupId});
}

RecordSet GroupDatabase::SelectGroupGridRows(qint64 groupId, const QVariant &sortSql,
                                             const std::function<void()> &turn)
{
    return sortedQuery(QByteArrayLiteral("SELECT [G-Email], [G-FirstName], [G-LastName] "
                                         "FROM [Emails] WHERE [G-ID] = ?"),
                       sortSql, groupId, turn);
}

RecordSet GroupDatabase::SelectGroupRecipients(qint64 groupId, const QVariant &sortSql,
                                               const std::function<void()> &turn)
{
    return sortedQuery(QByteArrayLiteral("SELECT ") + recordColumns()
                           + QByteArrayLiteral(" FROM [Emails] WHERE [G-ID] = ?"),
                       sortSql, groupId, turn);
}

RecordSet GroupDatabase::FindRecipientByEmail(qint64 groupId, const QString &email)
{
    return m_connection.query(
        QByteArrayLiteral("SELECT * FROM [Emails] WHERE [G-ID] = ? AND [G-Email] = ?"),
        {groupId, email});
}

RecordSet GroupDatabase::SearchRecipients(qint64 groupId, int column,
                                          SearchComparison comparison, const QString &term)
{
    const QString name = RecipientColumnSql(column);
    if (name.isEmpty())
        return RecordSet();
    QString value = term;
    QByteArray test = " LIKE ?";
    switch (comparison) {
    case SearchComparison::Equals:
        test = " = ?";
        break;
    case SearchComparison::Contains:
        value = u'%' + term + u'%';
        break;
    case SearchComparison::StartsWith:
        value = term + u'%';
        break;
    case SearchComparison::EndsWith:
        value = u'%' + term;
        break;
    }
    return m_connection.query(QByteArrayLiteral("SELECT * FROM [Emails] WHERE [G-ID] = ? AND ")
                                  + name.toUtf8() + test,
                              {groupId, value});
}

bool GroupDatabase::InsertRecipient(qint64 groupId, const QStringList &fields)
{
    if (fields.size() > RecipientColumnCount)
        return false;
    static const QByteArray sql = QByteArrayLiteral("INSERT INTO [Emails] ([G-ID], ")
                                  + recordColumns() + QByteArrayLiteral(") VALUES (?")
                                  + QByteArray(", ?").repeated(RecipientColumnCount) + ')';
    QVariantList values = recordValues(fields);
    values.prepend(groupId);
    return m_connection.execute(sql, values);
}

bool GroupDatabase::InsertRecipientAddress(qint64 groupId, const QString &email)
{
    return m_connection.execute(
        QByteArrayLiteral("INSERT INTO [Emails] ([G-ID], [G-Email]) VALUES (?, ?)"),
        {groupId, email});
}

bool GroupDatabase::InsertGroup(const QString &groupName)
{
    return m_connection.execute(QByteArrayLiteral("INSERT INTO [Groups] ([GroupName]) VALUES (?)"),
                                {groupName});
}

bool GroupDatabase::UpdateRecipient(qint64 recipientId, const QStringList &fields)
{
    if (fields.size() > RecipientColumnCount)
        return false;
    static const QByteArray sql = QByteArrayLiteral("UPDATE [Emails] SET ")
                                  + columnList(" = ?") + QByteArrayLiteral(" WHERE [ID] = ?");
    QVariantList values = recordValues(fields);
    values.append(recipientId);
    return m_connection.execute(sql, values);
}

bool GroupDatabase::RenameGroup(const QString &newName, const QString &oldName)
{
    return m_connection.execute(
        QByteArrayLiteral("UPDATE [Groups] SET [GroupName] = ? WHERE [GroupName] = ?"),
        {newName, oldName});
}

bool GroupDatabase::DeleteGroup(const QString &groupName, qint64 groupId)
{
    // A savepoint nests inside a long operation's open transaction as well.
    if (!m_connection.execute(QByteArrayLiteral("SAVEPOINT DeleteGroup")))
        return false;
    const bool ok =
        m_connection.execute(QByteArrayLiteral("DELETE FROM [Groups] WHERE [GroupName] = ?"),
                             {groupName})
        && m_connection.execute(QByteArrayLiteral("DELETE FROM [Emails] WHERE [G-ID] = ?"),
                                {groupId});
    if (!ok)
        m_connection.execute(QByteArrayLiteral("ROLLBACK TO DeleteGroup"));
    m_connection.execute(QByteArrayLiteral("RELEASE DeleteGroup"));
    return ok;
}

bool GroupDatabase::DeleteRecipient(qint64 recipientId)
{
    return m_connection.execute(QByteArrayLiteral("DELETE FROM [Emails] WHERE [ID] = ?"),
                                {recipientId});
}
