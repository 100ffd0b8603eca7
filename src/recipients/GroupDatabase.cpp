#include "recipients/GroupDatabase.h"

#include "platform/Folders.h"
#include "platform/Platform.h"
#include "recipients/RecipientColumns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <array>
#include <optional>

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

// The watch on every step of a statement that a group's stored order shapes: it gives
// the window its turns while the engine works, as TurnsWhileBusy does, and interrupts
// a step that has worked longer than its limit, so that no order, however costly,
// holds the program. It can stop the engine only between two of its instructions:
// functions one call of which can run for hours are refused beforehand
// (isOrderingFunction).
class OrderBound final : public RecordSet::StepWatch
{
public:
    OrderBound(sqlite3 *db, std::function<void()> turn, qint64 limitMs)
        : m_db(db), m_turn(std::move(turn)), m_limitMs(limitMs)
    {
    }

    void begin() override
    {
        m_expired = false;
        m_step.start();
        m_sinceTurn.start();
        if (m_db)
            sqlite3_progress_handler(m_db, 1000, &OrderBound::progress, this);
    }
    QString end() override
    {
        if (m_db)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        return m_expired ? reason() : QString();
    }
    // Whether the last step was interrupted for its time.
    bool expired() const { return m_expired; }
    QString reason() const
    {
        return QStringLiteral("reading the group in it took longer than %1 seconds")
            .arg(double(m_limitMs) / 1000.0, 0, 'g', 3);
    }

private:
    static int progress(void *self)
    {
        auto *bound = static_cast<OrderBound *>(self);
        if (bound->m_step.elapsed() >= bound->m_limitMs) {
            bound->m_expired = true;
            return 1;
        }
        if (bound->m_turn && bound->m_sinceTurn.elapsed() >= 25) {
            bound->m_turn();
            bound->m_sinceTurn.restart();
        }
        return 0;
    }

    sqlite3 *m_db;
    std::function<void()> m_turn;
    qint64 m_limitMs;
    QElapsedTimer m_step;
    QElapsedTimer m_sinceTurn;
    bool m_expired = false;
};

// The time a step shaped by a stored order may take: two seconds, and as much again
// for every 100,000 recipients, so that a large group's honest sort (a million rows on
// disk) still ends in order while a costly order on a small group is stopped at once.
qint64 orderStepLimitMs = -1;

qint64 orderLimitMs(qint64 rows)
{
    if (orderStepLimitMs >= 0)
        return orderStepLimitMs;
    return 2000 + rows / 50;
}

// One term of a group's stored ordering: the column as the statements name it
// ("[G-LastName]", "[ID]") and "", "ASC" or "DESC".
struct OrderTerm
{
    QString column;
    QString direction;
};

// The terms of a stored ordering that is a plain list of record columns and [ID], each
// ASC or DESC, the kind the on-disk sort takes; none for any other text.
QList<OrderTerm> orderTerms(const QVariant &sortSql)
{
    const QString text = sortSql.toString().trimmed();
    if (sortSql.isNull() || text.isEmpty())
        return {};
    static const QRegularExpression item(
        QStringLiteral(R"(^(?:(?:\[Emails\]|Emails)\s*\.\s*)?)"
                       R"((?:\[([A-Za-z0-9-]+)\]|([A-Za-z][A-Za-z0-9]*)))"
                       R"((?:\s+(ASC|DESC))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<OrderTerm> terms;
    for (const QString &part : text.split(u',')) {
        const QRegularExpressionMatch match = item.match(part.trimmed());
        if (!match.hasMatch())
            return {};
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        const QString column = canonicalOrderColumn(name);
        if (column.isEmpty())
            return {};
        terms.append({column, match.captured(3).toUpper()});
    }
    return terms;
}

// Whether a stored ordering that is not a plain column list stays one ORDER BY clause
// at the end of a statement: every quotation closed, parentheses balanced, no second
// statement, no comment that could hide what follows it, and no LIMIT or OFFSET that
// would cut the rows. What it reads and calls is judged by the engine (orderAuthorizer).
bool isOneOrderClause(QByteArrayView text)
{
    const auto wordByte = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '$' || (static_cast<unsigned char>(c) >= 0x80);
    };
    int depth = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            // A quotation ends at its closing mark; a doubled mark inside it is text.
            const char close = c == '[' ? ']' : c;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= text.size())
                    return false;
                if (text[j] != close)
                    continue;
                if (close != ']' && j + 1 < text.size() && text[j + 1] == close) {
                    ++j;
                    continue;
                }
                break;
            }
            i = j + 1;
        } else if (c == ';' || (c == '-' && next == '-') || (c == '/' && next == '*')) {
            return false;
        } else if (wordByte(c)) {
            qsizetype j = i;
            while (j < text.size() && wordByte(text[j]))
                ++j;
            const QByteArrayView word = text.sliced(i, j - i);
            if (word.compare("LIMIT", Qt::CaseInsensitive) == 0
                || word.compare("OFFSET", Qt::CaseInsensitive) == 0)
                return false;
            i = j;
        } else {
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth < 0)
                return false;
            ++i;
        }
    }
    return depth == 0;
}

