/*
 * Runs the group database against an encrypted file in the fixture's folder, from opening it and
 * finding its password to searching, ordering, counting, renaming and deleting. A typical test
 * builds the fixture, opens the database, adds a group with a few rows, and compares a walk over
 * the result with a fixed list. Sorted reads are also compared with the engine's own ORDER BY,
 * built from the same clause. The temporary folder is a process-wide setting, which the tests that
 * change it clear again at their end.
 */
#include "GroupDatabaseFixture.h"

#include "platform/ProtectedData.h"
#include "recipients/GroupCount.h"
#include "recipients/GroupRowCounter.h"
#include "recipients/RecipientColumns.h"
#include "recipients/TransactionBatch.h"
#include "recipients/UnicodeNoCase.h"
#include "support/FullDisk.h"
#include "support/ReadOnlyFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <random>
#include <thread>

#include <unistd.h>

#include <QTest>

#include <string_view>

namespace {

// Builds the full list of column values for one recipient, in the order of RecipientColumns: 0 is
// the address, 2 the first name, 3 the last name. The unset fields are empty texts and not null
// strings, because QString(QLatin1String("")) is empty without being null. The tests that tell
// Null from empty rely on this; a row with Nulls comes from InsertRecipientAddress instead.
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
    // The counter gets the file name and password rather than an open database, so it does not
    // share the connection of the calling test. It gives 0 for a group that does not exist and -1
    // when the count could not be made.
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
    // The address is the first column, so it is also the first section of the joined text;
    // sortedGroupComesInTheEnginesOrder cuts it out again at the first bar.
    return values.join(u'|');
}

// Takes the record set by value and walks it to its end, so a caller passes a fresh result or
// gives its own away. A walk that fails early merely yields fewer texts, which is why callers
// compare the list or its size.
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
    // Gives "[A], [B], [C]" for columns A, B and C: the first name gets a bare bracket and the
    // later ones a comma before it. The clause from GroupOrderClause begins with its own space, or
    // is empty, so it can follow the question mark directly.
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
    // Linux shows the open descriptors of a process as links in /proc/self/fd, and appends "
    // (deleted)" to the target of a file whose name has been removed. A temporary file that was
    // unlinked while open is missing from its folder but still takes up disk space, and this is
    // how it can be seen.
    QStringList found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        const ssize_t size = ::readlink(link.constData(), target, sizeof target);
        // A descriptor may be closed between the listing and this call, as the one used for the
        // listing itself is; such an entry is passed over. The call writes no terminating zero, so
        // the length has to come from its result.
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
    // Seven last names against five first names repeat as a pair after 35 rows, so the 400 rows
    // hold many full ties. "emile" and "EMILE" differ in case alone, "Émile" in its accent too.
    static const char *const last[] = {"Émile", "emile", "EMILE", "Zoë", "zoe", "", "Ågot"};
    static const char *const first[] = {"ann", "Ann", "Bo", "bö", ""};
    const qint64 group = fx.addGroup(db, "Tied", sortSql);
    db.BeginTransaction();
    for (int i = 0; i < 400; ++i) {
        // 37 and 400 share no factor, so the 400 addresses are all different but come in jumps: i
        // = 1 gives p37, i = 2 gives p74, i = 11 gives p7. A sort that broke ties by id where the
        // engine reads by address, or the reverse, would therefore show.
        const QString email = QStringLiteral("p%1@x.com").arg((i * 37) % 400);
        // Rows 0, 11, 22 and so on up to 396, 37 in all, hold an address alone, so their sort
        // columns are Null and not empty.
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

// A name of two to four syllables: over a few hundred thousand recipients mostly
// distinct, with long shared beginnings and letters beyond ASCII, as real names are.
QString madeUpName(std::mt19937 &draw)
{
    // With 28 syllables there are at most 784 names of two, and about a third of the draws have
    // that length. In 300,000 recipients many last names therefore repeat, and the first name has
    // to decide between them.
    static const char *const syllables[] = {"an", "ber", "cha", "dal", "el", "fen", "gar",
                                            "hol", "is", "jo", "kar", "lin", "mar", "nor",
                                            "ost", "pe", "ros", "san", "ter", "ul", "van",
                                            "wil", "mü", "ré", "sø", "ström", "ić", "dó"};
    QString name;
    const int parts = 2 + int(draw() % 3);
    for (int p = 0; p < parts; ++p)
        name += QString::fromUtf8(syllables[draw() % std::size(syllables)]);
    // Indexing the first character needs a name that is not empty, which the minimum of two
    // syllables ensures.
    name[0] = name[0].toUpper();
    return name;
}

} // namespace

