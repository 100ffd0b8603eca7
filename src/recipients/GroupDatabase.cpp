#include "recipients/GroupDatabase.h"

#include "platform/Folders.h"
#include "platform/Platform.h"
#include "recipients/RecipientColumns.h"
#include "recipients/UnicodeNoCase.h"

#include <QDir>
#include <QElapsedTimer>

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

// One term of a group's stored ordering as the statements write it: the column
// ("[G-LastName]", "[ID]"), the collation it names ("" for the column's own) and "",
// "ASC" or "DESC".
struct OrderTerm
{
    QString column;
    QString collation;
    QString direction;
};

// A group's stored ordering as read: its terms, or why it cannot be used.
struct StoredOrder
{
    QList<OrderTerm> terms;
    QString refusal;
};

// One word of a stored ordering: a name, bare or in brackets, or a mark.
struct OrderToken
{
    enum class Kind { Name, Bracketed, Comma, Dot };
    Kind kind;
    QString text;

    bool isName() const { return kind == Kind::Name || kind == Kind::Bracketed; }
    bool isWord(QLatin1String word) const
    {
        return kind == Kind::Name && text.compare(word, Qt::CaseInsensitive) == 0;
    }
};

// The columns of [Emails] an ordering may name, as the statements write them; empty
// for any other name.
QString orderColumn(const QString &name)
{
    for (const char *key : {"ID", "G-ID"}) {
        if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return u'[' + QLatin1String(key) + u']';
    }
    return RecipientColumnSql(RecipientColumnIndex(name));
}

// The collations an ordering may name: the engine's own and the one every connection
// registers; empty for any other name.
QString orderCollation(const QString &name)
{
    for (const char *collation : {"BINARY", "NOCASE", "RTRIM", UnicodeNoCase::CollationName}) {
        if (name.compare(QLatin1String(collation), Qt::CaseInsensitive) == 0)
            return QLatin1String(collation);
    }
    return QString();
}