// The functions an ordering may call: they read only their arguments, change nothing,
// and give no more text than they are given, so that no term can grow without bound.
// Aggregates (min and max among them) would fold the group into one row. Pattern
// matching (glob, like) is left out: the engine's matchers backtrack, so one call with
// a pattern the text writes ('*a*a*a*a*a*a*b') runs for hours, and nothing can stop a
// call half-way.
bool isOrderingFunction(const char *name)
{
    static const char *const allowed[] = {
        "abs",    "coalesce", "ifnull", "instr",  "length",  "lower", "ltrim", "nullif",
        "round",  "rtrim",    "substr", "trim",   "typeof",  "unicode", "upper"};
    for (const char *function : allowed) {
        if (name && qstricmp(name, function) == 0)
            return true;
    }
    return false;
}

// What orderAuthorizer has let through, and why it refused, in the user's words.
struct OrderCheck
{
    int selects = 0;
    QString refusal;
};

// The engine's authorizer while a stored ordering is prepared: the statement may be
// the one SELECT of the group's rows and read [Emails] alone, and the ordering may call
// only the functions above. No other select, table, function or change gets through.
int orderAuthorizer(void *data, int action, const char *third, const char *fourth,
                    const char *database, const char *)
{
    OrderCheck &check = *static_cast<OrderCheck *>(data);
    const auto refuse = [&check](const QString &why) {
        if (check.refusal.isEmpty())
            check.refusal = why;
        return SQLITE_DENY;
    };
    switch (action) {
    case SQLITE_SELECT:
        return ++check.selects == 1 ? SQLITE_OK
                                    : refuse(QStringLiteral("it holds a query of its own"));
    case SQLITE_READ:
        return third && database && qstricmp(third, "Emails") == 0
                       && qstricmp(database, "main") == 0
                   ? SQLITE_OK
                   : refuse(QStringLiteral("it reads more than the recipients' own columns"));
    case SQLITE_FUNCTION:
        return isOrderingFunction(fourth)
                   ? SQLITE_OK
                   : refuse(QStringLiteral("it calls %1(), which an order may not use")
                                .arg(QString::fromUtf8(fourth ? fourth : "")));
    default:
        return refuse(QStringLiteral("it does more than order the recipients"));
    }
}

// Why `sql`, a select of the group's rows ended by a stored ordering, does not prepare
// as one statement under orderAuthorizer; empty when it does.
QString orderRefusal(sqlite3 *db, const QByteArray &sql)
{
    if (!db)
        return QStringLiteral("not opened");
    OrderCheck check;
    sqlite3_set_authorizer(db, orderAuthorizer, &check);
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const bool prepared =
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, &tail) == SQLITE_OK
        && statement;
    const QString engine = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (!prepared)
        return check.refusal.isEmpty() ? engine : check.refusal;
    if (!tail || !QByteArrayView(tail).trimmed().isEmpty())
        return QStringLiteral("it is more than one ORDER BY clause");
    return QString();
}

