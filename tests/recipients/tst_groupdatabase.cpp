#include "GroupDatabaseFixture.h"

#include "platform/ProtectedData.h"
#include "recipients/GroupCount.h"
#include "recipients/GroupRowCounter.h"
#include "recipients/RecipientColumns.h"
#include "recipients/TransactionBatch.h"
#include "support/FullDisk.h"
#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <thread>

#include <unistd.h>

#include <QTest>

#include <string_view>

namespace {

QStringList record(const QString &email, const QString &first, const QString &last)
{
    QStringList fields(RecipientColumnCount, QString(QLatin1String("")));
    fields[0] = email;
    fields[2] = first;
    fields[3] = last;
    return fields;
}

// The count a window makes beside its read, on a thread of its own.
qint64 countBeside(const QString &groupName)
{
    GroupRowCounter counter(GroupDatabase::fileName(), GroupDatabase::password(), groupName);
    return counter.count();
}

// Every record column of the current row, Null told apart from the empty text.
QString rowText(const RecordSet &rows)
{
    QStringList values;
    for (const RecipientColumn &column : RecipientColumns) {
        const QVariant value = rows.Fields(QString::fromLatin1(column.name));
        values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
    }
    return values.join(u'|');
}

QStringList rowTexts(RecordSet rows)
{
    QStringList texts;
    for (; !rows.Eof(); rows.MoveNext())
        texts << rowText(rows);
    return texts;
}

// The group's rows as the engine's own ORDER BY gives them, through no sort of ours.
QStringList enginesOrder(GroupDatabase &db, qint64 group, const QVariant &sortSql)
{
    QByteArray columns;
    for (const RecipientColumn &column : RecipientColumns)
        columns += QByteArray(columns.isEmpty() ? "[" : ", [") + column.name + ']';
    return rowTexts(db.connection().query("SELECT " + columns + " FROM [Emails] WHERE [G-ID] = ?"
                                              + db.GroupOrderClause(sortSql).toUtf8(),
                                          {group}));
}

// Files this process holds open in the folder whose names are gone from it.
QStringList openRemovedFiles(const QString &folder)
{
    QStringList found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        const ssize_t size = ::readlink(link.constData(), target, sizeof target);
        if (size <= 0)
            continue;
        const QString path = QFile::decodeName(QByteArray(target, size));
        if (path.startsWith(folder) && path.endsWith(QLatin1String(" (deleted)")))
            found << fds.filePath(fd);
    }
    return found;
}

// A group whose sort values tie often, differ only in letter case or accents, or are
// Null or empty; ids do not follow the addresses, so the reading order matters too.
qint64 addTiedGroup(GroupDatabaseFixture &fx, GroupDatabase &db, const QVariant &sortSql)
{
    static const char *const last[] = {"Émile", "emile", "EMILE", "Zoë", "zoe", "", "Ågot"};
    static const char *const first[] = {"ann", "Ann", "Bo", "bö", ""};
    const qint64 group = fx.addGroup(db, "Tied", sortSql);
    db.BeginTransaction();
    for (int i = 0; i < 400; ++i) {
        const QString email = QStringLiteral("p%1@x.com").arg((i * 37) % 400);
        if (i % 11 == 0) {
            db.InsertRecipientAddress(group, email);
            continue;
        }
        QStringList fields = record(email, QString::fromUtf8(first[i % 5]),
                                    QString::fromUtf8(last[i % 7]));
        fields[6] = QStringLiteral("C%1").arg(i % 4);
        db.InsertRecipient(group, fields);
    }
    db.CommitTransaction();
    return group;
}

} // namespace

class GroupDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    void shippedFileIsEncryptedAndOpensWithTheDefaultPassword()
    {
        GroupDatabaseFixture fx;
        QFile file(fx.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.read(16).startsWith("SQLite format 3"));
        GroupDatabase db = OpenGroupDatabase();
        QVERIFY(db.isOpen());
        QVERIFY(GroupDatabaseFixture::walk(db.ListGroupNames(), "GroupName").isEmpty());
        QCOMPARE(GroupDatabase::password().size(), 15);
        QCOMPARE(GroupDatabaseFixture::walk(db.connection().query("PRAGMA journal_mode"),
                                            "journal_mode"),
                 QStringList{"wal"});
        QCOMPARE(GroupDatabaseFixture::walk(db.connection().query("PRAGMA synchronous"),
                                            "synchronous"),
                 QStringList{"1"});
    }

    void shippedSchemaHoldsTheRecordColumnsInOrder()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        QStringList expected{"ID", "G-ID"};
        for (const RecipientColumn &column : RecipientColumns)
            expected.append(column.name);
        QCOMPARE(GroupDatabaseFixture::walk(db.connection().query("PRAGMA table_info([Emails])"),
                                            "name"),
                 expected);
        QCOMPARE(GroupDatabaseFixture::walk(db.connection().query("PRAGMA table_info([Groups])"),
                                            "name"),
                 (QStringList{"ID", "GroupName", "SortSQL"}));
    }

    void passwordComesFromTheProtectedSetting()
    {
        GroupDatabaseFixture fx;
        const QString own = fx.dir.filePath("Own.mdb");
        {
            SqlCipherConnection c = SqlCipherConnection::open(
                own, "s3cret", SqlCipherConnection::OpenMode::Create);
            QVERIFY(c.executeScript("CREATE TABLE [Groups] ([ID] INTEGER PRIMARY KEY,"
                                    " [GroupName] TEXT, [SortSQL] TEXT)"));
        }
        QFile::remove(fx.fileName());
        QVERIFY(QFile::rename(own, fx.fileName()));
        QVERIFY(!OpenGroupDatabase().isOpen());

        ProtectedData data(fx.dir.filePath("key"));
        Platform::setProtectedData(&data);
        Platform::saveProtectedSetting("Database", "Password", "s3cret");
        QVERIFY(fx.settings.GetSetting("Database", "Password") != "s3cret");
        QVERIFY(OpenGroupDatabase().isOpen());
        Platform::setProtectedData(nullptr);
    }

    void lookupsIgnoreCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<bool>("found");
        QTest::newRow("ascii") << "Friends" << "fRIENDS" << true;
        QTest::newRow("umlaut") << "Ärzte Wien" << "äRZTE wIEN" << true;
        QTest::newRow("greek") << "Σύλλογος" << "ΣΎΛΛΟΓΟΣ" << true;
        QTest::newRow("apostrophe") << "O'Neil" << "o'neil" << true;
        QTest::newRow("different") << "Friends" << "Friend" << false;
        QTest::newRow("empty name") << "Friends" << "" << false;
        QTest::newRow("accent is not case") << "Rene" << "René" << false;
    }

    void lookupsIgnoreCase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sought);
        QFETCH(bool, found);
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, stored);
        QVERIFY(group > 0);
        QCOMPARE(db.FindGroupId(sought).id != 0, found);

        const QString address = stored.simplified().remove(' ') + "@example.com";
        QVERIFY(db.InsertRecipientAddress(group, address));
        RecordSet row = db.FindRecipientByEmail(group, sought.simplified().remove(' ')
                                                           + "@EXAMPLE.com");
        QCOMPARE(!row.Eof(), found);
        if (found)
            QCOMPARE(row.Fields("g-email").toString(), address);
    }

    void addressIsFoundOnlyInItsOwnGroup()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 a = fx.addGroup(db, "A");
        const qint64 b = fx.addGroup(db, "B");
        db.InsertRecipient(a, record("Ann@Example.com", "Ann", "Lee"));
        QVERIFY(!db.FindRecipientByEmail(a, "ann@example.COM").Eof());
        QVERIFY(db.FindRecipientByEmail(b, "ann@example.com").Eof());
        QVERIFY(db.FindRecipientByEmail(0, "ann@example.com").Eof());
    }

    void apostrophesAreStoredAsTyped()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "Irish");
        QVERIFY(db.InsertRecipient(group, record("o'neil@example.ie", "Seán", "O'Neil")));
        RecordSet row = db.FindRecipientByEmail(group, "O'Neil@example.ie");
        QVERIFY(!row.Eof());
        QCOMPARE(row.Fields("G-LastName").toString(), QString("O'Neil"));
        QCOMPARE(row.Fields("G-FirstName").toString(), QString("Seán"));
        QCOMPARE(GroupDatabaseFixture::walk(db.SearchRecipients(
                     group, 3, SearchComparison::StartsWith, "o'n")),
                 QStringList{"o'neil@example.ie"});
        QVERIFY(db.UpdateRecipient(row.IdField(), record("o'neil@example.ie", "Seán", "D'Arcy")));
        row = db.FindRecipientByEmail(group, "o'neil@example.ie");
        QCOMPARE(row.Fields("G-LastName").toString(), QString("D'Arcy"));
    }

    void nullStaysDistinctFromEmpty()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "G");
        QVERIFY(db.InsertRecipientAddress(group, "only@example.com"));
        QVERIFY(db.InsertRecipient(group, record("full@example.com", "", "")));
        RecordSet only = db.FindRecipientByEmail(group, "only@example.com");
        RecordSet full = db.FindRecipientByEmail(group, "full@example.com");
        for (int i = 1; i < RecipientColumnCount; ++i) {
            const QString column = RecipientColumns[size_t(i)].name;
            QVERIFY2(only.Fields(column).isNull(), qPrintable(column));
            QVERIFY2(!full.Fields(column).isNull(), qPrintable(column));
            QCOMPARE(full.Fields(column).toString(), QString());
        }
        QVERIFY(db.FindGroupId("G").sortSql.isNull());
        QVERIFY(only.Fields("no such column").isNull());
    }

    void search_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("expected");
        // Rows: ann Smith, bob Smyth, cé Schmidt (city "100% Wörth"), dan (address only).
        QTest::newRow("equals ignores case") << "G-LastName" << "Equals" << "SMITH"
                                             << QStringList{"ann"};
        QTest::newRow("equals takes no wildcard") << "G-LastName" << "Equals" << "Sm_th"
                                                  << QStringList{};
        QTest::newRow("contains percent: every non-Null") << "G-LastName" << "Contains" << "%"
                                                          << QStringList{"ann", "bob", "ce"};
        QTest::newRow("underscore is one character") << "G-LastName" << "Contains" << "m_th"
                                                     << QStringList{"ann", "bob"};
        QTest::newRow("starts with") << "G-LastName" << "Starts with" << "sm"
                                     << QStringList{"ann", "bob"};
        QTest::newRow("ends with") << "G-LastName" << "Ends with" << "MIDT"
                                   << QStringList{"ce"};
        QTest::newRow("non-ascii case") << "G-City" << "Contains" << "WÖR"
                                        << QStringList{"ce"};
        QTest::newRow("percent in term is a wildcard") << "G-City" << "Starts with" << "1%W"
                                                       << QStringList{"ce"};
        QTest::newRow("email column") << "G-Email" << "Ends with" << "@b.org"
                                      << QStringList{"bob"};
        QTest::newRow("no match") << "G-LastName" << "Contains" << "zz" << QStringList{};
        QTest::newRow("not a record column") << "GroupName" << "Equals" << "x"
                                             << QStringList{};
    }

    void search()
    {
        QFETCH(QString, column);
        QFETCH(QString, comparison);
        QFETCH(QString, term);
        QFETCH(QStringList, expected);
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "Search");
        const qint64 other = fx.addGroup(db, "Other");
        db.InsertRecipient(group, record("ann@a.com", "Ann", "Smith"));
        db.InsertRecipient(group, record("bob@b.org", "Bob", "Smyth"));
        QStringList ce = record("ce@c.net", "Cé", "Schmidt");
        ce[6] = "100% Wörth";
        db.InsertRecipient(group, ce);
        db.InsertRecipientAddress(group, "dan@d.com");
        db.InsertRecipient(other, record("ann@a.com", "Ann", "Smith"));

        SearchComparison how;
        QVERIFY(SearchComparisonFromText(comparison, &how));
        QStringList found = GroupDatabaseFixture::walk(
            db.SearchRecipients(group, RecipientColumnIndex(column), how, term));
        for (QString &address : found)
            address = address.section('@', 0, 0);
        found.sort();
        QCOMPARE(found, expected);
    }

    void orderClause_data()
    {
        QTest::addColumn<QVariant>("sortSql");
        QTest::addColumn<QString>("clause");
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("empty") << QVariant("") << "";
        QTest::newRow("one column") << QVariant("[G-LastName]") << " ORDER BY [G-LastName]";
        QTest::newRow("directions and case") << QVariant("[g-lastname] desc, [G-FirstName] Asc")
                                             << " ORDER BY [G-LastName] DESC, [G-FirstName] ASC";
        QTest::newRow("qualified") << QVariant("Emails.[G-City], [Emails].[ID] DESC")
                                   << " ORDER BY [G-City], [ID] DESC";
        QTest::newRow("bare id") << QVariant(" ID DESC ") << " ORDER BY [ID] DESC";
        // Any other ordering stands as it was stored, when it does nothing but order.
        QTest::newRow("collate") << QVariant(" [ID] COLLATE BINARY ")
                                 << " ORDER BY [ID] COLLATE BINARY";
        QTest::newRow("function") << QVariant("lower([G-LastName]) DESC, [ID]")
                                  << " ORDER BY lower([G-LastName]) DESC, [ID]";
        QTest::newRow("expression") << QVariant("[ID] + 0") << " ORDER BY [ID] + 0";
        QTest::newRow("quoted text holding what is refused outside it")
            << QVariant("instr([G-Email], ';--/* LIMIT'), [G-City] = 'it''s'")
            << " ORDER BY instr([G-Email], ';--/* LIMIT'), [G-City] = 'it''s'";
        // The engine refuses these.
        QTest::newRow("bare hyphenated name") << QVariant("G-LastName") << "";
        QTest::newRow("unknown column") << QVariant("[GroupName]") << "";
        QTest::newRow("empty item") << QVariant("[ID],") << "";
        QTest::newRow("unknown collation") << QVariant("[ID] COLLATE NOSUCH") << "";
        // Anything that does more than order.
        QTest::newRow("statement after it") << QVariant("[ID]; DELETE FROM [Emails]") << "";
        QTest::newRow("limit") << QVariant("[ID] LIMIT 1") << "";
        QTest::newRow("offset") << QVariant("[ID] LIMIT -1 offset 2") << "";
        QTest::newRow("comment") << QVariant("[ID] -- x") << "";
        QTest::newRow("unclosed comment") << QVariant("[ID] LIMIT 1 /*") << "";
        QTest::newRow("unclosed quotation") << QVariant("[ID], 'x") << "";
        QTest::newRow("closing a parenthesis not opened") << QVariant("[ID]) + (1") << "";
        QTest::newRow("subquery") << QVariant("(SELECT 1)") << "";
        QTest::newRow("another table")
            << QVariant("(SELECT [GroupName] FROM [Groups] WHERE [ID] = [G-ID])") << "";
        QTest::newRow("aggregate") << QVariant("max([ID])") << "";
        QTest::newRow("count") << QVariant("count(*)") << "";
        QTest::newRow("function with effects") << QVariant("sqlcipher_export('main')") << "";
        QTest::newRow("unbounded function") << QVariant("randomblob(1000000000)") << "";
        QTest::newRow("growing function") << QVariant("replace([G-Email], '', 'x')") << "";
        // Pattern matching backtracks without bound inside one call.
        QTest::newRow("glob") << QVariant(GroupDatabaseFixture::backtrackingOrder()) << "";
        QTest::newRow("glob operator") << QVariant("[G-Email] GLOB '*a*b'") << "";
        QTest::newRow("like with escape") << QVariant("[G-Email] LIKE '%a%' ESCAPE '!'") << "";
    }

    void orderClause()
    {
        QFETCH(QVariant, sortSql);
        QFETCH(QString, clause);
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        QCOMPARE(db.GroupOrderClause(sortSql), clause);
        // The check leaves the connection as it was: its statements still run.
        QCOMPARE(GroupDatabaseFixture::walk(db.ListGroupNames(), "GroupName"), QStringList{});
        QVERIFY(db.InsertGroup("After"));
    }

    // An order that cannot be used, or that takes too long, gives every recipient in the
    // database's order, and says why.
    void droppedOrderSaysWhy_data()
    {
        QTest::addColumn<QString>("sortSql");
        QTest::addColumn<qint64>("limitMs");
        QTest::addColumn<QString>("reason");
        QTest::newRow("backtracking glob")
            << GroupDatabaseFixture::backtrackingOrder() << qint64(-1)
            << "it calls glob(), which an order may not use";
        QTest::newRow("like") << "[G-Email] LIKE '%a%a%a%b%' ESCAPE '!'" << qint64(-1)
                              << "it calls like(), which an order may not use";
        QTest::newRow("query") << "(SELECT 1)" << qint64(-1) << "it holds a query of its own";
        QTest::newRow("other table")
            << "(SELECT [GroupName] FROM [Groups] WHERE [ID] = [G-ID])" << qint64(-1)
            << "it reads more than the recipients' own columns";
        QTest::newRow("limit") << "[ID] LIMIT 1" << qint64(-1) << "it is not one ORDER BY clause";
        QTest::newRow("unknown column") << "[GroupName]" << qint64(-1)
                                        << "no such column: GroupName";
        QTest::newRow("slow, in the engine's sort")
            << GroupDatabaseFixture::slowOrder() << qint64(100)
            << "reading the group in it took longer than 0.1 seconds";
        // The on-disk sort stopped in its filling: a plain list is bounded too.
        QTest::newRow("plain list, on disk") << "[G-Address1] DESC, [G-Email] DESC" << qint64(0)
                                             << "reading the group in it took longer than 0 seconds";
    }

    void droppedOrderSaysWhy()
    {
        QFETCH(QString, sortSql);
        QFETCH(qint64, limitMs);
        QFETCH(QString, reason);
        QTemporaryDir temp;
        Folders::setTempFolder(temp.path());
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 id = fx.addGroup(db, "Slow", sortSql);
        const QStringList emails = fx.addRecipients(db, id, 300);
        GroupDatabase::setOrderStepLimit(limitMs);
        const GroupLookup lookup = db.FindGroupId("Slow");
        RecordSet grid = db.SelectGroupGridRows(lookup.id, lookup.sortSql);
        const QString message = db.DroppedOrderMessage("Slow");
        QCOMPARE(GroupDatabaseFixture::walk(std::move(grid)), emails);
        RecordSet recipients = db.SelectGroupRecipients(lookup.id, lookup.sortSql);
        QCOMPARE(db.DroppedOrderMessage("Slow"), message);
        QCOMPARE(GroupDatabaseFixture::walk(std::move(recipients)), emails);
        GroupDatabase::setOrderStepLimit(-1);
        Folders::setTempFolder(QString());
        QCOMPARE(message, QStringLiteral("The stored order of the group \"Slow\" cannot be used "
                                         "(%1). Its recipients are taken in the order of the "
                                         "database.")
                              .arg(reason));
        // An order that is used says nothing.
        db.connection().execute("UPDATE [Groups] SET [SortSQL] = '[G-Email] DESC'");
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupRecipients(lookup.id, "[G-Email] DESC"))
                     .first(),
                 emails.last());
        QCOMPARE(db.DroppedOrderMessage("Slow"), QString());
    }

    // A stored ordering that is no plain column list orders the grid and the recipients
    // as it says, through the engine's own sort.
    void storedOrderingBeyondColumnLists_data()
    {
        QTest::addColumn<QVariant>("sortSql");
        QTest::addColumn<QStringList>("order");
        // Last names: a "beta", b "Alpha", c "Zeta"; the column ignores letter case.
        QTest::newRow("column's own comparison") << QVariant("[G-LastName]")
                                                 << QStringList{"b@x.com", "a@x.com", "c@x.com"};
        QTest::newRow("collate binary") << QVariant("[G-LastName] COLLATE BINARY")
                                        << QStringList{"b@x.com", "c@x.com", "a@x.com"};
        QTest::newRow("collate binary desc") << QVariant("[G-LastName] COLLATE BINARY DESC")
                                             << QStringList{"a@x.com", "c@x.com", "b@x.com"};
        QTest::newRow("lower") << QVariant("lower([G-LastName]) DESC")
                               << QStringList{"c@x.com", "a@x.com", "b@x.com"};
        QTest::newRow("length, then address desc")
            << QVariant("length([G-LastName]), [G-Email] DESC")
            << QStringList{"c@x.com", "a@x.com", "b@x.com"};
    }

    void storedOrderingBeyondColumnLists()
    {
        QFETCH(QVariant, sortSql);
        QFETCH(QStringList, order);
        QTemporaryDir temp;
        Folders::setTempFolder(temp.path());
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "Sorted", sortSql);
        db.InsertRecipient(group, record("a@x.com", "A", "beta"));
        db.InsertRecipient(group, record("b@x.com", "B", "Alpha"));
        db.InsertRecipient(group, record("c@x.com", "C", "Zeta"));
        const GroupLookup lookup = db.FindGroupId("Sorted");
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupGridRows(lookup.id, lookup.sortSql)),
                 order);
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupRecipients(lookup.id, lookup.sortSql)),
                 order);
        Folders::setTempFolder(QString());
    }

    void groupOrderingAppliesToGridAndRecipients_data()
    {
        QTest::addColumn<QVariant>("sortSql");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("last name") << QVariant("[G-LastName]")
                                   << QStringList{"b@x.com", "c@x.com", "a@x.com"};
        QTest::newRow("last name desc") << QVariant("[G-LastName] DESC")
                                        << QStringList{"a@x.com", "c@x.com", "b@x.com"};
        QTest::newRow("id desc") << QVariant("ID DESC")
                                 << QStringList{"c@x.com", "b@x.com", "a@x.com"};
        // A refused ordering still lists the group, just unordered.
        QTest::newRow("refused") << QVariant("[ID]; DROP TABLE [Emails]") << QStringList{};
    }

    void groupOrderingAppliesToGridAndRecipients()
    {
        QFETCH(QVariant, sortSql);
        QFETCH(QStringList, order);
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "Sorted", sortSql);
        db.InsertRecipient(group, record("a@x.com", "A", "zeta"));
        db.InsertRecipient(group, record("b@x.com", "B", "Alpha"));
        db.InsertRecipient(group, record("c@x.com", "C", "beta"));
        const GroupLookup lookup = db.FindGroupId("sorted");
        QCOMPARE(lookup.sortSql, sortSql);
        const QStringList grid = GroupDatabaseFixture::walk(
            db.SelectGroupGridRows(lookup.id, lookup.sortSql));
        const QStringList all = GroupDatabaseFixture::walk(
            db.SelectGroupRecipients(lookup.id, lookup.sortSql));
        QCOMPARE(all, grid);
        if (order.isEmpty()) {
            QCOMPARE(grid.size(), 3);
            QCOMPARE(GroupDatabaseFixture::walk(db.ListGroupNames(), "GroupName"),
                     QStringList{"Sorted"});
        } else {
            QCOMPARE(grid, order);
        }
    }

    void sortedGroupComesInTheEnginesOrder_data()
    {
        QTest::addColumn<QVariant>("sortSql");
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("last name") << QVariant("[G-LastName]") << true;
        QTest::newRow("last name desc") << QVariant("[G-LastName] DESC") << true;
        QTest::newRow("mixed directions and id")
            << QVariant("[G-City] DESC, [G-LastName], [ID] DESC") << true;
        QTest::newRow("address as a later term")
            << QVariant("[G-FirstName] ASC, [G-Email] DESC") << true;
        QTest::newRow("id desc") << QVariant("ID DESC") << true;
        // The group's index gives this order: nothing to sort.
        QTest::newRow("address") << QVariant("[G-Email]") << false;
        QTest::newRow("address desc") << QVariant("[G-Email] DESC") << false;
    }

    void sortedGroupComesInTheEnginesOrder()
    {
        QFETCH(QVariant, sortSql);
        QFETCH(bool, onDisk);
        QTemporaryDir temp;
        Folders::setTempFolder(temp.path());
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = addTiedGroup(fx, db, sortSql);
        const QStringList expected = enginesOrder(db, group, sortSql);
        QCOMPARE(expected.size(), 400);

        RecordSet rows = db.SelectGroupRecipients(group, sortSql);
        QCOMPARE(openRemovedFiles(temp.path()).size(), onDisk ? 1 : 0);
        QCOMPARE(rowTexts(std::move(rows)), expected);
        QStringList addresses;
        for (const QString &row : expected)
            addresses << row.section(u'|', 0, 0);
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupGridRows(group, sortSql)), addresses);
        QVERIFY(openRemovedFiles(temp.path()).isEmpty());
        QVERIFY(QDir(temp.path()).isEmpty());
        Folders::setTempFolder(QString());
    }

    void sortScratchHoldsNoRecipientInTheClear()
    {
        QTemporaryDir temp;
        Folders::setTempFolder(temp.path());
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "G", QStringLiteral("[G-LastName]"));
        for (int i = 0; i < 50; ++i)
            db.InsertRecipient(group, record(QStringLiteral("private%1@x.com").arg(i), "",
                                             QStringLiteral("Hidden%1").arg(i % 9)));
        RecordSet rows = db.SelectGroupRecipients(group, QStringLiteral("[G-LastName]"));
        QCOMPARE(rows.Fields("G-LastName").toString(), QString("Hidden0"));
        // Nothing in the folder by name while the rows are walked, not even after a crash.
        QVERIFY(QDir(temp.path()).isEmpty());
        const QStringList open = openRemovedFiles(temp.path());
        QCOMPARE(open.size(), 1);
        QFile scratch(open.first());
        QVERIFY(scratch.open(QIODevice::ReadOnly));
        const QByteArray bytes = scratch.readAll();
        QVERIFY(bytes.size() > 0);
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("Hidden"));
        QVERIFY(!bytes.contains("private"));
        scratch.close();

        // A second sorted walk on the same connection meanwhile is still in order.
        const QStringList grid =
            GroupDatabaseFixture::walk(db.SelectGroupGridRows(group, "[G-LastName] DESC"), "G-LastName");
        QCOMPARE(grid.size(), 50);
        QCOMPARE(grid.first(), QString("Hidden8"));
        QCOMPARE(grid.last(), QString("Hidden0"));

        int walked = 0;
        for (; !rows.Eof(); rows.MoveNext())
            ++walked;
        QCOMPARE(walked, 50);
        rows.Close();
        QVERIFY(openRemovedFiles(temp.path()).isEmpty());
        Folders::setTempFolder(QString());
    }

    void sortsInMemoryWhenNoScratchFileCanBeMade()
    {
        QTemporaryDir temp;
        // A file where the temporary folder should be.
        const QString blocked = temp.filePath("blocked");
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Folders::setTempFolder(blocked);
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const QVariant sortSql("[G-City] DESC, [G-LastName]");
        const qint64 group = addTiedGroup(fx, db, sortSql);
        QCOMPARE(rowTexts(db.SelectGroupRecipients(group, sortSql)),
                 enginesOrder(db, group, sortSql));
        Folders::setTempFolder(QString());
    }

    void sortsInMemoryWhenTheScratchDiskFills()
    {
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        Folders::setTempFolder(disk.path());
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const QVariant sortSql("[G-LastName] DESC");
        const qint64 group = fx.addGroup(db, "Long names", sortSql);
        // Sort values well beyond the 1 MB the scratch file may take.
        db.BeginTransaction();
        for (int i = 0; i < 3000; ++i)
            db.InsertRecipient(group, record(QStringLiteral("n%1@x.com").arg(i), "",
                                             QString(600, QChar(u'a' + i % 26))));
        db.CommitTransaction();
        const QStringList sorted = rowTexts(db.SelectGroupRecipients(group, sortSql));
        QCOMPARE(sorted.size(), 3000);
        QCOMPARE(sorted, enginesOrder(db, group, sortSql));
        QVERIFY(openRemovedFiles(disk.path()).isEmpty());
        QVERIFY(QDir(disk.path()).isEmpty());
        Folders::setTempFolder(QString());
    }

    void deleteGroupRemovesExactlyItsOwnRows()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 gone = fx.addGroup(db, "Gone");
        const qint64 kept = fx.addGroup(db, "Kept");
        db.InsertRecipient(gone, record("same@x.com", "", ""));
        db.InsertRecipientAddress(gone, "only@x.com");
        db.InsertRecipient(kept, record("same@x.com", "", ""));
        QVERIFY(db.DeleteGroup("gone", gone));
        QCOMPARE(db.FindGroupId("Gone").id, 0);
        QVERIFY(GroupDatabaseFixture::walk(db.SelectGroupAddresses(gone)).isEmpty());
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupAddresses(kept)),
                 QStringList{"same@x.com"});
        QCOMPARE(db.FindGroupId("Kept").id, kept);
    }

    void deleteGroupIsAllOrNothing()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "Stays");
        db.InsertRecipientAddress(group, "a@x.com");
        // The recipients' deletion fails; the group's must not stand alone.
        QVERIFY(db.connection().executeScript(
            "CREATE TEMP TRIGGER refuse BEFORE DELETE ON [Emails] "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY(!db.DeleteGroup("Stays", group));
        QCOMPARE(db.FindGroupId("Stays").id, group);
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupAddresses(group)).size(), 1);
        QVERIFY(!db.connection().inTransaction());
    }

    void renameKeepsIdRecipientsAndOrdering()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "Old", "[G-Email] DESC");
        db.InsertRecipientAddress(group, "a@x.com");
        QVERIFY(db.RenameGroup("New Name", "OLD"));
        const GroupLookup lookup = db.FindGroupId("new name");
        QCOMPARE(lookup.id, group);
        QCOMPARE(lookup.sortSql.toString(), QString("[G-Email] DESC"));
        QCOMPARE(db.FindGroupId("Old").id, 0);
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupAddresses(group)).size(), 1);
    }

    void idsAndCountsPast32767()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        QVERIFY(db.connection().execute(
            "INSERT INTO [Groups] ([ID], [GroupName]) VALUES (70000, 'Big Old')"));
        const qint64 group = fx.addGroup(db, "Big");
        QCOMPARE(group, qint64(70001));
        {
            TransactionBatch batch(db.connection(), 1000);
            for (int i = 0; i < 32770; ++i) {
                db.InsertRecipientAddress(group, QString("r%1@x.com").arg(i));
                batch.counted();
            }
        }
        QVERIFY(!db.connection().inTransaction());
        RecordSet last = db.FindRecipientByEmail(group, "r32769@x.com");
        QCOMPARE(last.IdField(), qint64(32770));
        last.Close();
        QCOMPARE(CountGroupAddresses("big"), qint64(32770));
        QVERIFY(db.DeleteRecipient(32770));
        QCOMPARE(CountGroupAddresses("Big"), qint64(32769));
    }

    void countsOnlyItsGroup()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 a = fx.addGroup(db, "A");
        const qint64 b = fx.addGroup(db, "B");
        fx.addGroup(db, "Empty");
        db.InsertRecipientAddress(a, "one@x.com");
        db.InsertRecipientAddress(b, "one@x.com");
        db.InsertRecipientAddress(b, "two@x.com");
        QCOMPARE(CountGroupAddresses("A"), qint64(1));
        QVERIFY(db.InsertRecipient(a, record("two@x.com", "", "")));
        QCOMPARE(CountGroupAddresses("A"), qint64(2));
        QVERIFY(db.DeleteRecipient(db.FindRecipientByEmail(a, "two@x.com").IdField()));
        QCOMPARE(CountGroupAddresses("A"), qint64(1));
        QCOMPARE(CountGroupAddresses("Empty"), qint64(0));
        QCOMPARE(CountGroupAddresses(""), qint64(0));
        QCOMPARE(CountGroupAddresses("Nobody"), qint64(0));
        QCOMPARE(countBeside("a"), qint64(1));
        QCOMPARE(countBeside("B"), qint64(2));
        QCOMPARE(countBeside("Empty"), qint64(0));
        QCOMPARE(countBeside(""), qint64(0));
        QCOMPARE(countBeside("Nobody"), qint64(0));
    }

    void unusableDatabaseGivesEmptyWalks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("no data folder") << "nofolder";
    }

    void unusableDatabaseGivesEmptyWalks()
    {
        QFETCH(QString, how);
        GroupDatabaseFixture fx;
        {
            GroupDatabase db = OpenGroupDatabase();
            fx.addGroup(db, "G");
        }
        if (how == "missing") {
            QFile::remove(fx.fileName());
        } else if (how == "password") {
            fx.settings.SaveSetting("Database", "Password", "wrong password!");
        } else if (how == "garbage") {
            QFile::remove(fx.fileName());
            QFile file(fx.fileName());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else {
            Folders::setDataFolder(QString());
        }
        GroupDatabase db = OpenGroupDatabase();
        QVERIFY(!db.isOpen());
        QCOMPARE(db.FindGroupId("G").id, 0);
        QVERIFY(db.ListGroupNames().Eof());
        QVERIFY(db.SelectGroupRecipients(1, "[ID]").Eof());
        QVERIFY(db.SearchRecipients(1, 0, SearchComparison::Contains, "%").Eof());
        QVERIFY(!db.InsertGroup("H"));
        QVERIFY(!db.DeleteGroup("G", 1));
        QCOMPARE(CountGroupAddresses("G"), qint64(0));
        QCOMPARE(countBeside("G"), qint64(0));
        if (how == "missing")
            QVERIFY(!QFile::exists(fx.fileName()));
    }

    void failedOpenSaysWhy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("missing") << "missing";
        QTest::newRow("wrong password") << "password";
        QTest::newRow("folder that cannot be written") << "read-only";
        QTest::newRow("full disk") << "full";
    }

    // A connection opened while another holds the file for a moment (two operations
    // at once, a helper thread setting up beside its window) waits for it.
    void openWaitsForAFileHeldAMoment()
    {
        GroupDatabaseFixture fx;
        GroupDatabase holder = OpenGroupDatabase();
        QVERIFY(holder.connection().executeScript(
            "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
            "INSERT INTO [Groups] ([GroupName]) VALUES ('Held');"));
        std::thread release([&holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder.connection().executeScript("COMMIT;");
            holder.Close();
        });
        QElapsedTimer waited;
        waited.start();
        GroupDatabase db = OpenGroupDatabase();
        release.join();
        QVERIFY2(db.isOpen(), qPrintable(db.openFailure()));
        QVERIFY(waited.elapsed() >= 250);
        QCOMPARE(db.GroupNames(), QStringList("Held"));
    }

    // A database another connection holds is waited for once: the statement after a
    // wait that ran out fails at once with the same reason, so a loop of writes (a
    // delete, an import) stops after one wait; a new operation may wait again.
    void heldDatabaseIsWaitedForOnce()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        GroupDatabase holder = OpenGroupDatabase();
        QVERIFY(holder.connection().execute("BEGIN EXCLUSIVE"));
        const auto insert = [&db](const char *name) {
            QElapsedTimer took;
            took.start();
            const bool done = db.InsertGroup(QString::fromLatin1(name));
            return std::pair{done, took.elapsed()};
        };
        for (const char *name : {"One", "Two", "Three"}) {
            const auto [done, took] = insert(name);
            QVERIFY(!done);
            QCOMPARE(db.connection().lastFailure(), QStringLiteral("database is locked"));
            if (name == std::string_view("One"))
                QVERIFY2(took >= 4000, qPrintable(QString::number(took)));
            else
                QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        }
        db.connection().renewBusyWait();
        std::thread release([&holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder.connection().rollbackTransaction();
        });
        const auto [done, took] = insert("Four");
        release.join();
        QVERIFY(done);
        QVERIFY(took >= 250);
    }

    // The reason in the system's words, never the silence of an empty group.
    void failedOpenSaysWhy()
    {
        QFETCH(QString, how);
        GroupDatabaseFixture fx;
        FullDisk disk;
        QString expected;
        if (how == "full") {
            if (!disk.isMounted())
                QSKIP(qPrintable(disk.reason()));
            Folders::setDataFolder(disk.path() + QLatin1Char('/'));
            QVERIFY(QFile::copy(QStringLiteral(POSTRIDER_PROGRAM_DIR "/Group.mdb"), fx.fileName()));
            QFile::setPermissions(fx.fileName(), QFile::ReadOwner | QFile::WriteOwner);
        }
        {
            GroupDatabase db = OpenGroupDatabase();
            QVERIFY(db.isOpen());
            QVERIFY(db.openFailure().isEmpty());
            fx.addGroup(db, "G");
        }
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (how == "missing") {
            QFile::remove(fx.fileName());
            expected = qt_error_string(ENOENT);
        } else if (how == "password") {
            fx.settings.SaveSetting("Database", "Password", "wrong password!");
            expected = QStringLiteral("file is encrypted or is not a database");
        } else if (how == "read-only") {
            readOnly = std::make_unique<ReadOnlyFolder>(fx.dir.path());
            if (!readOnly->ok())
                QSKIP("no way to make a folder read-only here");
            expected = qt_error_string(geteuid() == 0 ? EROFS : EACCES);
        } else {
            QVERIFY(disk.fill());
            expected = qt_error_string(ENOSPC);
        }
        GroupDatabase db = OpenGroupDatabase();
        QVERIFY(!db.isOpen());
        QCOMPARE(db.openFailure(), expected);
        const QString text = db.OpenFailureMessage(QStringLiteral("Nothing was done."));
        QCOMPARE(text, QStringLiteral("The recipient database could not be opened (%1).\r\n%2\r\n\r\n"
                                      "Nothing was done.")
                           .arg(expected, QDir::toNativeSeparators(fx.fileName())));
        const GroupCount counted = CountGroupAddressesOrFailure("G");
        QCOMPARE(counted.count, 0);
        QCOMPARE(counted.failure, db.OpenFailureMessage(QString()));
        if (how == "full")
            disk.empty();
    }

    void failedStatementGivesEmptyWalk()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "G");
        db.InsertRecipientAddress(group, "a@x.com");
        QVERIFY(db.connection().executeScript("DROP TABLE [Emails]"));
        QVERIFY(db.SelectGroupAddresses(group).Eof());
        QVERIFY(db.FindRecipientByEmail(group, "a@x.com").Eof());
        QCOMPARE(db.FindRecipientByEmail(group, "a@x.com").IdField(), 0);
        QVERIFY(!db.InsertRecipientAddress(group, "b@x.com"));
        QCOMPARE(db.FindGroupId("G").id, group);
    }

    void lookupUsesTheGroupAddressIndex()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const QStringList plan = GroupDatabaseFixture::walk(
            db.connection().query("EXPLAIN QUERY PLAN SELECT * FROM [Emails] "
                                  "WHERE [G-ID] = ? AND [G-Email] = ?",
                                  {qint64(1), QString("a@x.com")}),
            "detail");
        QVERIFY2(plan.join(' ').contains("EmailsGroupEmail"), qPrintable(plan.join(' ')));
    }

    void resultOutlivesItsConnection()
    {
        GroupDatabaseFixture fx;
        RecordSet rows;
        {
            GroupDatabase db = OpenGroupDatabase();
            const qint64 group = fx.addGroup(db, "G");
            db.InsertRecipientAddress(group, "a@x.com");
            db.InsertRecipientAddress(group, "b@x.com");
            rows = db.SelectGroupAddresses(group);
        }
        QCOMPARE(GroupDatabaseFixture::walk(std::move(rows)).size(), 2);
    }

    void sameStatementWalkedTwiceAtOnce()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "G");
        db.InsertRecipientAddress(group, "a@x.com");
        db.InsertRecipientAddress(group, "b@x.com");
        RecordSet outer = db.SelectGroupAddresses(group);
        int pairs = 0;
        while (!outer.Eof()) {
            pairs += int(GroupDatabaseFixture::walk(db.SelectGroupAddresses(group)).size());
            outer.MoveNext();
        }
        QCOMPARE(pairs, 4);
    }
};

QTEST_GUILESS_MAIN(GroupDatabaseTest)
#include "tst_groupdatabase.moc"