// A group's stored ordering (`SortSQL`) read as what it is meant to be, an ordering
// over the recipients' columns: column names, bare or in brackets (optionally after
// "Emails."), each with an optional COLLATE of a known collation and ASC or DESC,
// separated by commas. Nothing else is taken, so that what reaches the engine is a
// sort by stored values alone, whose cost grows with the group's size and no more.
// Null, an empty text and blanks alone are no ordering.
StoredOrder readStoredOrder(const QVariant &sortSql)
{
    StoredOrder order;
    if (sortSql.isNull())
        return order;
    const QString text = sortSql.toString();
    const auto notColumns = [&order] {
        order.terms.clear();
        order.refusal = QStringLiteral("it is not a list of the recipients' columns");
        return order;
    };
    // A name the reason quotes: the user's own words, but never a page of them.
    const auto quotable = [](const QString &name) { return name.size() <= 64; };

    QList<OrderToken> tokens;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u',' || c == u'.') {
            tokens.append({c == u',' ? OrderToken::Kind::Comma : OrderToken::Kind::Dot, {}});
            ++i;
        } else if (c == u'[') {
            const qsizetype close = text.indexOf(u']', i + 1);
            if (close < 0)
                return notColumns();
            tokens.append({OrderToken::Kind::Bracketed, text.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (c.isLetter() && c.unicode() < 0x80) {
            qsizetype j = i + 1;
            while (j < text.size() && text.at(j).unicode() < 0x80
                   && (text.at(j).isLetterOrNumber() || text.at(j) == u'_'))
                ++j;
            tokens.append({OrderToken::Kind::Name, text.mid(i, j - i)});
            i = j;
        } else {
            return notColumns();
        }
    }
    if (tokens.isEmpty())
        return order;

    qsizetype at = 0;
    const auto next = [&]() -> const OrderToken * {
        return at < tokens.size() ? &tokens.at(at) : nullptr;
    };
    while (true) {
        // [Emails.]column
        if (at + 1 < tokens.size() && tokens.at(at + 1).kind == OrderToken::Kind::Dot) {
            if (!tokens.at(at).isName()
                || tokens.at(at).text.compare(QLatin1String("Emails"), Qt::CaseInsensitive) != 0)
                return notColumns();
            at += 2;
        }
        const OrderToken *name = next();
        if (!name || !name->isName())
            return notColumns();
        OrderTerm term;
        term.column = orderColumn(name->text);
        if (term.column.isEmpty()) {
            if (!quotable(name->text))
                return notColumns();
            order.refusal = QStringLiteral("no such column: %1").arg(name->text);
            order.terms.clear();
            return order;
        }
        ++at;
        // [COLLATE collation]
        if (next() && next()->isWord(QLatin1String("COLLATE"))) {
            ++at;
            const OrderToken *collation = next();
            if (!collation || !collation->isName())
                return notColumns();
            term.collation = orderCollation(collation->text);
            if (term.collation.isEmpty()) {
                if (!quotable(collation->text))
                    return notColumns();
                order.refusal = QStringLiteral("no such collation sequence: %1")
                                    .arg(collation->text);
                order.terms.clear();
                return order;
            }
            ++at;
        }
        // [ASC | DESC]
        if (next()
            && (next()->isWord(QLatin1String("ASC")) || next()->isWord(QLatin1String("DESC")))) {
            term.direction = next()->text.toUpper();
            ++at;
        }
        order.terms.append(term);
        if (!next())
            return order;
        if (next()->kind != OrderToken::Kind::Comma)
            return notColumns();
        ++at;
    }
}

// " ORDER BY " and the terms, as the statements write them.
QByteArray orderByClause(const QList<OrderTerm> &terms)
{
    QStringList items;
    for (const OrderTerm &term : terms) {
        QString item = term.column;
        if (!term.collation.isEmpty())
            item += QStringLiteral(" COLLATE ") + term.collation;
        if (!term.direction.isEmpty())
            item += u' ' + term.direction;
        items.append(item);
    }
    return QByteArrayLiteral(" ORDER BY ") + items.join(QStringLiteral(", ")).toUtf8();
}

// Failures of the file rather than of a statement: a damaged page, a file the system
// could not read or that another holds. Any other failure of a sorted read is the
// ordering's (a column the file does not have, a sort the engine could not finish).
bool isFileFailure(int code)
{
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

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

QString GroupDatabase::GroupOrderClause(const QVariant &sortSql)
{
    const StoredOrder order = readStoredOrder(sortSql);
    return order.terms.isEmpty() ? QString() : QString::fromUtf8(orderByClause(order.terms));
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

namespace {

// "<headline> (<reason>)." with the file and what it means for the user below.
QString failureMessage(const QString &headline, const QString &reason, const QString &file,
                       const QString &consequence)
{
    QString text = headline.arg(reason);
    if (!file.isEmpty())
        text += QStringLiteral("\r\n") + QDir::toNativeSeparators(file);
    if (!consequence.isEmpty())
        text += QStringLiteral("\r\n\r\n") + consequence;
    return text;
}

} // namespace

QString GroupDatabase::OpenFailureMessage(const QString &consequence) const
{
    return failureMessage(QStringLiteral("The recipient database could not be opened (%1)."),
                          openFailure().isEmpty() ? QStringLiteral("not opened") : openFailure(),
                          m_file, consequence);
}

QString GroupDatabase::WriteFailureMessage(const QString &consequence) const
{
    const QString reason = m_connection.lastFailure();
    return failureMessage(QStringLiteral("The recipient database could not be written (%1)."),
                          reason.isEmpty() ? QStringLiteral("unknown error") : reason, m_file,
                          consequence);
}

QString GroupDatabase::ReadFailureMessage(const QString &reason,
                                         const QString &consequence) const
{
    return failureMessage(QStringLiteral("The recipient database could not be read (%1)."),
                          reason.isEmpty() ? QStringLiteral("unknown error") : reason, m_file,
                          consequence);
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
    // Names equal in any letter case are one name, but an older version could store
    // both "Beta" and "BETA": the row that holds the name exactly as listed comes first.
    RecordSet row = m_connection.query(
        QByteArrayLiteral("SELECT * FROM [Groups] WHERE [GroupName] = ? "
                          "ORDER BY [GroupName] = ? COLLATE BINARY DESC, [ID]"),
        {groupName, groupName});
    GroupLookup lookup;
    if (!row.Eof()) {
        lookup.id = row.IdField(QStringLiteral("ID"));
        lookup.sortSql = row.Fields(QStringLiteral("SortSQL"));
    }
    lookup.failure = row.failure();
    return lookup;
}

RecordSet GroupDatabase::ListGroupNames()
{
    return m_connection.query(QByteArrayLiteral("SELECT [GroupName] FROM [Groups]"));
}

QStringList GroupDatabase::GroupNames(QString *failure)
{
    QStringList names;
    RecordSet rows = ListGroupNames();
    for (; !rows.Eof(); rows.MoveNext())
        names << rows.Fields(QStringLiteral("GroupName")).toString();
    if (failure)
        *failure = rows.failure();
    return names;
}

RecordSet GroupDatabase::SelectGroupAddresses(qint64 groupId)
{
    return m_connection.query(QByteArrayLiteral("SELECT [G-Email] FROM [Emails] WHERE [G-ID] = ?"),
                              {groupId});
}

qint64 GroupDatabase::CountGroupRows(qint64 groupId, QString *failure,
                                     const std::function<void()> &turn)
{
    // A count is the number of the group's address rows, walked to the end: the
    // engine steps through them without handing any value out.
    failure->clear();
    sqlite3 *db = m_connection.db();
    if (!db) {
        *failure = QStringLiteral("not opened");
        return 0;
    }
    TurnsWhileBusy turns(db, turn);
    sqlite3_stmt *rows = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT [G-Email] FROM [Emails] WHERE [G-ID] = ?", -1,
                                &rows, nullptr);
    qint64 count = 0;
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(rows, 1, groupId);
        while ((rc = sqlite3_step(rows)) == SQLITE_ROW)
            ++count;
    }
    // A step that fails is no end of the rows: the count would fall short unseen.
    if (rc != SQLITE_DONE)
        *failure = SqlCipherConnection::statementFailure(db, rc);
    sqlite3_finalize(rows);
    return count;
}

RecordSet GroupDatabase::sortedQuery(const QByteArray &columns, const QVariant &sortSql,
                                     qint64 groupId, const std::function<void()> &turn)
{
    m_droppedOrder.clear();
    const QByteArray select = "SELECT " + columns + " FROM [Emails] WHERE [G-ID] = ?";
    // An ordering that cannot be used lists the group unordered rather than not at all,
    // and says why (DroppedOrderMessage).
    const StoredOrder order = readStoredOrder(sortSql);
    m_droppedOrder = order.refusal;
    if (order.terms.isEmpty())
        return m_connection.query(select, {groupId});
    RecordSet rows;
    {
        // The engine sorts the rows, all of them, before the first is handed out, in
        // memory (SqlCipherConnection keeps its temporary store there, as its files
        // would not be encrypted), as its own command-line shell does. The window keeps
        // its turns meanwhile.
        TurnsWhileBusy turns(m_connection.db(), turn);
        rows = m_connection.query(select + orderByClause(order.terms), {groupId});
    }
    if (!rows.failed() || !rows.Eof() || isFileFailure(rows.failureCode()))
        return rows;
    // The engine refused the ordering itself (a column this file does not have): the
    // group is listed as without one, unless the file fails that read too.
    RecordSet unordered = m_connection.query(select, {groupId});
    if (!unordered.failed() || !unordered.Eof())
        m_droppedOrder = rows.failure();
    return unordered;
}

QString GroupDatabase::DroppedOrderMessage(const QString &groupName) const
{
    if (m_droppedOrder.isEmpty())
        return QString();
    return QStringLiteral("The stored order of the group \"%1\" cannot be used (%2). Its "
                          "recipients are taken in the order of the database.")
        .arg(groupName, m_droppedOrder);
}

RecordSet GroupDatabase::SelectGroupGridRows(qint64 groupId, const QVariant &sortSql,
                                             const std::function<void()> &turn)
{
    return sortedQuery(QByteArrayLiteral("[G-Email], [G-FirstName], [G-LastName]"), sortSql,
                       groupId, turn);
}

RecordSet GroupDatabase::SelectGroupRecipients(qint64 groupId, const QVariant &sortSql,
                                               const std::function<void()> &turn)
{
    return sortedQuery(recordColumns(), sortSql, groupId, turn);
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
    // The term is text to find: its own "%" and "_" stand for themselves.
    QString literal = term;
    literal.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    QString value = term;
    QByteArray test = " LIKE ? ESCAPE '\\'";
    switch (comparison) {
    case SearchComparison::Equals:
        test = " = ?";
        break;
    case SearchComparison::Contains:
        value = u'%' + literal + u'%';
        break;
    case SearchComparison::StartsWith:
        value = literal + u'%';
        break;
    case SearchComparison::EndsWith:
        value = u'%' + literal;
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

bool GroupDatabase::InsertGroup(const QString &groupName, bool *nameTaken)
{
    // The name is looked for and stored in one statement, one transaction: no other
    // connection can store it in between. The column ignores letter case.
    if (nameTaken)
        *nameTaken = false;
    if (!m_connection.execute(QByteArrayLiteral("INSERT INTO [Groups] ([GroupName]) SELECT ? "
                                                "WHERE NOT EXISTS (SELECT 1 FROM [Groups] "
                                                "WHERE [GroupName] = ?)"),
                              {groupName, groupName}))
        return false;
    if (m_connection.changes() == 1)
        return true;
    if (nameTaken)
        *nameTaken = true;
    return false;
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

bool GroupDatabase::RenameGroup(qint64 groupId, const QString &newName, bool *nameTaken)
{
    // As InsertGroup: one statement. The group's own name counts too, so that a change
    // of letter case alone is refused like any name another group holds.
    if (nameTaken)
        *nameTaken = false;
    if (!m_connection.execute(QByteArrayLiteral("UPDATE [Groups] SET [GroupName] = ? "
                                                "WHERE [ID] = ? AND NOT EXISTS (SELECT 1 FROM "
                                                "[Groups] WHERE [GroupName] = ?)"),
                              {newName, groupId, newName}))
        return false;
    if (m_connection.changes() == 1)
        return true;
    // Nothing changed: the name is taken, or the group is gone.
    if (nameTaken)
        *nameTaken = FindGroupId(newName).id != 0;
    return false;
}

bool GroupDatabase::DeleteGroup(qint64 groupId)
{
    // A savepoint nests inside a long operation's open transaction as well.
    if (!m_connection.execute(QByteArrayLiteral("SAVEPOINT DeleteGroup")))
        return false;
    const bool ok =
        m_connection.execute(QByteArrayLiteral("DELETE FROM [Groups] WHERE [ID] = ?"),
                             {groupId})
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