// The scratch file of a sort is attached under this name, one at a time per connection.
constexpr char ScratchSchema[] = "Sorting";
constexpr char TempOrderStep[] = "USE TEMP B-TREE FOR ORDER BY";

// The steps the engine picked for a statement, as EXPLAIN QUERY PLAN names them; none
// when it does not prepare. Whether an index is read alone or with its table does not
// change the order rows come in, so that word is left out.
QStringList queryPlan(sqlite3 *db, const QByteArray &sql)
{
    QStringList steps;
    const QByteArray explain = QByteArrayLiteral("EXPLAIN QUERY PLAN ") + sql;
    sqlite3_stmt *plan = nullptr;
    if (sqlite3_prepare_v2(db, explain.constData(), int(explain.size()), &plan, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(plan) == SQLITE_ROW) {
            const auto *detail = reinterpret_cast<const char *>(sqlite3_column_text(plan, 3));
            steps.append(QString::fromUtf8(detail ? detail : "").remove(QStringLiteral("COVERING ")));
        }
    }
    sqlite3_finalize(plan);
    return steps;
}

// A scratch database attached to a connection for one sorted walk. Its file is
// encrypted with a random key that lives only here (the engine's own temporary files
// are not encrypted, so they must not hold recipients), and its name leaves the folder
// as soon as the engine has it open: a crash leaves nothing behind. Detached, and so
// gone, when the walk that reads it is closed.
class SortScratch
{
public:
    static std::shared_ptr<SortScratch> attach(const SqlCipherConnection &connection)
    {
        sqlite3 *db = connection.db();
        if (!db)
            return nullptr;
        QTemporaryFile file(Folders::tempFolder() + QStringLiteral("SortXXXXXX"));
        if (!file.open())
            return nullptr;
        const QByteArray path = QFile::encodeName(file.fileName());
        file.close();
        std::array<quint32, 8> raw{};
        QRandomGenerator::system()->fillRange(raw.data(), raw.size());
        QByteArray key = QByteArrayLiteral("x'")
                         + QByteArray(reinterpret_cast<const char *>(raw.data()),
                                      qsizetype(sizeof raw))
                               .toHex()
                         + '\'';
        raw.fill(0);
        const QByteArray attach =
            QByteArrayLiteral("ATTACH DATABASE ? AS [") + ScratchSchema + "] KEY ?";
        sqlite3_stmt *statement = nullptr;
        bool attached = false;
        if (sqlite3_prepare_v2(db, attach.constData(), int(attach.size()), &statement, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, path.constData(), int(path.size()), SQLITE_STATIC);
            sqlite3_bind_text(statement, 2, key.constData(), int(key.size()), SQLITE_STATIC);
            attached = sqlite3_step(statement) == SQLITE_DONE;
        }
        sqlite3_finalize(statement);
        key.fill('\0');
        file.remove();
        if (!attached)
            return nullptr;
        auto scratch = std::shared_ptr<SortScratch>(new SortScratch(connection));
        // Nothing of it outlives the connection, so it needs neither journal nor syncs.
        const QByteArray schema = QByteArrayLiteral("[") + ScratchSchema + "]";
        if (!scratch->m_connection.executeScript("PRAGMA " + schema + ".journal_mode = OFF; PRAGMA "
                                                 + schema + ".synchronous = OFF;"))
            return nullptr;
        return scratch;
    }

    ~SortScratch()
    {
        m_connection.executeScript(QByteArrayLiteral("DETACH DATABASE [") + ScratchSchema + "]");
    }
    SortScratch(const SortScratch &) = delete;
    SortScratch &operator=(const SortScratch &) = delete;

private:
    explicit SortScratch(SqlCipherConnection connection) : m_connection(std::move(connection)) {}

    SqlCipherConnection m_connection;
};