// Each private slot is one test, and Qt Test runs a slot once per row of the table filled by the
// slot of the same name ending in _data. The tests build their own fixture, so none depends on
// rows left by another. QVERIFY and QCOMPARE return from the slot when they fail, so whatever
// follows them in it is then skipped.
class GroupDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    void shippedFileIsEncryptedAndOpensWithTheDefaultPassword()
    {
        GroupDatabaseFixture fx;
        QFile file(fx.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A plain SQLite file begins with these 15 characters and a zero byte; in an encrypted one
        // the first 16 bytes do not read like that.
        QVERIFY(!file.read(16).startsWith("SQLite format 3"));
        GroupDatabase db = OpenGroupDatabase();
        QVERIFY(db.isOpen());
        QVERIFY(GroupDatabaseFixture::walk(db.ListGroupNames(), "GroupName").isEmpty());
        QCOMPARE(GroupDatabase::password().size(), 15);
        QCOMPARE(GroupDatabaseFixture::walk(db.connection().query("PRAGMA journal_mode"),
                                            "journal_mode"),
                 QStringList{"wal"});
        // Value 1 is NORMAL: in WAL mode the engine then syncs the log at checkpoints rather than
        // at each commit.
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

    // Puts a database with another password in place of the fixture's file. It must fail to open
    // with the default password, and open once that password is stored through the protected
    // setting. The raw setting is read back too, and must not hold the password as typed.
    void passwordComesFromTheProtectedSetting()
    {
        GroupDatabaseFixture fx;
        const QString own = fx.dir.filePath("Own.mdb");
        {
            // The inner block ends the connection before the file is moved, so the rename takes a
            // finished database.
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
        // The platform was given the address of a local object, which ends with this function, so
        // the pointer is taken back here.
        Platform::setProtectedData(nullptr);
    }

    void lookupsIgnoreCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<bool>("found");
        QTest::newRow("ascii") << "Friends" << "fRIENDS" << true;
        QTest::newRow("umlaut") << "Ärzte Wien" << "äRZTE wIEN" << true;
        // The word ends in a final sigma, while its capital form has the ordinary capital there.
        // Turning both to lower case character by character would leave two different sigmas, so
        // this row needs a comparison that treats both small forms as one letter.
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
        // The column is asked for as "g-email" though it is named G-Email, so field names are
        // matched without regard to case as well.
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
        // Group id 0 is what FindGroupId gives for an unknown name, so a lookup that goes on with
        // that id must find nobody.
        QVERIFY(db.FindRecipientByEmail(0, "ann@example.com").Eof());
    }

    // Sends names with an apostrophe through insert, lookup, search and update. Were a value
    // pasted into the statement's text, the apostrophe would end the SQL string early; here it has
    // to come back as an ordinary character.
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
        // The update works by the row's own id, taken from the record set still standing on it.
        // The row is then read anew, since the new last name is what is being checked.
        QVERIFY(db.UpdateRecipient(row.IdField(), record("o'neil@example.ie", "Seán", "D'Arcy")));
        row = db.FindRecipientByEmail(group, "o'neil@example.ie");
        QCOMPARE(row.Fields("G-LastName").toString(), QString("D'Arcy"));
    }

    // An address added alone leaves its other columns Null, while a full record with blank fields
    // stores empty texts, and reading must keep the two apart. The loop starts at 1 because column
    // 0, the address, is filled in both rows. A column name that does not exist reads as Null too.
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
        // Rows: ann Smith (city "C:\\"), bob Smyth (city "Ash_by"), cé Schmidt (city
        // "100% Wörth"), dan (address only).
        QTest::newRow("equals ignores case") << "G-LastName" << "Equals" << "SMITH"
                                             << QStringList{"ann"};
        // As a pattern "Sm_th" would match both Smith and Smyth; as plain text it equals neither.
        QTest::newRow("equals takes no wildcard") << "G-LastName" << "Equals" << "Sm_th"
                                                  << QStringList{};
        // A "%" or "_" in the term is text to find, not a wildcard.
        QTest::newRow("contains percent") << "G-City" << "Contains" << "%"
                                          << QStringList{"ce"};
        QTest::newRow("contains underscore") << "G-LastName" << "Contains" << "_"
                                             << QStringList{};
        QTest::newRow("underscore is itself") << "G-City" << "Contains" << "h_b"
                                              << QStringList{"bob"};
        QTest::newRow("backslash is itself") << "G-City" << "Ends with" << "\\"
                                             << QStringList{"ann"};
        QTest::newRow("underscore is no wildcard") << "G-LastName" << "Contains" << "m_th"
                                                   << QStringList{};
        QTest::newRow("starts with") << "G-LastName" << "Starts with" << "sm"
                                     << QStringList{"ann", "bob"};
        QTest::newRow("ends with") << "G-LastName" << "Ends with" << "MIDT"
                                   << QStringList{"ce"};
        QTest::newRow("non-ascii case") << "G-City" << "Contains" << "WÖR"
                                        << QStringList{"ce"};
        // Read as a pattern, "1%W" would match the city "100% Wörth", so an empty result shows
        // that the percent sign stood for itself.
        QTest::newRow("percent in term is no wildcard") << "G-City" << "Starts with" << "1%W"
                                                        << QStringList{};
        QTest::newRow("percent in term is itself") << "G-City" << "Starts with" << "100% w"
                                                   << QStringList{"ce"};
        QTest::newRow("email column") << "G-Email" << "Ends with" << "@b.org"
                                      << QStringList{"bob"};
        QTest::newRow("no match") << "G-LastName" << "Contains" << "zz" << QStringList{};
        // GroupName is a column of the other table and not one of the recipients'; searching by it
        // gives no rows rather than an error.
        QTest::newRow("not a record column") << "GroupName" << "Equals" << "x"
                                             << QStringList{};
    }

    // Searches one group of four recipients and compares the parts before the "@". The results are
    // sorted first, because the test is about which rows match and not about their order. Dan's
    // row has Null in the searched name and city columns, and no row of the table expects him.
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
        QStringList ann = record("ann@a.com", "Ann", "Smith");
        ann[6] = "C:\\";
        db.InsertRecipient(group, ann);
        QStringList bob = record("bob@b.org", "Bob", "Smyth");
        bob[6] = "Ash_by";
        db.InsertRecipient(group, bob);
        QStringList ce = record("ce@c.net", "Cé", "Schmidt");
        ce[6] = "100% Wörth";
        db.InsertRecipient(group, ce);
        db.InsertRecipientAddress(group, "dan@d.com");
        // The other group holds the same Ann. Were the search not limited to its group, "ann"
        // would appear twice in the list, and the comparison would fail.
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

    // A stored order is taken only as what it is meant to be, an ordering over the
    // recipients' columns, and comes back in the statements' spelling. Anything else is
    // refused before the engine sees it: the group is read in the database's order, at
    // once whatever its values, and the reason is said.
    void orderClause_data()
    {
        QTest::addColumn<QVariant>("sortSql");
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QString>("refusal");
        const QString notColumns = QStringLiteral("it is not a list of the recipients' columns");
        QTest::newRow("null") << QVariant() << "" << "";
        QTest::newRow("empty") << QVariant("") << "" << "";
        QTest::newRow("blanks") << QVariant(" \t\r\n") << "" << "";
        QTest::newRow("one column") << QVariant("[G-LastName]") << " ORDER BY [G-LastName]" << "";
        QTest::newRow("directions and case")
            << QVariant("[g-lastname] desc, [G-FirstName] Asc")
            << " ORDER BY [G-LastName] DESC, [G-FirstName] ASC" << "";
        // The table's own name may stand before a column, bare or in brackets, and is dropped in
        // the result. Another table's name there is refused, as a later row shows.
        QTest::newRow("qualified") << QVariant("Emails.[G-City], [Emails].[ID] DESC")
                                   << " ORDER BY [G-City], [ID] DESC" << "";
        QTest::newRow("bare id") << QVariant(" ID DESC ") << " ORDER BY [ID] DESC" << "";
        QTest::newRow("group column") << QVariant("[G-ID],\n[ID]") << " ORDER BY [G-ID], [ID]"
                                      << "";
        QTest::newRow("collate binary") << QVariant(" [ID] COLLATE BINARY ")
                                        << " ORDER BY [ID] COLLATE BINARY" << "";
        // Collation names are taken in any letter case, bare or in brackets, and come back in
        // capitals without brackets.
        QTest::newRow("the engine's collations")
            << QVariant("[G-LastName] collate nocase desc, [G-Email] COLLATE [rtrim]")
            << " ORDER BY [G-LastName] COLLATE NOCASE DESC, [G-Email] COLLATE RTRIM" << "";
        QTest::newRow("the program's collation")
            << QVariant("[G-City] COLLATE Unicode_NoCase ASC")
            << " ORDER BY [G-City] COLLATE UNICODE_NOCASE ASC" << "";
        // A call costs what its arguments' lengths make it; none is an ordering.
        QTest::newRow("ltrim over two lines")
            << QVariant(GroupDatabaseFixture::costlyOrder()) << "" << notColumns;
        QTest::newRow("instr") << QVariant("instr([G-Address1], [G-Address2]) DESC, [ID]") << ""
                               << notColumns;
        QTest::newRow("lower") << QVariant("lower([G-LastName])") << "" << notColumns;
        QTest::newRow("expression") << QVariant("[ID] + 0") << "" << notColumns;
        QTest::newRow("comparison") << QVariant("[G-City] = 'it''s'") << "" << notColumns;
        QTest::newRow("glob") << QVariant(GroupDatabaseFixture::backtrackingOrder()) << ""
                              << notColumns;
        QTest::newRow("glob operator") << QVariant("[G-Email] GLOB '*a*b'") << "" << notColumns;
        QTest::newRow("like") << QVariant("[G-Email] LIKE '%a%' ESCAPE '!'") << "" << notColumns;
        QTest::newRow("subquery") << QVariant("(SELECT 1)") << "" << notColumns;
        QTest::newRow("aggregate") << QVariant("max([ID])") << "" << notColumns;
        QTest::newRow("statement after it") << QVariant("[ID]; DELETE FROM [Emails]") << ""
                                            << notColumns;
        QTest::newRow("limit") << QVariant("[ID] LIMIT 1") << "" << notColumns;
        QTest::newRow("comment") << QVariant("[ID] -- x") << "" << notColumns;
        // Without brackets SQL reads this as G minus LastName, an expression and not a column. The
        // bare ID above is accepted, as it holds no hyphen.
        QTest::newRow("bare hyphenated name") << QVariant("G-LastName") << "" << notColumns;
        QTest::newRow("quoted name") << QVariant("\"G-LastName\"") << "" << notColumns;
        QTest::newRow("empty item") << QVariant("[ID],") << "" << notColumns;
        QTest::newRow("two directions") << QVariant("[ID] ASC DESC") << "" << notColumns;
        QTest::newRow("collate without a name") << QVariant("[ID] COLLATE") << "" << notColumns;
        QTest::newRow("unclosed bracket") << QVariant("[G-LastName") << "" << notColumns;
        QTest::newRow("another table") << QVariant("Groups.[ID]") << "" << notColumns;
        // The form is right here and the name alone is unknown, so the reason names it in the
        // engine's manner. The unknown collation below is answered likewise.
        QTest::newRow("unknown column") << QVariant("[GroupName]") << ""
                                        << "no such column: GroupName";
        QTest::newRow("unknown collation") << QVariant("[ID] COLLATE NOSUCH") << ""
                                           << "no such collation sequence: NOSUCH";
        // A name of 5000 characters gets the general reason instead of "no such column", so the
        // message shown to the user does not repeat the whole name.
        QTest::newRow("a page for a name") << QVariant(u'[' + QString(5000, u'x') + u']') << ""
                                           << notColumns;
    }

    // Checks one stored order at three points: the clause made from it, the rows read with it, and
    // the message about a dropped order. Both the grid's read and the full read go through the
    // same refusal, so after each of them the message must be the same. With a refused order the
    // two recipients come by address, a before b, though b was added first.
    void orderClause()
    {
        QFETCH(QVariant, sortSql);
        QFETCH(QString, clause);
        QFETCH(QString, refusal);
        QTemporaryDir temp;
        Folders::setTempFolder(temp.path());
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        QCOMPARE(db.GroupOrderClause(sortSql), clause);

        // Two recipients whose address lines are 200,000 characters, stored so that the
        // database's order (by address) is not the order they were added in.
        const qint64 group = fx.addGroup(db, "Long", sortSql);
        for (const char *email : {"b@x.com", "a@x.com"}) {
            QStringList fields = record(email, "", "");
            fields[7] = QString(200000, u'a');
            fields[8] = QString(200000, u'a');
            QVERIFY(db.InsertRecipient(group, fields));
        }
        const GroupLookup lookup = db.FindGroupId("Long");
        const QStringList grid =
            GroupDatabaseFixture::walk(db.SelectGroupGridRows(lookup.id, lookup.sortSql));
        const QString said = db.DroppedOrderMessage("Long");
        const QStringList all =
            GroupDatabaseFixture::walk(db.SelectGroupRecipients(lookup.id, lookup.sortSql));
        QCOMPARE(db.DroppedOrderMessage("Long"), said);
        QCOMPARE(all.size(), 2);
        Folders::setTempFolder(QString());
        if (refusal.isEmpty()) {
            // An accepted or blank order leaves no message. What order the rows then have is left
            // to the tests further down.
            QCOMPARE(said, QString());
            return;
        }
        QCOMPARE(said, QStringLiteral("The stored order of the group \"Long\" cannot be used "
                                      "(%1). Its recipients are taken in the order of the "
                                      "database.")
                           .arg(refusal));
        QCOMPARE(grid, QStringList({"a@x.com", "b@x.com"}));
        QCOMPARE(all, grid);
    }

    // An order the engine itself refuses while reading (a column this file lacks)
    // lists the group in the database's order and says why, as a refused order does.
    void orderTheEngineRefusesListsTheGroup()
    {
        GroupDatabaseFixture fx;
        QVERIFY(QFile::remove(fx.fileName()));
        {
            // The recipients' table of a file with no [G-Add3].
            SqlCipherConnection file = SqlCipherConnection::open(
                fx.fileName(), GroupDatabase::password(), SqlCipherConnection::OpenMode::Create);
            QByteArray columns;
            // Every piece begins with a comma because the list is added after [G-ID] in the CREATE
            // TABLE statement. The names keep the collation that ignores case, as the sort and
            // lookup by address use it.
            for (const RecipientColumn &column : RecipientColumns) {
                if (QByteArray(column.name) != "G-Add3")
                    columns += ", [" + QByteArray(column.name) + "] TEXT COLLATE UNICODE_NOCASE";
            }
            QVERIFY(file.executeScript(
                "CREATE TABLE [Groups] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [GroupName] TEXT "
                "COLLATE UNICODE_NOCASE, [SortSQL] TEXT); CREATE TABLE [Emails] ([ID] INTEGER "
                "PRIMARY KEY AUTOINCREMENT, [G-ID] INTEGER" + columns + "); CREATE INDEX "
                "[EmailsGroupEmail] ON [Emails] ([G-ID], [G-Email]);"));
            QVERIFY(file.execute("INSERT INTO [Groups] ([GroupName], [SortSQL]) VALUES "
                                 "('Old', '[G-Add3] DESC')"));
            // The addresses go in as c, a, b, so a list in the order a, b, c can come only from
            // reading by address and not by id. They carry group id 1, the first id the new table
            // of groups hands out.
            for (const char *email : {"c@x.com", "a@x.com", "b@x.com"})
                QVERIFY(file.execute("INSERT INTO [Emails] ([G-ID], [G-Email]) VALUES (1, ?)",
                                     {QString::fromLatin1(email)}));
        }
        GroupDatabase db = OpenGroupDatabase();
        const GroupLookup lookup = db.FindGroupId("Old");
        RecordSet rows = db.SelectGroupGridRows(lookup.id, lookup.sortSql);
        // The message is asked for before the rows are walked: the refusal and the change to the
        // database's order have already happened when the select returns.
        QCOMPARE(db.DroppedOrderMessage("Old"),
                 QStringLiteral("The stored order of the group \"Old\" cannot be used (no such "
                                "column: G-Add3). Its recipients are taken in the order of the "
                                "database."));
        QCOMPARE(GroupDatabaseFixture::walk(std::move(rows)),
                 QStringList({"a@x.com", "b@x.com", "c@x.com"}));
    }

    // A stored ordering that names a collation orders the grid and the recipients by
    // it.
    void storedOrderingBeyondColumnLists_data()
    {
        QTest::addColumn<QVariant>("sortSql");
        QTest::addColumn<QStringList>("order");
        // Last names: a "beta", b "Alpha", c "Zeta"; the column ignores letter case.
        QTest::newRow("column's own comparison") << QVariant("[G-LastName]")
                                                 << QStringList{"b@x.com", "a@x.com", "c@x.com"};
        // Binary comparison goes by byte value, where capitals come before small letters: "Alpha",
        // "Zeta", "beta". The column's own comparison gives "Alpha", "beta", "Zeta".
        QTest::newRow("collate binary") << QVariant("[G-LastName] COLLATE BINARY")
                                        << QStringList{"b@x.com", "c@x.com", "a@x.com"};
        QTest::newRow("collate binary desc") << QVariant("[G-LastName] COLLATE BINARY DESC")
                                             << QStringList{"a@x.com", "c@x.com", "b@x.com"};
        QTest::newRow("collate nocase desc") << QVariant("[G-LastName] COLLATE NOCASE DESC")
                                             << QStringList{"c@x.com", "a@x.com", "b@x.com"};
    }

    // An honest order on a large group is used, whatever time its sort takes: the
    // grid's rows and the recipients (the export's and the run's) come in it.
    void largeGroupComesInItsStoredOrder()
    {
        constexpr int Rows = 300000;
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const QString order = QStringLiteral("[G-LastName], [G-FirstName]");
        const qint64 group = fx.addGroup(db, "Large", order);
        // A fixed seed gives the same sequence of numbers in each run, so a failure can be
        // repeated. Which of the two names in a record is drawn first is up to the compiler, as
        // C++ leaves the order of arguments open; the test does not depend on it.
        std::mt19937 draw(47);
        QVERIFY(db.BeginTransaction());
        for (int i = 0; i < Rows; ++i)
            db.InsertRecipient(group, record(QStringLiteral("r%1@large.test").arg(i),
                                             madeUpName(draw), madeUpName(draw)));
        QVERIFY(db.CommitTransaction());
        const GroupLookup lookup = db.FindGroupId("Large");
        // Returns the number of rows walked when they are in order, and otherwise minus the index
        // of the first row that comes too early. With rows 0 to 9 in order and row 10 smaller than
        // row 9 it gives -10. A failed read gives a negative count or 0, so comparing the result
        // with Rows catches a short, broken or disordered walk at once.
        const auto inOrder = [](RecordSet rows) {
            const int first = rows.ColumnIndex(QStringLiteral("G-FirstName"));
            const int last = rows.ColumnIndex(QStringLiteral("G-LastName"));
            int walked = 0;
            QByteArray lastBefore, firstBefore;
            for (; !rows.Eof(); rows.MoveNext(), ++walked) {
                const QByteArrayView lastName = rows.TextBytes(last);
                const QByteArrayView firstName = rows.TextBytes(first);
                const int byLast = UnicodeNoCase::compare(lastBefore, lastName);
                // Two rows are in order when the last name before is smaller, or when it is equal
                // and the first name before is not greater. Equal means equal without regard to
                // case, so "ANN" may follow "Ann". The first row has nothing before it and is let
                // through.
                if (walked > 0 && (byLast > 0 || (byLast == 0
                                   && UnicodeNoCase::compare(firstBefore, firstName) > 0)))
                    return -walked;
                // A view owns no bytes, so the texts are copied before the walk moves on; the next
                // round compares against these copies.
                lastBefore = lastName.toByteArray();
                firstBefore = firstName.toByteArray();
            }
            return rows.failed() ? -walked : walked;
        };
        QCOMPARE(inOrder(db.SelectGroupGridRows(lookup.id, lookup.sortSql)), Rows);
        QCOMPARE(db.DroppedOrderMessage("Large"), QString());
        QCOMPARE(inOrder(db.SelectGroupRecipients(lookup.id, lookup.sortSql)), Rows);
        QCOMPARE(db.DroppedOrderMessage("Large"), QString());
    }

    // Each stored order must give the same sequence twice, in the grid's rows and in the full
    // recipients, since the two are separate reads. The temporary folder is set to one of the
    // test's own, and cleared at the end because the setting outlives this function.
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
        // Found under "sorted" though stored as "Sorted"; the stored order must come back
        // unchanged, even one that will be refused.
        const GroupLookup lookup = db.FindGroupId("sorted");
        QCOMPARE(lookup.sortSql, sortSql);
        const QStringList grid = GroupDatabaseFixture::walk(
            db.SelectGroupGridRows(lookup.id, lookup.sortSql));
        const QStringList all = GroupDatabaseFixture::walk(
            db.SelectGroupRecipients(lookup.id, lookup.sortSql));
        QCOMPARE(all, grid);
        if (order.isEmpty()) {
            // Three rows in both reads show that the table named in the refused text is still
            // there, so the part after the semicolon was never run.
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
        QTest::newRow("last name") << QVariant("[G-LastName]");
        QTest::newRow("last name desc") << QVariant("[G-LastName] DESC");
        QTest::newRow("mixed directions and id")
            << QVariant("[G-City] DESC, [G-LastName], [ID] DESC");
        QTest::newRow("address as a later term") << QVariant("[G-FirstName] ASC, [G-Email] DESC");
        QTest::newRow("id desc") << QVariant("ID DESC");
        QTest::newRow("address") << QVariant("[G-Email]");
        QTest::newRow("address desc") << QVariant("[G-Email] DESC");
    }

    // Compares the program's sorted reads with the engine's own over a group full of ties. The
    // whole text of each row is compared, so two rows with equal sort values in exchanged places
    // fail as well. The grid's rows are compared by address, which is enough because no address
    // occurs twice.
    void sortedGroupComesInTheEnginesOrder()
    {
        QFETCH(QVariant, sortSql);
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = addTiedGroup(fx, db, sortSql);
        const QStringList expected = enginesOrder(db, group, sortSql);
        // Without this check two empty lists would count as equal, for instance if both statements
        // failed.
        QCOMPARE(expected.size(), 400);
        QCOMPARE(rowTexts(db.SelectGroupRecipients(group, sortSql)), expected);
        QStringList addresses;
        for (const QString &row : expected)
            addresses << row.section(u'|', 0, 0);
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupGridRows(group, sortSql)), addresses);
    }

    void twoSortedWalksOnOneConnection()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        // The engine's temporary store, where it sorts, is memory: its files would hold
        // recipients in the clear.
        QCOMPARE(GroupDatabaseFixture::walk(db.connection().query("PRAGMA temp_store"),
                                            "temp_store"),
                 QStringList{"2"});
        const qint64 group = fx.addGroup(db, "G", QStringLiteral("[G-LastName]"));
        for (int i = 0; i < 50; ++i)
            db.InsertRecipient(group, record(QStringLiteral("private%1@x.com").arg(i), "",
                                             QStringLiteral("Hidden%1").arg(i % 9)));
        // This walk is left standing on its first row while the second one runs from start to end.
        // The numbers i % 9 run from 0 to 8, so "Hidden0" comes first here, and last in the
        // descending walk.
        RecordSet rows = db.SelectGroupRecipients(group, QStringLiteral("[G-LastName]"));
        QCOMPARE(rows.Fields("G-LastName").toString(), QString("Hidden0"));
        // A second sorted walk on the same connection meanwhile is still in order.
        const QStringList grid =
            GroupDatabaseFixture::walk(db.SelectGroupGridRows(group, "[G-LastName] DESC"), "G-LastName");
        QCOMPARE(grid.size(), 50);
        QCOMPARE(grid.first(), QString("Hidden8"));
        QCOMPARE(grid.last(), QString("Hidden0"));
        // Counting from the first row again shows that the walk begun earlier still gives all 50
        // rows after the other has finished.
        int walked = 0;
        for (; !rows.Eof(); rows.MoveNext())
            ++walked;
        QCOMPARE(walked, 50);
    }

    void sortsWhenNoTemporaryFileCanBeMade()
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

    // Makes the disk run full in the middle of a sort: 3000 names of 600 characters are 1.8
    // million bytes, against the 1 MB it holds. The rows must still come complete and in order.
    // The test is skipped where the small disk cannot be mounted.
    void sortsWhenTheTemporaryDiskIsFull()
    {
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        Folders::setTempFolder(disk.path());
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const QVariant sortSql("[G-LastName] DESC");
        const qint64 group = fx.addGroup(db, "Long names", sortSql);
        // Sort values well beyond the 1 MB the temporary disk holds.
        db.BeginTransaction();
        for (int i = 0; i < 3000; ++i)
            db.InsertRecipient(group, record(QStringLiteral("n%1@x.com").arg(i), "",
                                             QString(600, QChar(u'a' + i % 26))));
        db.CommitTransaction();
        const QStringList sorted = rowTexts(db.SelectGroupRecipients(group, sortSql));
        QCOMPARE(sorted.size(), 3000);
        QCOMPARE(sorted, enginesOrder(db, group, sortSql));
        // A file left in the folder and a file unlinked but still open would both keep the disk
        // full, so both are looked for.
        QVERIFY(openRemovedFiles(disk.path()).isEmpty());
        QVERIFY(QDir(disk.path()).isEmpty());
        Folders::setTempFolder(QString());
    }

    // The same address stands in both groups, so a deletion that went by address instead of by
    // group would take the second group's row along. Besides the kept row, the kept group must
    // still be found under its old id.
    void deleteGroupRemovesExactlyItsOwnRows()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 gone = fx.addGroup(db, "Gone");
        const qint64 kept = fx.addGroup(db, "Kept");
        db.InsertRecipient(gone, record("same@x.com", "", ""));
        db.InsertRecipientAddress(gone, "only@x.com");
        db.InsertRecipient(kept, record("same@x.com", "", ""));
        QVERIFY(db.DeleteGroup(gone));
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
        QVERIFY(!db.DeleteGroup(group));
        QCOMPARE(db.FindGroupId("Stays").id, group);
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupAddresses(group)).size(), 1);
        QVERIFY(!db.connection().inTransaction());
    }

    // Names equal in any letter case are one name. The database holds no unique name
    // (a user's file may already hold such names, stored by an older version), so the
    // check is the storing statement's own; and a group found, renamed or deleted is
    // the one of the exact name.
    void groupNamesInOtherLetters_data()
    {
        QTest::addColumn<QString>("action");   // "new NAME" or "rename GROUP NAME"
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("names"); // the table's names afterwards, by id
        const QStringList before{"Beta", "BETA", "Gamma"};
        QTest::newRow("new, other letters") << "new bEtA" << false << before;
        QTest::newRow("new, same letters") << "new Gamma" << false << before;
        QTest::newRow("new name") << "new Delta" << true << before + QStringList{"Delta"};
        QTest::newRow("rename to another's name") << "rename Gamma beta" << false << before;
        // A group's own name in other letters counts as taken as well, so a rename cannot change
        // the case alone.
        QTest::newRow("rename to its own in other letters") << "rename Gamma GAMMA" << false
                                                            << before;
        QTest::newRow("rename the exact one") << "rename BETA Delta" << true
                                              << QStringList{"Beta", "Delta", "Gamma"};
    }

    void groupNamesInOtherLetters()
    {
        QFETCH(QString, action);
        QFETCH(bool, stored);
        QFETCH(QStringList, names);
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        // Names that differ only in case cannot be stored by InsertGroup, as the rows of the table
        // show, so they are added by the unchecked way.
        for (const char *name : {"Beta", "BETA", "Gamma"})
            QVERIFY(fx.addGroupUnchecked(db, QString::fromLatin1(name)) != 0);
        const QStringList words = action.split(u' ');
        // Starts as true so that a successful call has to clear it; a flag left untouched would
        // fail the comparison below in the cases that store a name.
        bool taken = true;
        if (words[0] == "new") {
            QCOMPARE(db.InsertGroup(words[1], &taken), stored);
        } else {
            // The group to rename is looked up by its exact spelling. "BETA" must give the second
            // row's id, so that the names afterwards are Beta, Delta, Gamma and not Delta, BETA,
            // Gamma.
            const qint64 id = db.FindGroupId(words[1]).id;
            QCOMPARE(db.RenameGroup(id, words[2], &taken), stored);
        }
        QCOMPARE(taken, !stored);
        QCOMPARE(GroupDatabaseFixture::walk(
                     db.connection().query("SELECT [GroupName] FROM [Groups] ORDER BY [ID]"),
                     "GroupName"),
                 names);
    }

    // With "Beta" and "BETA" side by side, a lookup prefers the exact spelling and falls back to
    // the lowest id. The recipients belong to "Beta" alone, so deleting "BETA" must leave both of
    // them and the other name in place.
    void groupOfTheExactNameIsFoundAndDeleted()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 beta = fx.addGroupUnchecked(db, "Beta");
        const qint64 upper = fx.addGroupUnchecked(db, "BETA");
        QCOMPARE(db.FindGroupId("Beta").id, beta);
        QCOMPARE(db.FindGroupId("BETA").id, upper);
        // A name listed in neither spelling finds the first of them.
        QCOMPARE(db.FindGroupId("beta").id, beta);
        db.InsertRecipientAddress(beta, "a@x.com");
        db.InsertRecipientAddress(beta, "b@x.com");
        QVERIFY(db.SelectGroupAddresses(upper).Eof());
        QVERIFY(db.DeleteGroup(upper));
        QCOMPARE(db.GroupNames(), QStringList{"Beta"});
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupAddresses(beta)).size(), 2);
    }

    // A rename changes the name and nothing else. The recipients hang on the group's id, so had
    // the id changed they would be lost to the group, and the stored order must still be there for
    // the next read.
    void renameKeepsIdRecipientsAndOrdering()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 group = fx.addGroup(db, "Old", "[G-Email] DESC");
        db.InsertRecipientAddress(group, "a@x.com");
        QVERIFY(db.RenameGroup(group, "New Name"));
        const GroupLookup lookup = db.FindGroupId("new name");
        QCOMPARE(lookup.id, group);
        QCOMPARE(lookup.sortSql.toString(), QString("[G-Email] DESC"));
        QCOMPARE(db.FindGroupId("Old").id, 0);
        QCOMPARE(GroupDatabaseFixture::walk(db.SelectGroupAddresses(group)).size(), 1);
    }

    // Takes ids and counts beyond what a signed 16-bit number holds. The engine gives a new group
    // the highest id plus one, so after 70000 comes 70001.
    void idsAndCountsPast32767()
    {
        GroupDatabaseFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        QVERIFY(db.connection().execute(
            "INSERT INTO [Groups] ([ID], [GroupName]) VALUES (70000, 'Big Old')"));
        const qint64 group = fx.addGroup(db, "Big");
        QCOMPARE(group, qint64(70001));
        {
            // The batch commits after 1000 rows, so 32,770 inserts make 32 full batches and 770
            // rows left over. Those are committed when the batch goes out of scope, hence the
            // inner block: the check after it needs the transaction to be finished.
            TransactionBatch batch(db.connection(), 1000);
            for (int i = 0; i < 32770; ++i) {
                db.InsertRecipientAddress(group, QString("r%1@x.com").arg(i));
                batch.counted();
            }
        }
        QVERIFY(!db.connection().inTransaction());
        RecordSet last = db.FindRecipientByEmail(group, "r32769@x.com");
        // Row ids start at 1 in the fresh table, so the last address, numbered 32769 from 0, has
        // the id 32770. This id is used below to delete the row.
        QCOMPARE(last.IdField(), qint64(32770));
        last.Close();
        QCOMPARE(CountGroupAddresses("big"), qint64(32770));
        QVERIFY(db.DeleteRecipient(32770));
        QCOMPARE(CountGroupAddresses("Big"), qint64(32769));
    }

    // Counts are taken after an insert and after a delete on another connection's data, so a count
    // remembered from before would show as wrong. An empty name and an unknown group both count as
    // 0. The count made beside a read has to agree in all of these cases.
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
        // An unusable database is still an object that can be called: reads are at their end at
        // once, lookups give id 0 and writes return false. Callers can therefore walk a result
        // without first asking whether the file was opened.
        GroupDatabase db = OpenGroupDatabase();
        QVERIFY(!db.isOpen());
        QCOMPARE(db.FindGroupId("G").id, 0);
        QVERIFY(db.ListGroupNames().Eof());
        QVERIFY(db.SelectGroupRecipients(1, "[ID]").Eof());
        QVERIFY(db.SearchRecipients(1, 0, SearchComparison::Contains, "%").Eof());
        QVERIFY(!db.InsertGroup("H"));
        QVERIFY(!db.DeleteGroup(1));
        QCOMPARE(CountGroupAddresses("G"), qint64(0));
        // The count beside a read sizes its bar: a count that could not be made is no
        // group of none.
        QCOMPARE(countBeside("G"), qint64(-1));
        // Opening must not create the file that is missing, or a lost database would turn into an
        // empty one without a word.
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
        // Exclusive locking mode keeps the file locked even after the COMMIT, so the holder also
        // has to close. In WAL mode a plain exclusive transaction would still let other
        // connections read.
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
        // The thread is joined before the first check that can leave the function, because
        // destroying a std::thread that is still joinable ends the program.
        release.join();
        QVERIFY2(db.isOpen(), qPrintable(db.openFailure()));
        // The holder lets go after 300 ms; the limit is 250 because the clock is started a little
        // later than the thread.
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
            // The string_view compares characters; comparing the two pointers would leave it to
            // the compiler whether equal literals share an address.
            if (name == std::string_view("One"))
                QVERIFY2(took >= 4000, qPrintable(QString::number(took)));
            else
                QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        }
        // Marks the start of a new operation. Without it the next insert would fail at once like
        // "Two" and "Three", although the holder lets go after 300 ms.
        db.connection().renewBusyWait();
        std::thread release([&holder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder.connection().rollbackTransaction();
        });
        // This insert has to wait and then succeed. A success in less than 250 ms would mean that
        // the lock had not held it up at all.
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
            // A copied file takes over the permissions of its source, which may be read-only, so
            // the owner is given the right to write.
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
            // The system's own wording is asked for here instead of being written out, so the test
            // does not depend on the text used for an error number.
            expected = qt_error_string(ENOENT);
        } else if (how == "password") {
            fx.settings.SaveSetting("Database", "Password", "wrong password!");
            expected = QStringLiteral("file is encrypted or is not a database");
        } else if (how == "read-only") {
            readOnly = std::make_unique<ReadOnlyFolder>(fx.dir.path());
            if (!readOnly->ok())
                QSKIP("no way to make a folder read-only here");
            // Permission bits do not stop root, so for root the folder has to be read-only at the
            // level of the file system, which gives EROFS. An ordinary user gets EACCES.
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
        // With no closing sentence given, the message is the reason and the path alone; the
        // count's failure must be exactly this text.
        QCOMPARE(counted.failure, db.OpenFailureMessage(QString()));
        if (how == "full")
            disk.empty();
    }

    // The table is dropped under an open database, so the statements fail although the connection
    // is good. Reads then look like empty results, with 0 as the id of no row, and the insert
    // returns false. The table of groups is untouched, and lookups there go on working.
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
        // The plan names the index the engine would use, and without it each lookup would read all
        // rows. An index serves such a comparison only if its collation is the column's, so a
        // change to either side can make this test fail.
        const QStringList plan = GroupDatabaseFixture::walk(
            db.connection().query("EXPLAIN QUERY PLAN SELECT * FROM [Emails] "
                                  "WHERE [G-ID] = ? AND [G-Email] = ?",
                                  {qint64(1), QString("a@x.com")}),
            "detail");
        QVERIFY2(plan.join(' ').contains("EmailsGroupEmail"), qPrintable(plan.join(' ')));
    }

    // The database object goes out of scope before the result is walked. The record set must
    // therefore keep alive whatever it reads from, and the caller need not hold the database for
    // it.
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
        // For each of the two outer rows the same statement is run again and walked to its end,
        // which makes 2 × 2 = 4. If both walks shared one prepared statement, the inner one would
        // leave the outer at its end, and the sum would stop at 2.
        while (!outer.Eof()) {
            pairs += int(GroupDatabaseFixture::walk(db.SelectGroupAddresses(group)).size());
            outer.MoveNext();
        }
        QCOMPARE(pairs, 4);
    }
};

QTEST_GUILESS_MAIN(GroupDatabaseTest)
#include "tst_groupdatabase.moc"