// The collation a column of [Emails] compares with, quoted for a statement; empty
// when the file does not say.
QByteArray columnCollation(sqlite3 *db, const QString &column)
{
    const QByteArray name = column.mid(1, column.size() - 2).toUtf8();
    const char *collation = nullptr;
    if (sqlite3_table_column_metadata(db, "main", "Emails", name.constData(), nullptr,
                                      &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || !collation)
        return QByteArray();
    return '"' + QByteArray(collation).replace('"', "\"\"") + '"';
}

// The group's rows in a stored order, sorted on disk: each row's sort values and id go
// into the scratch file's index as the group is read, in the order the engine would
// have read them for its own sort, and the walk follows that index back to the rows.
// Ties keep the reading order, as they do in the engine's sort, so the order is the one
// ORDER BY gives. Nothing when the engine's own query needs no sort (an index gives
// the order), or when the scratch file cannot be used: the caller then asks the engine.
std::optional<RecordSet> sortOnDisk(SqlCipherConnection &connection, const QByteArray &columns,
                                    const QList<OrderTerm> &terms, const QByteArray &order,
                                    qint64 groupId, OrderBound &bound)
{
    sqlite3 *db = connection.db();
    if (!db)
        return std::nullopt;
    const QByteArray from = QByteArrayLiteral(" FROM [Emails] WHERE [G-ID] = ?");
    QStringList sortedPlan = queryPlan(db, "SELECT " + columns + from + order);
    const qsizetype sortStep = sortedPlan.indexOf(QLatin1String(TempOrderStep));
    if (sortStep < 0)
        return std::nullopt;
    sortedPlan.removeAt(sortStep);

    QByteArray keyColumns, keyValues, keyDefinitions, indexTerms, walkOrder;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        const QByteArray key = "[K" + QByteArray::number(i + 1) + ']';
        const QByteArray collation = columnCollation(db, terms.at(i).column);
        if (collation.isEmpty())
            return std::nullopt;
        const QByteArray direction =
            terms.at(i).direction == QLatin1String("DESC") ? " DESC" : "";
        keyColumns += key + ", ";
        keyValues += terms.at(i).column.toUtf8() + ", ";
        keyDefinitions += key + " COLLATE " + collation + ", ";
        indexTerms += key + direction + ", ";
        walkOrder += "k." + key + direction + ", ";
    }
    const QByteArray keysSelect = "SELECT " + keyValues + "[ID]" + from;
    if (queryPlan(db, keysSelect) != sortedPlan)
        return std::nullopt;

    const std::shared_ptr<SortScratch> scratch = SortScratch::attach(connection);
    if (!scratch)
        return std::nullopt;
    const QByteArray schema = QByteArrayLiteral("[") + ScratchSchema + "]";
    // The index is there before the first row, so rows go into it one by one on disk
    // instead of through the engine's sorter in memory.
    if (!connection.executeScript("CREATE TABLE " + schema + ".[Keys] ([Seq] INTEGER PRIMARY KEY, "
                                  + keyDefinitions + "[Row] INTEGER); CREATE INDEX " + schema
                                  + ".[KeyOrder] ON [Keys] (" + indexTerms + "[Seq], [Row]);"))
        return std::nullopt;

    QByteArray walk = "SELECT ";
    for (const QByteArray &column : columns.split(',')) {
        const QByteArray name = column.trimmed();
        walk += "e." + name + " AS " + name + ", ";
    }
    walk.chop(2);
    walk += " FROM " + schema + ".[Keys] AS k CROSS JOIN [Emails] AS e ON e.[ID] = k.[Row]"
            " ORDER BY " + walkOrder + "k.[Seq]";
    const QStringList walkPlan = queryPlan(db, walk);
    if (walkPlan.isEmpty() || walkPlan.join(u'\n').contains(QLatin1String("TEMP B-TREE")))
        return std::nullopt;

    const QByteArray fill = "INSERT INTO " + schema + ".[Keys] (" + keyColumns + "[Row]) "
                            + keysSelect;
    sqlite3_stmt *statement = nullptr;
    bool filled = false;
    if (sqlite3_prepare_v2(db, fill.constData(), int(fill.size()), &statement, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, groupId);
        bound.begin();
        filled = sqlite3_step(statement) == SQLITE_DONE;
        bound.end();
    }
    sqlite3_finalize(statement);
    if (!filled)
        return std::nullopt;
    RecordSet rows = connection.query(walk);
    rows.keepWhileOpen(scratch);
    return rows;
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

QByteArray GroupDatabase::orderClause(const QByteArray &select, const QVariant &sortSql,
                                      QString *refusal)
{
    const QList<OrderTerm> terms = orderTerms(sortSql);
    if (!terms.isEmpty()) {
        QStringList items;
        for (const OrderTerm &term : terms)
            items.append(term.direction.isEmpty() ? term.column
                                                  : term.column + u' ' + term.direction);
        return QByteArrayLiteral(" ORDER BY ") + items.join(QStringLiteral(", ")).toUtf8();
    }
    if (sortSql.isNull())
        return QByteArray();
    const QByteArray text = sortSql.toString().trimmed().toUtf8();
    if (text.isEmpty())
        return QByteArray();
    if (!isOneOrderClause(text)) {
        if (refusal)
            *refusal = QStringLiteral("it is not one ORDER BY clause");
        return QByteArray();
    }
    const QByteArray order = QByteArrayLiteral(" ORDER BY ") + text;
    const QString why = orderRefusal(m_connection.db(), select + order);
    if (why.isEmpty())
        return order;
    if (refusal)
        *refusal = why;
    return QByteArray();
}

QString GroupDatabase::GroupOrderClause(const QVariant &sortSql)
{
    return QString::fromUtf8(
        orderClause("SELECT [ID], " + recordColumns() + " FROM [Emails] WHERE [G-ID] = ?",
                    sortSql, nullptr));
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
    RecordSet row = m_connection.query(
        QByteArrayLiteral("SELECT * FROM [Groups] WHERE [GroupName] = ?"), {groupName});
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

qint64 GroupDatabase::CountGroupRows(qint64 groupId, const std::function<void()> &turn,
                                     QString *failure)
{
    // A count is the number of the group's address rows, walked to the end: the
    // engine steps through them without handing any value out.
    if (failure)
        failure->clear();
    sqlite3 *db = m_connection.db();
    if (!db) {
        if (failure)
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
    if (rc != SQLITE_DONE && failure)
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
    const QByteArray order = orderClause(select, sortSql, &m_droppedOrder);
    if (order.isEmpty())
        return m_connection.query(select, {groupId});
    const auto bound = std::make_shared<OrderBound>(m_connection.db(), turn,
                                                    orderLimitMs(CountGroupRows(groupId, turn)));
    const auto unordered = [&] {
        m_droppedOrder = bound->reason();
        return m_connection.query(select, {groupId});
    };
    // Only a plain column list can be sorted on disk; any other ordering, and any the
    // disk cannot take, goes to the engine's own sort.
    const QList<OrderTerm> terms = orderTerms(sortSql);
    if (!terms.isEmpty()) {
        std::optional<RecordSet> rows = sortOnDisk(m_connection, columns, terms, order, groupId,
                                                   *bound);
        if (bound->expired())
            return unordered();
        if (rows)
            return std::move(*rows);
    }
    // The engine's own sort stays in memory, as it is built to keep it: its temporary
    // files are not encrypted. It runs, all of it, in the query's first step, on the
    // caller's thread; the bound keeps its window alive and stops it in time.
    RecordSet rows = m_connection.query(select + order, {groupId}, bound);
    if (bound->expired()) {
        rows.Close();
        return unordered();
    }
    return rows;
}

QString GroupDatabase::DroppedOrderMessage(const QString &groupName) const
{
    if (m_droppedOrder.isEmpty())
        return QString();
    return QStringLiteral("The stored order of the group \"%1\" cannot be used (%2). Its "
                          "recipients are taken in the order of the database.")
        .arg(groupName, m_droppedOrder);
}

void GroupDatabase::setOrderStepLimit(qint64 milliseconds)
{
    orderStepLimitMs = milliseconds;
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
