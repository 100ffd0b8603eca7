/*
 * Tests the import without its window, from the bytes of a file to the stored rows, the report's
 * lines and the counts. Most tests write a file through ImportFixture, build a request with
 * fieldsRequest() or addressesRequest(), and call run() on an ImportRun; those about messages go
 * through RecipientImport, which adds the questions and the summary. Python's csv module serves as
 * an independent reader where quoting matters. Failures are staged with SQL triggers, a lock held
 * by a second connection, full disks, read-only folders and files cut short during the run.
 * Folders and the locale are process-wide, so a test that changes them puts them back before its
 * comparisons, which return at the first failure.
 */
#include "ImportFixture.h"

#include "recipients/RecipientColumns.h"
#include "recipients/RecipientEditor.h"
#include "support/FullDisk.h"
#include "support/ReadOnlyFolder.h"
#include "transfer/ImportFields.h"
#include "transfer/ImportRun.h"
#include "transfer/RecipientImport.h"

#include "ExportFiles.h"
#include "transfer/ExportRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

using Fields = QList<int>;  // per record column from the first, the field number

// Builds a request for the import by fields. The position in the list is the record column and the
// value the field number, counted from 1, with 0 for "Ignore": {1, 0, 2} takes the address from
// field 1 and the first name, column 2, from field 2. Columns past the end of the list keep the
// request's default.
ImportRequest fieldsRequest(const QString &file, const Fields &fields, QChar delimiter = u',',
                       bool quoted = false)
{
    ImportRequest request;
    request.fileName = file;
    request.groupName = QStringLiteral("Friends");
    request.mode = ImportMode::SelectFields;
    request.delimiter = delimiter;
    request.quoted = quoted;
    // The list may be shorter than the array of field numbers but must not be longer, as the index
    // is not checked.
    for (int k = 0; k < fields.size(); ++k)
        request.fieldNumbers[size_t(k)] = fields.at(k);
    return request;
}

// Writes the byte-order mark FF FE and then each UTF-16 unit with its low byte first: "A" becomes
// 41 00. A character beyond U+FFFF is two units in the string and so takes four bytes.
QByteArray utf16le(QStringView text)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// The records of a delimited file as Python's csv reads them (`options` for its reader);
// none when Python could not read it.
QList<QStringList> pythonCsvRecords(const QString &file,
                                    const QString &encoding = QStringLiteral("utf-8"),
                                    const QString &options = QString())
{
    QProcess python;
    // The file name and the encoding go in as arguments and need no quoting, but the options are
    // pasted after "f" and so must begin with a comma. newline='' leaves the line breaks to the
    // csv reader, which has to see them inside quoted fields. The raised field limit is for the
    // test with a note of several megabytes; Python's default would refuse it.
    python.start(QStringLiteral(POSTRIDER_PYTHON),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "csv.field_size_limit(1 << 30)\n"
                                 "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                                 "    json.dump(list(csv.reader(f%1)), sys.stdout)\n")
                      .arg(options),
                  file, encoding});
    QList<QStringList> records;
    // A failed or slow Python gives an empty list. Callers compare with a result that has records,
    // so this shows as a failure and does not pass unseen.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return records;
    // The script prints one JSON array per record, each an array of strings.
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        records << row.toVariant().toStringList();
    return records;
}

// Leaves the mode at the request's default, in which the file is searched for addresses and needs
// neither delimiter nor field numbers.
ImportRequest addressesRequest(const QString &file)
{
    ImportRequest request;
    request.fileName = file;
    request.groupName = QStringLiteral("Friends");
    return request;
}

} // namespace

// Each test works on the database of its own fixture. The data slots name the expected rows in
// stored order and the report's lines in file order.
class ImportRunTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected records are the report's lines, one per record of the file, so they also list
    // what was not stored.
    void byFields_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QStringList>("firstNames");
        QTest::addColumn<QStringList>("records");
        const Fields emailName{1, 0, 2};
        QTest::newRow("duplicates in the file and by letter case")
            << QByteArray("a@x.com,Ann\r\nb@y.com,Bob\r\nA@X.COM,Anne\r\na@x.com,Ann")
            << emailName << false << QStringList{"a@x.com", "b@y.com"}
            << QStringList{"Ann", "Bob"}
            << QStringList{"Email Added : a@x.com", "Email Added : b@y.com",
                           "Email Duplicated : A@X.COM", "Email Duplicated : a@x.com"};
        // A header line gets no special treatment: "Email" is not an address, so the line is
        // ignored like any other without one.
        QTest::newRow("header line ignored")
            << QByteArray("Email,First Name\r\nj@x.com,John\r\n") << emailName << false
            << QStringList{"j@x.com"} << QStringList{"John"}
            << QStringList{"Email Ignored : Email", "Email Added : j@x.com"};
        // An empty line counts as a record and is reported with an empty name, and so does one of
        // blanks, which are trimmed away. The last line has no second field, so its first name is
        // an empty text.
        QTest::newRow("blank lines and blanks only")
            << QByteArray("\r\n   \r\nj@x.com") << emailName << false
            << QStringList{"j@x.com"} << QStringList{""}
            << QStringList{"Email Ignored : ", "Email Ignored : ", "Email Added : j@x.com"};
        // A line that ends before a mapped field is still imported; the missing value becomes an
        // empty text.
        QTest::newRow("short lines leave columns empty")
            << QByteArray("a@x.com,Ann\r\nb@y.com\r\nc@z.com,Cy") << emailName << false
            << QStringList{"a@x.com", "b@y.com", "c@z.com"} << QStringList{"Ann", "", "Cy"}
            << QStringList{"Email Added : a@x.com", "Email Added : b@y.com",
                           "Email Added : c@z.com"};
        // A field may feed several columns: columns 1 and 2 both take field 1, while the address
        // comes from field 2.
        QTest::newRow("two columns on one field")
            << QByteArray("Ann,a@x.com") << Fields{2, 1, 1} << false
            << QStringList{"a@x.com"} << QStringList{"Ann"}
            << QStringList{"Email Added : a@x.com"};
        QTest::newRow("apostrophes and plus as written")
            << QByteArray("o'neil@x.com,O'Neil\r\njohn+news@x.museum,John") << emailName << false
            << QStringList{"o'neil@x.com", "john+news@x.museum"} << QStringList{"O'Neil", "John"}
            << QStringList{"Email Added : o'neil@x.com", "Email Added : john+news@x.museum"};
        // A field may hold a name around one address, which is then cut out. Two addresses in one
        // field are refused rather than one being picked. The quotation option is off, so the
        // marks in the last line are part of the value.
        QTest::newRow("name and address: the address alone")
            << QByteArray("John <j@x.com>,John\r\nj@x.com j2@x.com,Two\r\nk@y.org (K),K\r\n"
                          "\"K L\" l@y.org,L")
            << emailName << false << QStringList{"j@x.com", "k@y.org", "l@y.org"}
            << QStringList{"John", "K", "L"}
            << QStringList{"Email Added : j@x.com", "Email Ignored : j@x.com j2@x.com",
                           "Email Added : k@y.org", "Email Added : l@y.org"};
        // Stored as written, or refused and named: never a piece cut out of the text.
        QTest::newRow("whole addresses only")
            << QByteArray("per%cent@x.com,P\r\nemail=k@y.org,K\r\njohn;smith@example.com,J\r\n"
                          "mary jones@example.com,M\r\nbr[a]ck@x.com,B\r\nmailto:m@x.com,T")
            << emailName << false << QStringList{"per%cent@x.com", "email=k@y.org"}
            << QStringList{"P", "K"}
            << QStringList{"Email Added : per%cent@x.com", "Email Added : email=k@y.org",
                           "Email Ignored : john;smith@example.com",
                           "Email Ignored : mary jones@example.com",
                           "Email Ignored : br[a]ck@x.com", "Email Ignored : mailto:m@x.com"};
        // The LF at the very end closes the third record and does not open an empty fourth one.
        QTest::newRow("LF line ends") << QByteArray("a@x.com,A\nb@x.com,B\nc@x.com,C\n")
                                      << emailName << false
                                      << QStringList{"a@x.com", "b@x.com", "c@x.com"}
                                      << QStringList{"A", "B", "C"}
                                      << QStringList{"Email Added : a@x.com",
                                                     "Email Added : b@x.com",
                                                     "Email Added : c@x.com"};
        // A CR alone ends a line too, with no LF in the whole file.
        QTest::newRow("CR line ends") << QByteArray("a@x.com,A\rb@x.com,B\rc@x.com,C")
                                      << emailName << false
                                      << QStringList{"a@x.com", "b@x.com", "c@x.com"}
                                      << QStringList{"A", "B", "C"}
                                      << QStringList{"Email Added : a@x.com",
                                                     "Email Added : b@x.com",
                                                     "Email Added : c@x.com"};
        // The mark is taken off before the first field is read; otherwise it would stick to the
        // first address. The bytes C3 B6 are the two-byte UTF-8 form of ö.
        QTest::newRow("byte-order mark and UTF-8")
            << QByteArray("\xEF\xBB\xBF" "j@x.com,J\xC3\xB6rg") << emailName << false
            << QStringList{"j@x.com"} << QStringList{"Jörg"}
            << QStringList{"Email Added : j@x.com"};
        // F6 followed by "r" is not valid UTF-8, so the text is read as Windows-1252, where F6 is
        // ö, 80 is the euro sign and E9 is é.
        QTest::newRow("Windows-1252")
            << QByteArray("j@x.com,J\xF6rg \x80\r\nk@x.com,Ren\xE9") << emailName << false
            << QStringList{"j@x.com", "k@x.com"} << QStringList{"Jörg \u20AC", "René"}
            << QStringList{"Email Added : j@x.com", "Email Added : k@x.com"};
        // Blanks and delimiters inside quotation marks belong to the value, so " Ann " keeps its
        // blanks. Apostrophes do not quote a field; those around the last address are left off
        // when the address is read.
        QTest::newRow("quoted fields")
            << QByteArray("\"a@x.com\",\" Ann \"\r\n\"b@x.com\",\"Smith, Bob\"\r\n'c@x.com',x")
            << emailName << true << QStringList{"a@x.com", "b@x.com", "c@x.com"}
            << QStringList{" Ann ", "Smith, Bob", "x"}
            << QStringList{"Email Added : a@x.com", "Email Added : b@x.com",
                           "Email Added : c@x.com"};
    }

    void byFields()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Fields, fields);
        QFETCH(bool, quoted);
        QFETCH(QStringList, emails);
        QFETCH(QStringList, firstNames);
        QFETCH(QStringList, records);
        ImportFixture fx;
        ImportRun run(fieldsRequest(fx.file(bytes), fields, u',', quoted));
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        QCOMPARE(fx.column(), emails);
        QCOMPARE(fx.column(QStringLiteral("G-FirstName")), firstNames);
        QCOMPARE(ImportFixture::reportRecords(), records);
        QCOMPARE(run.counts().added, emails.size());
        // Each record ends in one of the three counts, so their sum must equal the number of
        // report lines; a record dropped in silence would break it.
        QCOMPARE(run.counts().added + run.counts().duplicates + run.counts().ignored,
                 records.size());
        // Columns whose list shows "Ignore" are written as empty texts, not left Null.
        QCOMPARE(fx.column(QStringLiteral("G-Add3")), QStringList(emails.size(), QString()));
    }

    // What the recipient editor stores for "Name <address>" is the address the import
    // stores for it: a later import of the same mailbox in other letters is a duplicate.
    void editorsAddressIsTheImportsDuplicate_data()
    {
        QTest::addColumn<bool>("fields");
        QTest::newRow("only email address") << false;
        QTest::newRow("select fields") << true;
    }

    void editorsAddressIsTheImportsDuplicate()
    {
        QFETCH(bool, fields);
        ImportFixture fx;
        // The editor takes a full row, one text per column, whether filled or not.
        QStringList typed(RecipientColumnCount, QString());
        typed[0] = QStringLiteral("John Doe <john@example.com>");
        RecipientEditor editor(RecipientEditor::Mode::Add, QStringLiteral("Friends"));
        // The editor has to store its recipient first, as the import is then checked against that
        // row.
        QCOMPARE(editor.accept(typed), RecipientEditor::Outcome::Done);
        QCOMPARE(fx.column(), QStringList("john@example.com"));

        // By fields, the name in quotation marks holds a comma. With the quotation option on, that
        // comma must not split the field, and the text after the closing mark still belongs to it.
        const QByteArray bytes = fields ? "\"Doe, John\" <JOHN@EXAMPLE.COM>,Johnny\r\n"
                                        : "JOHN@EXAMPLE.COM\r\n";
        ImportRun run(fields ? fieldsRequest(fx.file(bytes), {1, 0, 2}, u',', true)
                             : addressesRequest(fx.file(bytes)));
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        QCOMPARE(run.counts().added, 0);
        QCOMPARE(run.counts().duplicates, 1);
        // The stored address keeps the letters the editor wrote; a duplicate does not overwrite
        // it.
        QCOMPARE(fx.column(), QStringList("john@example.com"));
    }

    // Trimming takes blanks off both ends of a field but not tabs: " \tSmith \t " loses its outer
    // blanks and keeps the tabs and the blank between them.
    void tabsSurviveTheBlankTrim()
    {
        ImportFixture fx;
        ImportRun run(fieldsRequest(fx.file("a@x.com , \tSmith \t "), {1, 0, 0, 2}));
        run.run();
        QCOMPARE(fx.column(QStringLiteral("G-LastName")), QStringList{"\tSmith \t"});
    }

    // Rows for byAddresses(), further down. Here a record is an address found in the text, so a
    // line may give several or none.
    void byAddresses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("inside other text")
            << QByteArray("Contact: <a@x.com>, mailto:b@y.org; \"c@z.net\"\r\nemail=A@X.COM")
            << QStringList{"a@x.com", "b@y.org", "c@z.net"}
            << QStringList{"Email Added : a@x.com", "Email Added : b@y.org",
                           "Email Added : c@z.net", "Email Duplicated : A@X.COM"};
        QTest::newRow("as written")
            << QByteArray("john+news@x.com o'neil@x.com a@x.museum per%cent@x.com")
            << QStringList{"john+news@x.com", "o'neil@x.com", "a@x.museum", "per%cent@x.com"}
            << QStringList{"Email Added : john+news@x.com", "Email Added : o'neil@x.com",
                           "Email Added : a@x.museum", "Email Added : per%cent@x.com"};
        QTest::newRow("LF file") << QByteArray("a@x.com\nb@x.com\n")
                                 << QStringList{"a@x.com", "b@x.com"}
                                 << QStringList{"Email Added : a@x.com",
                                                "Email Added : b@x.com"};
        // A lone "@" is no address and is not reported as ignored either; the report has no record
        // lines at all.
        QTest::newRow("no address") << QByteArray("nothing @ here") << QStringList{}
                                    << QStringList{};
        // One line mixes both encodings: C3 B6 is ö in UTF-8, while the single byte FC is ü in
        // Windows-1252. The angle quotation marks around the last address are not letters and are
        // left off.
        QTest::newRow("addresses beyond ASCII are stored whole")
            << QByteArray("bj\xC3\xB6rn@example.de j\xC3\xB6rn@example.de m\xFCller@x.de "
                          "\xC2\xAB" "ann@x.com\xC2\xBB")
            << QStringList{"björn@example.de", "jörn@example.de", "müller@x.de", "ann@x.com"}
            << QStringList{"Email Added : björn@example.de", "Email Added : jörn@example.de",
                           "Email Added : müller@x.de", "Email Added : ann@x.com"};
        // In UTF-16 each character of an address takes two bytes, so a search over the raw bytes
        // would not find one.
        QTest::newRow("UTF-16LE") << utf16le(u"Ann <ann@x.com>\r\nBob\tbob@y.org\r\n")
                                  << QStringList{"ann@x.com", "bob@y.org"}
                                  << QStringList{"Email Added : ann@x.com",
                                                 "Email Added : bob@y.org"};
    }

    // A file with no address at all (a PDF, say) is told apart from one whose
    // addresses were all there already.
    void noAddressFound()
    {
        ImportFixture fx;
        ImportRun none(addressesRequest(fx.file(QByteArray("%PDF-1.4\n\x00\xFF stream @ end"))));
        // Finding nothing is not a failure: the run completes, and the flag tells the caller why
        // nothing was added.
        QCOMPARE(none.run(), ImportRun::Result::Completed);
        QVERIFY(none.noAddressFound());
        ImportRun some(addressesRequest(fx.file("a@x.com")));
        QCOMPARE(some.run(), ImportRun::Result::Completed);
        QVERIFY(!some.noAddressFound());
    }

    // Files as address books and spreadsheets write them, through the whole run.
    void realWorldFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("third");  // a third column to compare
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("thirds");
        QTest::addColumn<QList<int>>("counts");  // added, duplicates, ignored
        // First name, e-mail, street, notes: street into Address 1.
        const Fields contacts{2, 0, 1, 0, 0, 0, 0, 3};
        // Fields hold a bare LF while records end in CR LF, and a doubled quotation mark stands
        // for one. The header is a record without an address, hence the one ignored. The last line
        // mixes quoted and plain fields and ends with an empty one.
        QTest::newRow("webmail contacts")
            << QByteArray("\xEF\xBB\xBF\"First Name\",\"E-mail Address\",\"Home Street\",\"Notes\"\r\n"
                          "\"Ann\",\"ann@example.com\",\"12 Main St\nFlat 3\",\"Likes \"\"quoted\"\" words\"\r\n"
                          "\"Smith, Bob\",\"bob@example.com\",\"The \"\"Old\"\" Mill, Lane 2\",\"Met 2019,\n"
                          "call back\"\r\n"
                          "Zo\xC3\xAB,zoe@example.com,\"1 Rue de l'\xC3\x89glise\",\r\n")
            << "Comma" << true << contacts << "G-Address1"
            << QStringList{"ann@example.com", "bob@example.com", "zoe@example.com"}
            << QStringList{"Ann", "Smith, Bob", "Zoë"}
            << QStringList{"12 Main St\nFlat 3", "The \"Old\" Mill, Lane 2", "1 Rue de l'Église"}
            << QList<int>{3, 0, 1};
        // Name, e-mail, company: company into Company; only the fields that need them
        // are quoted.
        const Fields sheet{2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
        // The bytes F6, FC and E9 do not form valid UTF-8 here, so the text is read as
        // Windows-1252. Two records are ignored: the header, and the line ";;" whose address field
        // is empty.
        QTest::newRow("spreadsheet, Windows-1252, semicolons")
            << QByteArray("Name;Email;Company\r\n"
                          "J\xF6rg M\xFCller;joerg@example.de;\"M\xFCller; Sohn & Co\"\r\n"
                          "Am\xE9lie Evans;am.evans9@example.com;Caf\xE9 \x80\r\n"
                          ";;\r\n")
            << "Semicolon" << true << sheet << "G-Company"
            << QStringList{"joerg@example.de", "am.evans9@example.com"}
            << QStringList{"Jörg Müller", "Amélie Evans"}
            << QStringList{"Müller; Sohn & Co", "Café €"} << QList<int>{2, 0, 2};
        // The delimiter and the line ends are two bytes each in this encoding, like the letters.
        QTest::newRow("UTF-16LE, tabs")
            << utf16le(u"Name\tEmail\tCity\r\nJörg\tjoerg@example.de\tKöln\r\n"
                       u"René\trene@example.fr\tÎle-de-France\r\n")
            << "Tab" << false << Fields{2, 0, 1, 0, 0, 0, 3} << "G-City"
            << QStringList{"joerg@example.de", "rene@example.fr"} << QStringList{"Jörg", "René"}
            << QStringList{"Köln", "Île-de-France"} << QList<int>{2, 0, 1};
        // The name's last character has its two halves on file bytes 65,534 to 65,537,
        // in two of the reader's pieces.
        const QString longName = QString(32766 - 12, u'x') + QStringLiteral("\U0001F600");
        QTest::newRow("UTF-16LE, a character across two reads")
            << utf16le(QStringLiteral("Name\tEmail\r\n") + longName
                       + QStringLiteral("\tann@example.com\r\n"))
            << "Tab" << false << Fields{2, 0, 1} << "G-FirstName"
            << QStringList{"ann@example.com"} << QStringList{longName} << QStringList{longName}
            << QList<int>{1, 0, 1};
        // The stray E9 makes one line Windows-1252 and leaves the other two as UTF-8. Judging the
        // file as a whole would spoil either "René" or the names around it.
        QTest::newRow("UTF-8 with one stray byte")
            << QByteArray("J\xC3\xB6rg,j@x.de,K\xC3\xB6ln\r\nRen\xE9,r@x.fr,Paris\r\n"
                          "M\xC3\xBCller,m@x.de,M\xC3\xBCnchen\r\n")
            << "Comma" << false << Fields{2, 0, 1, 0, 0, 0, 3} << "G-City"
            << QStringList{"j@x.de", "r@x.fr", "m@x.de"} << QStringList{"Jörg", "René", "Müller"}
            << QStringList{"Köln", "Paris", "München"} << QList<int>{3, 0, 0};
        // Letter case is ignored beyond ASCII as well, so BJÖRN@ repeats björn@. The bracketed
        // form is reduced to its address first and is then the second duplicate.
        QTest::newRow("addresses beyond ASCII, stored whole")
            << QByteArray("bj\xC3\xB6rn@example.de,Bj\xC3\xB6rn\r\nj\xC3\xB6rn@example.de,J\xC3\xB6rn\r\n"
                          "m\xC3\xBCller@example.de,M\r\nBJ\xC3\x96RN@example.de,Again\r\n"
                          "Bj\xC3\xB6rn <bj\xC3\xB6rn@example.de>,Bracketed\r\n")
            << "Comma" << false << Fields{1, 0, 2} << "G-FirstName"
            << QStringList{"björn@example.de", "jörn@example.de", "müller@example.de"}
            << QStringList{"Björn", "Jörn", "M"} << QStringList{"Björn", "Jörn", "M"}
            << QList<int>{3, 2, 0};
    }

    void realWorldFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimiter);
        QFETCH(bool, quoted);
        QFETCH(Fields, fields);
        QFETCH(QString, third);
        QFETCH(QList<int>, counts);
        ImportFixture fx;
        // ImportDelimiter turns the name shown in the window's list, such as "Semicolon", into the
        // character to split at.
        ImportRun run(fieldsRequest(fx.file(bytes), fields, ImportDelimiter(delimiter), quoted));
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        // QTEST compares with the data column of the given name, so these three need no QFETCH.
        QTEST(fx.column(), "emails");
        QTEST(fx.column(QStringLiteral("G-FirstName")), "names");
        QTEST(fx.column(third), "thirds");
        QCOMPARE(QList<int>({int(run.counts().added), int(run.counts().duplicates),
                             int(run.counts().ignored)}),
                 counts);
        // Guards against a false alarm: a file that nobody touches must not be taken for one that
        // shrank.
        QVERIFY(!run.fileEndedShort());
        // One report line per record, whatever line breaks its fields hold.
        QCOMPARE(ImportFixture::reportRecords().size(), counts[0] + counts[1] + counts[2]);
    }

    // Files that once lost, made up or merged recipients, through the window's import in
    // both modes, with the box clear and ticked: the rows stored, the report's lines and
    // the summary's counts.
    void troublesomeFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mode");  // "addresses", "fields" or "quoted"
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QStringList>("firstNames");  // by fields: field 2
        QTest::addColumn<QStringList>("lastNames");   // by fields: field 3
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QList<int>>("counts");  // ignored, duplicates, added
        // The letter beyond ASCII stands before the "@" in the first address and after it in the
        // second. The first is stored, the second refused.
        const QByteArray wide = "bj\xC3\xB6rn@example.de,Bj\xC3\xB6rn,B\r\n"
                                "j@m\xC3\xBCnchen.de,J,M\r\nann@x.com,Ann,A\r\n";
        const QStringList wideRecords{"Email Added : björn@example.de",
                                      "Email Ignored : j@münchen.de", "Email Added : ann@x.com"};
        // An address refused for its domain is reported as ignored in this mode too, unlike text
        // that holds no address.
        QTest::newRow("addresses beyond ASCII, only addresses")
            << QByteArray("bj\xC3\xB6rn@example.de, j\xC3\xB6rn@example.de; "
                          "j@m\xC3\xBCnchen.de <ann@x.com>\r\n")
            << "addresses" << QStringList{"björn@example.de", "jörn@example.de", "ann@x.com"}
            << QStringList{"<null>", "<null>", "<null>"} << QStringList{"<null>", "<null>", "<null>"}
            << QStringList{"Email Added : björn@example.de", "Email Added : jörn@example.de",
                           "Email Ignored : j@münchen.de", "Email Added : ann@x.com"}
            << QList<int>{1, 0, 3};
        // The file has no quotation marks, so both settings of the box must give the same result.
        for (const QString mode : {"fields", "quoted"})
            QTest::addRow("addresses beyond ASCII, %s", qPrintable(mode))
                << wide << mode << QStringList{"björn@example.de", "ann@x.com"}
                << QStringList{"Björn", "Ann"} << QStringList{"B", "A"} << wideRecords
                << QList<int>{1, 0, 2};
        // Blanks outside the quotation marks are dropped on both sides, so a mark after a blank
        // still opens a quoted field, and the comma in "Smith, Jr" stays in the value.
        QTest::newRow("blanks around quoted fields")
            << QByteArray("a@b.com, Bob , \"Smith, Jr\"\r\n \"c@d.com\" ,\"Jo\" , Doe\r\n")
            << "quoted" << QStringList{"a@b.com", "c@d.com"} << QStringList{"Bob", "Jo"}
            << QStringList{"Smith, Jr", "Doe"}
            << QStringList{"Email Added : a@b.com", "Email Added : c@d.com"}
            << QList<int>{0, 0, 2};
        QTest::newRow("blanks around fields")
            << QByteArray("a@b.com , Bob ,  Smith \r\n") << "fields" << QStringList{"a@b.com"}
            << QStringList{"Bob"} << QStringList{"Smith"}
            << QStringList{"Email Added : a@b.com"} << QList<int>{0, 0, 1};
        const QByteArray strayCr = "a@x.com,Ann,A\nb@x.com,Bob,B\rc@x.com,Cy,C\nd@x.com,Di,D\n";
        const QStringList four{"a@x.com", "b@x.com", "c@x.com", "d@x.com"};
        const QStringList fourAdded{"Email Added : a@x.com", "Email Added : b@x.com",
                                    "Email Added : c@x.com", "Email Added : d@x.com"};
        // The address mode finds the same four addresses but fills no name columns, hence the
        // Nulls.
        for (const QString mode : {"addresses", "fields", "quoted"}) {
            const bool fields = mode != QLatin1String("addresses");
            QTest::addRow("a stray CR, %s", qPrintable(mode))
                << strayCr << mode << four
                << (fields ? QStringList{"Ann", "Bob", "Cy", "Di"} : QStringList(4, "<null>"))
                << (fields ? QStringList{"A", "B", "C", "D"} : QStringList(4, "<null>"))
                << fourAdded << QList<int>{0, 0, 4};
        }
        // Inside quotation marks a CR is part of the value, the opposite of the stray CR above.
        QTest::newRow("a CR inside quotation marks in an LF file")
            << QByteArray("a@x.com,\"An\rn\",A\nb@x.com,Bob,B\n") << "quoted"
            << QStringList{"a@x.com", "b@x.com"} << QStringList{"An\rn", "Bob"}
            << QStringList{"A", "B"} << QStringList{"Email Added : a@x.com", "Email Added : b@x.com"}
            << QList<int>{0, 0, 2};
        // 1.2 MiB of one field, an address after it: stored neither as a record nor cut
        // into records of their own.
        const QByteArray longLine = "a@x.com,Ann,A\r\nbig@x.com,Big,"
                                    + QByteArray(1200 * 1024, 'x')
                                    + ",er95830@example.com\r\nc@x.com,Cy,C";
        // The x's alone are 1,228,800 bytes, over the bound of 1,048,576. The line gives one
        // ignored record that names its address and line number. The address at its end must not
        // turn up as a recipient, and the next line is read as usual.
        for (const QString mode : {"fields", "quoted"})
            QTest::addRow("a line over the bound, %s", qPrintable(mode))
                << longLine << mode << QStringList{"a@x.com", "c@x.com"}
                << QStringList{"Ann", "Cy"} << QStringList{"A", "C"}
                << QStringList{"Email Added : a@x.com",
                               "Email Ignored : big@x.com (line 2 is longer than 1 MiB)",
                               "Email Added : c@x.com"}
                << QList<int>{1, 0, 2};
        // The bound is one on records of fields. In the address mode the same line gives both of
        // its addresses.
        QTest::newRow("a line over the bound, addresses")
            << longLine << "addresses"
            << QStringList{"a@x.com", "big@x.com", "er95830@example.com", "c@x.com"}
            << QStringList(4, "<null>") << QStringList(4, "<null>")
            << QStringList{"Email Added : a@x.com", "Email Added : big@x.com",
                           "Email Added : er95830@example.com", "Email Added : c@x.com"}
            << QList<int>{0, 0, 4};
        const QByteArray unclosed =
            "s1@x.com,Ann,A\r\ns2@x.com,\"Bob,Smith\r\ns3@x.com,Cy,C\r\ns4@x.com,Di,D\r\n";
        QTest::newRow("an unclosed quotation mark")
            << unclosed << "quoted" << QStringList{"s1@x.com", "s3@x.com", "s4@x.com"}
            << QStringList{"Ann", "Cy", "Di"} << QStringList{"A", "C", "D"}
            << QStringList{"Email Added : s1@x.com",
                           "Email Ignored : s2@x.com (line 2: a quotation mark is never closed)",
                           "Email Added : s3@x.com", "Email Added : s4@x.com"}
            << QList<int>{1, 0, 3};
        // With the box clear a quotation mark is an ordinary character. It stays in the name, and
        // the comma after Bob splits as usual.
        QTest::newRow("a quotation mark, box clear")
            << unclosed << "fields"
            << QStringList{"s1@x.com", "s2@x.com", "s3@x.com", "s4@x.com"}
            << QStringList{"Ann", "\"Bob", "Cy", "Di"} << QStringList{"A", "Smith", "C", "D"}
            << QStringList{"Email Added : s1@x.com", "Email Added : s2@x.com",
                           "Email Added : s3@x.com", "Email Added : s4@x.com"}
            << QList<int>{0, 0, 4};
        // The same with nothing after the broken line: it is still reported, not dropped at the
        // end of the file.
        QTest::newRow("an unclosed quotation mark at the end")
            << QByteArray("s1@x.com,\"Ann\r\n") << "quoted" << QStringList{} << QStringList{}
            << QStringList{}
            << QStringList{"Email Ignored : s1@x.com (line 1: a quotation mark is never closed)"}
            << QList<int>{1, 0, 0};
        // One record in one encoding, and U+FEFF kept where it stands in a value.
        QTest::newRow("Windows-1252 value over two lines")
            << QByteArray("j@x.com,\"Ren\xE9\r\nM\xC3\xBCller\",\xEF\xBB\xBF" "x\r\n"
                          "k@x.com,J\xC3\xB6rg,\"a\n\xEF\xBB\xBF" "b\"\r\n")
            << "quoted" << QStringList{"j@x.com", "k@x.com"}
            << QStringList{"René\r\nMÃ¼ller", "Jörg"}
            << QStringList{"ï»¿x", "a\n\uFEFF" "b"}
            << QStringList{"Email Added : j@x.com", "Email Added : k@x.com"}
            << QList<int>{0, 0, 2};
        // The bytes EF BB BF are a byte-order mark only at the start of the file. At the start of
        // a field they are a character of the value and are neither trimmed nor dropped, even when
        // the field holds nothing else.
        QTest::newRow("U+FEFF at the start of a value")
            << QByteArray("j@x.com,\xEF\xBB\xBF" "Ann,\xEF\xBB\xBF\r\n") << "fields"
            << QStringList{"j@x.com"} << QStringList{QChar(0xFEFF) + QStringLiteral("Ann")}
            << QStringList{QString(QChar(0xFEFF))}
            << QStringList{"Email Added : j@x.com"} << QList<int>{0, 0, 1};
    }

    // Uses RecipientImport with choices filled in by hand, which takes the same way as the
    // window's Import button but needs no widgets.
    void troublesomeFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mode);
        QFETCH(QList<int>, counts);
        ImportFixture fx;
        RecipientImport import;
        ImportChoices choices;
        choices.fileName = fx.file(bytes);
        // The number of entries in the window's group list; with none, the import stops at "There
        // is no group to import."
        choices.groupCount = 1;
        choices.groupName = QStringLiteral("Friends");
        choices.selectFields = mode != QLatin1String("addresses");
        choices.quoted = mode == QLatin1String("quoted");
        choices.delimiterName = QStringLiteral("Comma");
        // Four entries per list: "Ignore" and three fields. An empty list would mean that Get Data
        // was not pressed.
        choices.mappingCounts.fill(4);
        choices.mappingTexts.fill(QStringLiteral("Ignore"));
        // The text after the equals sign is not what the file holds, and the right values still
        // arrive: the field number is what matters.
        choices.mappingTexts[0] = QStringLiteral("Field 1 = x");
        choices.mappingTexts[2] = QStringLiteral("Field 2 = x");
        choices.mappingTexts[3] = QStringLiteral("Field 3 = x");
        import.import(choices);
        QTEST(fx.column(), "emails");
        QTEST(fx.column(QStringLiteral("G-FirstName")), "firstNames");
        QTEST(fx.column(QStringLiteral("G-LastName")), "lastNames");
        QTEST(ImportFixture::reportRecords(), "records");
        const QStringList messages = fx.prompts.messages();
        QCOMPARE(messages.size(), 2);  // the opt-in question, the summary
        // The counts are listed in the order of the message: ignored, duplicates, added.
        QCOMPARE(messages[1], QStringLiteral("%1 invalid recipients ignored.\r\n"
                                             "%2 duplicate recipients ignored.\r\n"
                                             "%3 recipients imported successfully.")
                                  .arg(counts[0])
                                  .arg(counts[1])
                                  .arg(counts[2]));
        // Ignored records do not make the summary a warning; the exclamation icon is for
        // recipients that could not be stored or a file cut short.
        QCOMPARE(fx.prompts.asked().last().icon, MessageIcon::Information);
        // The size in the report has the locale's digit grouping, so the expected text is built
        // with the same locale.
        QVERIFY(ImportFixture::report().contains(
            "Processed : " + QLocale().toString(bytes.size()).toUtf8() + " Bytes"));
    }

    // Random CSV files as spreadsheets write them (quoted fields holding delimiters,
    // quotation marks and line breaks, blanks before fields, lines ending in CR LF, LF
    // or CR): the import with the box ticked stores what Python's csv reads from them.
    void quotedFilesAsPythonReadsThem()
    {
        // A fixed seed gives the same files in each run, so a failure can be repeated.
        QRandomGenerator random(3417);
        // The pieces include whatever can upset a reader: the delimiter, the quotation mark, each
        // kind of line end, a blank, and U+FEFF in the middle of a value.
        static const char *const pieces[] = {"Smith", "Jr", ",", "\"", "\r\n", "\n", "\r",
                                             " ",     "\xC3\xB6", "\xEF\xBB\xBF", ";", "O'Neil"};
        static const char *const ends[] = {"\r\n", "\n", "\r"};
        for (int file = 0; file < 4; ++file) {
            QByteArray bytes;
            const int rows = 150;
            for (int row = 0; row < rows; ++row) {
                const auto blanks = [&] { return QByteArray(int(random.bounded(3)), ' '); };
                // File and row number make each address unique. A duplicate would not be stored,
                // and the rows could no longer be compared one by one with Python's.
                bytes += blanks() + "p" + QByteArray::number(file) + "r" + QByteArray::number(row)
                         + "@example.com";
                for (int field = 0; field < 2; ++field) {
                    QByteArray value;
                    const int count = int(random.bounded(4));
                    for (int i = 0; i < count; ++i)
                        value += pieces[random.bounded(int(std::size(pieces)))];
                    // True for a value that can stand without quotation marks and read back the
                    // same. An empty value, a blank at either end, a quotation mark, a comma or a
                    // line break calls for the marks.
                    const bool plain = !value.isEmpty() && value.front() != ' '
                                       && value.back() != ' ' && !value.contains('"')
                                       && !value.contains(',') && !value.contains('\r')
                                       && !value.contains('\n');
                    // These blanks stand outside the field, before a possible opening mark, and
                    // both readers must skip them.
                    bytes += ',' + blanks();
                    // About half of the plain values are quoted all the same, so both ways of
                    // writing them are covered.
                    if (plain && random.bounded(2))
                        bytes += value;
                    else
                        bytes += '"' + QByteArray(value).replace("\"", "\"\"") + '"';
                }
                // The last record sometimes has no line end. The kind is drawn anew for each row,
                // so one file mixes CR LF, LF and CR.
                if (row + 1 < rows || random.bounded(2))
                    bytes += ends[random.bounded(3)];
            }
            // A fresh fixture per file, so that the rows of one file do not mix with those of the
            // last.
            ImportFixture fx;
            ImportRun run(fieldsRequest(fx.file(bytes), {1, 0, 2, 3}, u',', true));
            QCOMPARE(run.run(), ImportRun::Result::Completed);
            // Python reads its own copy of the same bytes. skipinitialspace makes it drop blanks
            // before a field, as the import does; without it, a blank before a quotation mark
            // would make the mark part of the value.
            const QList<QStringList> expected = pythonCsvRecords(
                fx.file(bytes, QStringLiteral("python.csv")), QStringLiteral("utf-8"),
                QStringLiteral(", skipinitialspace=True"));
            // Checked first, since a Python that did not run gives an empty list.
            QCOMPARE(expected.size(), rows);
            QList<QStringList> stored;
            const QStringList emails = fx.column();
            const QStringList firsts = fx.column(QStringLiteral("G-FirstName"));
            const QStringList lasts = fx.column(QStringLiteral("G-LastName"));
            // Puts the three columns back together as rows, in the shape Python's records have.
            for (qsizetype i = 0; i < emails.size(); ++i)
                stored << QStringList{emails[i], firsts[i], lasts[i]};
            QCOMPARE(stored, expected);
            QCOMPARE(run.counts().added, rows);
        }
    }

    // A note of 80,000 lines in one quoted field, past the record bound: Python's csv
    // reads the file as two records, and so does the import, which leaves the first out
    // and names it once; none of the note's lines becomes a recipient.
    void longQuotedFieldAsPythonReadsIt()
    {
        // Opens the quotation mark that closes only after the 80,000 lines of the note.
        QByteArray bytes = "first@example.com,\"";
        for (int i = 0; i < 80000; ++i)
            bytes += "contact evil" + QByteArray::number(i) + "@example.com,Name"
                     + QByteArray::number(i) + " (met at the fair)\r\n";
        bytes += "\",One\r\nsecond@example.com,\"A note\",Two\r\n";
        // Makes sure that the note is well past the bound of 4 MiB, or 4,194,304 bytes, or the
        // test would prove nothing.
        QVERIFY(bytes.size() > 4500000);
        ImportFixture fx;
        ImportRun run(fieldsRequest(fx.file(bytes), {1, 0, 3}, u',', true));
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        QStringList firstFields;
        for (const QStringList &record :
             pythonCsvRecords(fx.file(bytes, QStringLiteral("python.csv"))))
            firstFields << record.first();
        QCOMPARE(firstFields, (QStringList{"first@example.com", "second@example.com"}));
        // The progress maximum is a count of records, not lines: 2, though the file has more than
        // 80,000 lines.
        QCOMPARE(run.progressMaximum(), firstFields.size());
        QCOMPARE(run.counts().added + run.counts().ignored, firstFields.size());
        QCOMPARE(fx.column(), QStringList{"second@example.com"});
        QCOMPARE(fx.column(QStringLiteral("G-FirstName")), QStringList{"Two"});
        const QStringList records = ImportFixture::reportRecords();
        QCOMPARE(records.size(), 2);
        // Only the start is compared, because the message goes on with a line number that this
        // test does not fix.
        QVERIFY2(records[0].startsWith(QStringLiteral(
                     "Email Ignored : first@example.com (lines 1 to 80001: longer than 4 MiB "
                     "from line ")),
                 qPrintable(records[0]));
        QCOMPARE(records[1], QStringLiteral("Email Added : second@example.com"));
    }

    // Another program holds the database: the run waits for it once, then stops with
    // the reason, the record it tried named and every record not stored counted.
    void heldDatabase_data()
    {
        QTest::addColumn<bool>("fields");
        QTest::newRow("only email address") << false;
        QTest::newRow("select fields") << true;
    }

    void heldDatabase()
    {
        QFETCH(bool, fields);
        ImportFixture fx;
        GroupDatabase other = OpenGroupDatabase();
        // A second connection takes the write lock and keeps it until the rollback below, so the
        // import can store nothing.
        QVERIFY(other.connection().execute("BEGIN EXCLUSIVE"));
        QByteArray bytes;
        for (int i = 0; i < 6; ++i)
            bytes += "r" + QByteArray::number(i) + "@x.com,R\r\n";
        RecipientImport import;
        ImportChoices choices;
        choices.fileName = fx.file(bytes);
        choices.groupCount = 1;
        choices.groupName = QStringLiteral("Friends");
        choices.selectFields = fields;
        choices.delimiterName = QStringLiteral("Comma");
        // Three entries per list: "Ignore" and the file's two fields.
        choices.mappingCounts.fill(3);
        choices.mappingTexts.fill(QStringLiteral("Ignore"));
        choices.mappingTexts[0] = QStringLiteral("Field 1 = x");
        QElapsedTimer timer;
        timer.start();
        import.import(choices);
        const qint64 took = timer.elapsed();
        // Lets go of the lock before the comparisons.
        other.connection().rollbackTransaction();
        // One wait of five seconds, not one per record.
        QVERIFY2(took < 15000, qPrintable(QString::number(took)));
        QCOMPARE(fx.column(), QStringList{});
        // The report names the one record that was tried, while the count of those not stored
        // covers all six.
        QCOMPARE(ImportFixture::reportRecords(), QStringList{"Email Not Added : r0@x.com"});
        QVERIFY(ImportFixture::report().contains("\r\nNot Added : 6 (database is locked)\r\n"));
        const QString summary = fx.prompts.messages().last();
        QVERIFY2(summary.endsWith(
                     QStringLiteral("6 recipients could not be stored (database is locked).")),
                 qPrintable(summary));
        QCOMPARE(fx.prompts.asked().last().icon, MessageIcon::Exclamation);
    }

    // A first value that begins with U+FEFF is written in quotation marks, so that no
    // reader takes it for the file's byte-order mark: the import and Python's csv (which
    // drops a mark, as "utf-8-sig") read it back whole.
    void leadingU_FEFFSurvivesExportAndImport()
    {
        ImportFixture fx;
        // U+FEFF followed by a name: as bytes at the start of a file it could not be told from a
        // byte-order mark.
        const QString ann = QChar(0xFEFF) + QStringLiteral("Ann");
        qint64 again = 0;
        {
            GroupDatabase db = OpenGroupDatabase();
            QStringList row(RecipientColumnCount, QString());
            row[0] = QStringLiteral("a@x.com");
            row[2] = ann;
            QVERIFY(db.InsertRecipient(fx.groupId, row));
            again = fx.addGroup(db, QStringLiteral("Again"));
        }
        ExportChoice choice;
        choice.groupEntries = 2;
        choice.groupName = QStringLiteral("Friends");
        choice.outputPath = fx.dir.filePath(QStringLiteral("bom.csv"));
        choice.selectFields = true;
        // The first name is exported before the address, so that the special value becomes the
        // first one in the file.
        choice.columns = {2, 0};
        choice.delimiter = u',';
        ExportRun exporter;
        QCOMPARE(exporter.run(choice).count, 1);

        // Undoes the order of the export: the address comes from field 2 and the first name from
        // field 1. The quotation option has to be on, because the first value is written in marks.
        ImportRequest request = fieldsRequest(choice.outputPath, {2, 0, 1}, u',', true);
        request.groupName = QStringLiteral("Again");
        ImportRun run(request);
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        // The second argument picks the group to read, here the one the file was imported into.
        QCOMPARE(fx.column(QStringLiteral("G-FirstName"), again), QStringList{ann});

        QCOMPARE(pythonCsvRecords(choice.outputPath, QStringLiteral("utf-8-sig")),
                 (QList<QStringList>{{ann, "a@x.com"}}));
    }

    // Recipients that cannot be stored (the database on a full disk): the summary gives
    // the system's reason, with the exclamation icon.
    void fullDiskSummary()
    {
        ImportFixture fx;
        FullDisk disk;
        // A small disk cannot be mounted everywhere; the test is then skipped with the reason and
        // does not fail.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        const QString database = disk.filePath(QStringLiteral("Group.mdb"));
        // The database is copied while there is still room, and the data folder is then pointed at
        // the copy.
        QVERIFY(QFile::copy(fx.fileName(), database));
        Folders::setDataFolder(disk.path());
        // Opened, its log begun, before the disk is full, as the window opens it.
        GroupDatabase db = OpenGroupDatabase();
        QVERIFY(db.isOpen());
        // One insert before the disk is full, so that the connection has already written through
        // its log.
        QVERIFY(db.InsertRecipientEmail(fx.groupId, QStringLiteral("first@x.com")));
        QVERIFY(disk.fill());
        QByteArray addresses;
        // Thousands of addresses, so that what room the database has left runs out. The exact
        // number that still fits is not fixed, and the message below is compared without it.
        for (int i = 0; i < 3000; ++i)
            addresses += "r" + QByteArray::number(i) + "@x.com\r\n";
        RecipientImport import;
        import.setConnection(db);
        ImportChoices choices;
        choices.fileName = fx.file(addresses);
        choices.groupCount = 1;
        choices.groupName = QStringLiteral("Friends");
        import.import(choices);
        // Put back before the comparisons, which leave the function at the first failure.
        Folders::setDataFolder(fx.dir.path());
        const QStringList messages = fx.prompts.messages();
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages[1].endsWith(QStringLiteral(" recipients could not be stored (%1).")
                                          .arg(qt_error_string(ENOSPC))),
                 qPrintable(QString(messages[1]).replace(u'\r', u' ').replace(u'\n', u' ')));
        QCOMPARE(fx.prompts.asked().last().icon, MessageIcon::Exclamation);
    }

    // Export with commas, import that file with the quotation option into another group,
    // export again: the same bytes; and Python's csv reads the stored values back.
    void exportImportRoundTrip()
    {
        ImportFixture fx;
        // Each value tries one thing: a delimiter, quotation marks, the three kinds of line break,
        // a blank at either end, a lone mark, a tab, an empty text. The last column holds a value,
        // a trailing comma or nothing, so that the end of a line is tested too.
        const QList<QStringList> rows = {
            {"a@x.com", "Mr", "Smith, Jones & Co", "say \"hi\"", "line\r\nbreak", "lf\nonly",
             "cr\ronly", " lead", "trail ", "\"", "", "Jörg €", ";semi;", "\t", "x", "", "", "z"},
            {"björn@example.de", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
             "end,"},
            {"c@y.org", "\"\"", ",", "a\"b", "", "", "", "", "", "", "", "", "", "", "", "", "",
             ""}};
        {
            GroupDatabase db = OpenGroupDatabase();
            for (const QStringList &row : rows)
                QVERIFY(db.InsertRecipient(fx.groupId, row));
            fx.addGroup(db, QStringLiteral("Again"));
        }
        QList<int> all;
        for (int c = 0; c < RecipientColumnCount; ++c)
            all << c;
        // Exports all columns of a group in column order, so both exports differ only in the group
        // they read.
        const auto exportTo = [&](const QString &group, const QString &path) {
            ExportChoice choice;
            choice.groupEntries = 2;
            choice.groupName = group;
            choice.outputPath = path;
            choice.selectFields = true;
            choice.columns = all;
            choice.delimiter = u',';
            ExportRun run;
            return run.run(choice);
        };
        const QString first = fx.dir.filePath(QStringLiteral("first.csv"));
        const QString second = fx.dir.filePath(QStringLiteral("second.csv"));
        QCOMPARE(exportTo(QStringLiteral("Friends"), first).count, rows.size());

        ImportRequest request = fieldsRequest(first, {}, u',', true);
        request.groupName = QStringLiteral("Again");
        // Column c takes field c + 1, the same order as in the export; field numbers count from 1.
        for (int c = 0; c < RecipientColumnCount; ++c)
            request.fieldNumbers[size_t(c)] = c + 1;
        ImportRun import(request);
        QCOMPARE(import.run(), ImportRun::Result::Completed);
        QCOMPARE(import.counts().added, rows.size());
        QCOMPARE(exportTo(QStringLiteral("Again"), second).count, rows.size());
        // Equal bytes show that nothing was lost or changed on the way through the second group.
        QCOMPARE(fileBytes(second), fileBytes(first));

        // The round trip alone would miss an error that export and import make in opposite
        // directions; an independent reader does not.
        QCOMPARE(pythonCsvRecords(first), rows);
    }

    // The window's summary says so too, and the records it did import stay.
    void fileShrinkingIsSaidInTheSummary()
    {
        ImportFixture fx;
        QByteArray bytes;
        // These lines come to 548,890 bytes, so the cut to 100,000 below takes away more than four
        // fifths of the file.
        for (int i = 0; i < 20000; ++i)
            bytes += "user" + QByteArray::number(i) + "@example.com,Name\r\n";
        const QString name = fx.file(bytes);
        RecipientImport import;
        import.setTimeSlice(0);
        qint64 maximum = 0;
        // RecipientImport reports its progress by signal, so the maximum has to be caught here for
        // the yield callback to see it.
        connect(&import, &RecipientImport::progressChanged, this,
                [&](qint64, qint64 max) { maximum = max; });
        bool cut = false;
        import.setYield([&] {
            // The maximum goes above 1 once the records have been counted. Cutting the file
            // earlier would only make the count smaller, and the run would not notice a change.
            if (!cut && maximum > 1) {
                cut = true;
                QVERIFY(QFile::resize(name, 100000));
            }
        });
        ImportChoices choices;
        choices.fileName = name;
        choices.groupCount = 1;
        choices.groupName = QStringLiteral("Friends");
        choices.selectFields = true;
        choices.delimiterName = QStringLiteral("Comma");
        choices.mappingCounts.fill(3);
        choices.mappingTexts.fill(QStringLiteral("Ignore"));
        choices.mappingTexts[0] = QStringLiteral("Field 1 = user0@example.com");
        import.import(choices);
        QVERIFY(cut);
        const QStringList messages = fx.prompts.messages();
        QCOMPARE(messages.size(), 2);  // the opt-in question, the summary
        // How many records were read before the cut took effect is not fixed, so the number is
        // taken from the database and has to agree with the summary.
        const QString added = QString::number(fx.column().size());
        QVERIFY2(messages[1].contains(added + QStringLiteral(" recipients imported successfully.")),
                 qPrintable(messages[1]));
        // The message names both sizes, 100,000 and 548,890, with the locale's digit grouping.
        QVERIFY2(messages[1].endsWith(
                     QStringLiteral("The file ended after %1 of the %2 bytes counted at the start: "
                                    "it was changed during the import, and the records of its "
                                    "missing part were not imported.")
                         .arg(QLocale().toString(100000), QLocale().toString(bytes.size()))),
                 qPrintable(messages[1]));
        QCOMPARE(fx.prompts.asked().last().icon, MessageIcon::Exclamation);
    }

    // A file that shrinks while it is imported: the run says so rather than reporting a
    // plain success.
    void fileShrinkingDuringTheRun()
    {
        ImportFixture fx;
        QByteArray bytes;
        for (int i = 0; i < 20000; ++i)
            bytes += "user" + QByteArray::number(i) + "@example.com,Name\r\n";
        const QString name = fx.file(bytes);
        ImportRun run(fieldsRequest(name, {1, 0, 2}));
        // Without a time slice the run yields often, so the cut falls while most of the file is
        // still unread.
        run.setTimeSlice(0);
        bool cut = false;
        run.setYield([&] {
            // Waits until the records have been counted, so that the run has the full size to
            // compare with.
            if (!cut && run.progressMaximum() > 1) {
                cut = true;
                QVERIFY(QFile::resize(name, 100000));
            }
        });
        // The run still completes; a caller learns of the missing part from fileEndedShort().
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        QVERIFY(cut);
        QVERIFY(run.fileEndedShort());
        // The size counted at the start stays as it was, although the file is smaller by now.
        QCOMPARE(run.bytesCounted(), bytes.size());
        QCOMPARE(run.bytesRead(), 100000);
        QVERIFY(run.counts().added < 20000);
    }

    void byAddresses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, emails);
        QFETCH(QStringList, records);
        ImportFixture fx;
        ImportRun run(addressesRequest(fx.file(bytes)));
        // Connected before run(), since the signals come while it runs.
        QSignalSpy progress(&run, &ImportRun::progressChanged);
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        QCOMPARE(fx.column(), emails);
        QCOMPARE(ImportFixture::reportRecords(), records);
        // None of these files holds an address the import refuses; other text does not count as
        // ignored.
        QCOMPARE(run.counts().ignored, 0);
        // The new rows hold the address alone.
        QCOMPARE(fx.column(QStringLiteral("G-FirstName")),
                 QStringList(emails.size(), QStringLiteral("<null>")));
        // The bar has its maximum before the first record: 0 of 1 without any.
        QCOMPARE(run.progressMaximum(), qMax<qint64>(1, records.size()));
        QCOMPARE(run.progressValue(), records.size());
        // The second argument of the signal is the maximum, and the last one sent has to agree
        // with the run.
        QCOMPARE(progress.last().at(1).toLongLong(), run.progressMaximum());
    }

    // A file of many reads' length, its addresses packed so that most reads end inside
    // one: in the local part, at the "@", in the domain, in a letter beyond ASCII that
    // spoils the address after it. Each encoding cuts its pieces elsewhere.
    void addressesAcrossReads_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-8") << "UTF-8";
        QTest::newRow("UTF-16LE") << "UTF-16LE";
        QTest::newRow("Windows-1252") << "Windows-1252";
    }

    void addressesAcrossReads()
    {
        QFETCH(QString, encoding);
        // None of these can be part of an address, so neighbouring addresses cannot run together.
        static const char *const separators[] = {" ", ", ", "\r\n", "\n", "\t", "; ", "|"};
        QRandomGenerator random(20261217);
        QString text;
        QStringList expected;
        QSet<QString> seen;
        qint64 found = 0;
        // About 1.5 million characters, far more than one read takes in, so many of the joins
        // between reads fall inside an address.
        while (text.size() < 1500000) {
            const int n = int(random.bounded(1000000));
            // The length varies with n, so the ends of the reads fall on different parts of the
            // addresses. For n = 30 this gives "ee.30+t_2@host-4.example.museum".
            QString address = QStringLiteral("%1.%2+t_%3@host-%4.example.%5")
                                  .arg(QString(1 + n % 29, QChar(u'a' + n % 26)))
                                  .arg(n)
                                  .arg(n % 7)
                                  .arg(n % 13)
                                  .arg(n % 2 ? QStringLiteral("com") : QStringLiteral("museum"));
            switch (random.bounded(4)) {
            case 0:  // a letter beyond ASCII joins the address, which is stored whole
                address = QStringLiteral("Zo\u00EB") + address;
                text += address;
                break;
            // The angle quotation marks are beyond ASCII but no letters: they must not join the
            // address, as the ë in the case above does.
            case 1:
                text += QChar(0xAB) + address + QChar(0xBB);
                break;
            case 2:  // an earlier one again, its ASCII letters in capitals
                // Before a first address is known there is none to repeat, and the new one is used
                // as it is.
                if (!expected.isEmpty()) {
                    address = expected.at(random.bounded(int(expected.size())));
                    for (QChar &c : address)
                        if (c >= u'a' && c <= u'z')
                            c = c.toUpper();
                }
                text += u'<' + address + u'>';
                break;
            default:
                text += address;
            }
            if (!address.isEmpty()) {
                // Counts repeats too: found is the number of records, and expected holds the
                // addresses stored.
                ++found;
                // The first spelling is the one stored, so a later one in capitals adds nothing to
                // the expected list.
                if (!seen.contains(address.toLower()))
                    expected << address;
                seen.insert(address.toLower());
            }
            text += QLatin1String(separators[random.bounded(int(std::size(separators)))]);
        }
        // The characters beyond ASCII used here, ë and the angle quotation marks, have the same
        // codes in Latin-1 and Windows-1252, so toLatin1 gives a valid Windows-1252 file.
        const QByteArray bytes = encoding == QLatin1String("UTF-8")      ? text.toUtf8()
                                 : encoding == QLatin1String("UTF-16LE") ? utf16le(text)
                                                                         : text.toLatin1();
        ImportFixture fx;
        ImportRun run(addressesRequest(fx.file(bytes)));
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        // The maximum comes from counting the addresses ahead of the import, so that count too
        // must neither miss nor double one that lies across two reads.
        QCOMPARE(run.progressMaximum(), found);
        QCOMPARE(run.counts().added + run.counts().duplicates, found);
        QCOMPARE(fx.column(), expected);
        QCOMPARE(run.counts().added, expected.size());
    }

    void reportByteForByte_data()
    {
        QTest::addColumn<bool>("fields");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("processed");
        // The same 1,234 bytes with each locale's own grouping. French uses a narrow no-break
        // space, which takes three bytes in UTF-8, so the report must be written as UTF-8.
        QTest::newRow("by fields, German") << true << "de_DE" << QByteArray("1.234");
        QTest::newRow("by fields, English") << true << "en_US" << QByteArray("1,234");
        QTest::newRow("addresses, French") << false << "fr_FR" << QByteArray("1\xE2\x80\xAF" "234");
    }

    void reportByteForByte()
    {
        QFETCH(bool, fields);
        QFETCH(QString, locale);
        QFETCH(QByteArray, processed);
        ImportFixture fx;
        // A default-constructed QLocale is a copy of the present default, kept here to be put
        // back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        QByteArray bytes = "a@x.com,Ann\r\nnone,x\r\nA@x.com,Anne\r\n\xC3\xA9@x.com,";
        // Fills the last line with blanks up to exactly 1,234 bytes, the smallest kind of number
        // that shows a thousands separator.
        bytes += QByteArray(1234 - bytes.size(), ' ');
        ImportRun run(fields ? fieldsRequest(fx.file(bytes), {1, 0, 2})
                             : addressesRequest(fx.file(bytes)));
        run.run();
        // Put back before the comparison, as a failure there would leave the locale changed for
        // the tests that follow.
        QLocale::setDefault(before);
        // The two modes differ in one line: "none" is an ignored record by fields and plain text
        // by addresses. That makes 2 ignored against 1. There is no "Not Added" line, as nothing
        // failed to be stored.
        const QByteArray expected =
            fields ? "Import Started\r\n--------------\r\n\r\n"
                     "Email Added : a@x.com\r\nEmail Ignored : none\r\n"
                     "Email Duplicated : A@x.com\r\nEmail Ignored : \xC3\xA9@x.com\r\n"
                     "\r\nProcessed : " + processed + " Bytes\r\n\r\n"
                     "Added : 1\r\nIgnored : 2\r\nDuplicates : 1\r\n\r\n"
                     "----------------\r\nImport Completed"
                   : "Import Started\r\n--------------\r\n\r\n"
                     "Email Added : a@x.com\r\nEmail Duplicated : A@x.com\r\n"
                     "Email Ignored : \xC3\xA9@x.com\r\n"
                     "\r\nProcessed : " + processed + " Bytes\r\n\r\n"
                     "Added : 1\r\nIgnored : 1\r\nDuplicates : 1\r\n\r\n"
                     "----------------\r\nImport Completed";
        QCOMPARE(ImportFixture::report(), expected);
    }

    // A file without a byte completes like any other: the report has its head and its end with
    // zeros, and no record lines between.
    void emptyRunStillWritesTheReport()
    {
        ImportFixture fx;
        ImportRun run(fieldsRequest(fx.file(QByteArray()), {1}));
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        QCOMPARE(ImportFixture::report(),
                 QByteArray("Import Started\r\n--------------\r\n\r\n\r\nProcessed : 0 Bytes"
                            "\r\n\r\nAdded : 0\r\nIgnored : 0\r\nDuplicates : 0\r\n\r\n"
                            "----------------\r\nImport Completed"));
    }

    // A cancel asked for during the turn after record k: record k is the last.
    void cancelAfterRecordK_data()
    {
        QTest::addColumn<bool>("fields");
        QTest::addColumn<int>("k");
        QTest::newRow("by fields, after 1") << true << 1;
        QTest::newRow("by fields, after 7") << true << 7;
        QTest::newRow("addresses, after 5") << false << 5;
    }

    void cancelAfterRecordK()
    {
        QFETCH(bool, fields);
        QFETCH(int, k);
        ImportFixture fx;
        QByteArray bytes;
        for (int i = 0; i < 20; ++i)
            bytes += QStringLiteral("r%1@x.com,N%1\r\n").arg(i).toLatin1();
        const QByteArray size = QByteArray::number(bytes.size());
        ImportRun run(fields ? fieldsRequest(fx.file(bytes), {1, 0, 2})
                             : addressesRequest(fx.file(bytes)));
        // The run has to yield after each record for the cancel to fall exactly after record k.
        run.setTimeSlice(0);
        int turns = 0;
        run.setYield([&] {
            ++turns;
            // k is at least 1, so the turns before the first record, with progress 0, do not
            // cancel.
            if (run.progressValue() == k)
                run.requestCancel();
        });
        QCOMPARE(run.run(), ImportRun::Result::Cancelled);
        QCOMPARE(run.counts().added, k);
        QCOMPARE(run.progressValue(), k);
        // The maximum stays at the 20 records counted; a cancel does not pull it down to what was
        // done.
        QCOMPARE(run.progressMaximum(), 20);
        QCOMPARE(ImportFixture::reportRecords().size(), k);
        // Records are numbered from 0, so after 7 of them the last is r6.
        QCOMPARE(ImportFixture::reportRecords().last(),
                 QStringLiteral("Email Added : r%1@x.com").arg(k - 1));
        // What was imported is committed and stays; the end lines give the whole size.
        QCOMPARE(fx.column().size(), k);
        QVERIFY(ImportFixture::report().contains(
            "Processed : " + size + " Bytes\r\n\r\nAdded : " + QByteArray::number(k) + "\r\n"));
        QVERIFY(turns >= k);
    }

    void fortyThousandRecords_data()
    {
        QTest::addColumn<bool>("fields");
        QTest::newRow("by fields") << true;
        QTest::newRow("addresses") << false;
    }

    void fortyThousandRecords()
    {
        QFETCH(bool, fields);
        ImportFixture fx;
        {
            // One address already in the group, in another letter case.
            GroupDatabase db = OpenGroupDatabase();
            db.InsertRecipientEmail(fx.groupId, QStringLiteral("USER7@EXAMPLE.COM"));
        }
        QByteArray bytes;
        qint64 invalid = 0;
        qint64 repeats = 0;
        for (int i = 0; i < 40000; ++i) {
            // Tested first, because these numbers also end in 9 and would pass for repeats below.
            if (i % 20 == 19) {
                bytes += "no address here,Nobody\r\n";
                ++invalid;
            } else if (i % 10 == 9) {
                bytes += QStringLiteral("User%1@Example.com,Again\r\n").arg(i - 9).toLatin1();
                ++repeats;
            } else {
                bytes += QStringLiteral("user%1@example.com,Name %1\r\n").arg(i).toLatin1();
            }
        }
        ImportRun run(fields ? fieldsRequest(fx.file(bytes), {1, 0, 2})
                             : addressesRequest(fx.file(bytes)));
        // 997 divides neither 40,000 nor 38,000, the record counts of the two modes, so the last
        // batch is a partial one and its commit is tested as well.
        run.setRecordsPerCommit(997);
        // The log copy is made to catch up after nearly every commit.
        run.setMaxLogFrames(20);
        int turns = 0;
        run.setYield([&] { ++turns; });
        run.setTimeSlice(0);
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        // 40,000 lines less 2,000 without an address and 2,000 repeats leave 36,000 different
        // addresses. One of them was in the group before, so 35,999 are added and 2,001 are
        // duplicates.
        const qint64 unique = 40000 - invalid - repeats;
        QCOMPARE(run.counts().added, unique - 1);
        QCOMPARE(run.counts().duplicates, repeats + 1);
        QCOMPARE(run.counts().ignored, fields ? invalid : 0);
        QCOMPARE(run.counts().notAdded, 0);
        // The row that was there before makes up for the one not added, so the group holds all
        // 36,000.
        QCOMPARE(fx.column().size(), unique);
        // By addresses, the lines without one are no records, and the maximum is 38,000.
        QCOMPARE(run.progressMaximum(), fields ? 40000 : 40000 - invalid);
        QCOMPARE(run.progressValue(), run.progressMaximum());
        QCOMPARE(ImportFixture::reportRecords().size(), run.progressValue());
        QVERIFY(turns >= run.progressValue());
    }

    // A record whose insert fails is reported and counted as not added, never as added.
    void failedInsert()
    {
        ImportFixture fx;
        {
            GroupDatabase db = OpenGroupDatabase();
            // RAISE(ABORT) undoes the one insert and leaves the transaction open, so the records
            // around it are kept. Its text comes back as the reason in the report.
            QVERIFY(db.connection().executeScript(
                "CREATE TRIGGER Refuse BEFORE INSERT ON [Emails] "
                "WHEN NEW.[G-Email] LIKE 'bad%' BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        }
        ImportRun run(
            fieldsRequest(fx.file("a@x.com,A\r\nbad@x.com,B\r\nc@x.com,C"), {1, 0, 2}));
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        QCOMPARE(fx.column(), QStringList({"a@x.com", "c@x.com"}));
        QCOMPARE(run.counts().added, 2);
        QCOMPARE(run.counts().notAdded, 1);
        QCOMPARE(ImportFixture::reportRecords(),
                 QStringList({"Email Added : a@x.com", "Email Not Added : bad@x.com",
                              "Email Added : c@x.com"}));
        // The line "Not Added" appears because there is something to count; a report without
        // failures has no such line.
        QVERIFY(ImportFixture::report().contains(
            "Duplicates : 0\r\nNot Added : 1 (refused)\r\n\r\n"));
    }

    // A failure that takes the open transaction with it: the records stored in it are
    // lost, so they are reported as not added; the next transaction goes on.
    void lostTransaction()
    {
        ImportFixture fx;
        {
            GroupDatabase db = OpenGroupDatabase();
            // RAISE(ROLLBACK) ends the whole open transaction, not just the failing insert, and
            // takes the records stored in it along.
            QVERIFY(db.connection().executeScript(
                "CREATE TRIGGER Lose BEFORE INSERT ON [Emails] "
                "WHEN NEW.[G-Email] = 'r3@x.com' BEGIN SELECT RAISE(ROLLBACK, 'lost'); END;"));
        }
        QByteArray bytes;
        for (int i = 0; i < 8; ++i)
            bytes += QStringLiteral("r%1@x.com\r\n").arg(i).toLatin1();
        ImportRun run(addressesRequest(fx.file(bytes)));
        // Batches of three: r0 to r2 are one, and r3 begins the next.
        run.setRecordsPerCommit(3);
        QCOMPARE(run.run(), ImportRun::Result::Completed);
        // r0 to r2 were committed; r3 lost itself alone, as its batch had just begun.
        QCOMPARE(fx.column(), QStringList({"r0@x.com", "r1@x.com", "r2@x.com", "r4@x.com",
                                           "r5@x.com", "r6@x.com", "r7@x.com"}));
        QCOMPARE(run.counts().notAdded, 1);

        // A second fixture gives an empty group again. OpenGroupDatabase then opens the new
        // fixture's database, so the trigger has to be created there as well.
        ImportFixture again;
        {
            GroupDatabase db = OpenGroupDatabase();
            // Fails on r4, one record into the second batch, so that this time an earlier record
            // is lost with it.
            QVERIFY(db.connection().executeScript(
                "CREATE TRIGGER Lose BEFORE INSERT ON [Emails] "
                "WHEN NEW.[G-Email] = 'r4@x.com' BEGIN SELECT RAISE(ROLLBACK, 'lost'); END;"));
        }
        ImportRun second(addressesRequest(again.file(bytes)));
        second.setRecordsPerCommit(3);
        second.run();
        // r3 was stored in the batch that r4 lost.
        QCOMPARE(again.column(), QStringList({"r0@x.com", "r1@x.com", "r2@x.com", "r5@x.com",
                                              "r6@x.com", "r7@x.com"}));
        // r0 to r2 and r5 to r7 are stored; r3 and r4 are not.
        QCOMPARE(second.counts().added, 6);
        QCOMPARE(second.counts().notAdded, 2);
        // The insert of r3 had succeeded, and yet its line says that it was not added. A report
        // line can be final only when its batch is committed or lost.
        QCOMPARE(ImportFixture::reportRecords().mid(3, 2),
                 QStringList({"Email Not Added : r3@x.com", "Email Not Added : r4@x.com"}));
    }

    // The report on a full disk is not left cut short as if it were the whole record.
    void reportOnAFullDisk()
    {
        ImportFixture fx;
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        const QString usual = Folders::tempFolder();
        const QString temp = disk.filePath(QStringLiteral("Temp"));
        QVERIFY(QDir().mkpath(temp));
        // Sends the report to the small disk while the database stays where it was, so that only
        // the report can fail.
        Folders::setTempFolder(temp);
        QVERIFY(disk.fill());
        QByteArray addresses;
        for (int i = 0; i < 2000; ++i)
            addresses += "r" + QByteArray::number(i) + "@x.com\r\n";
        ImportRun run(addressesRequest(fx.file(addresses)));
        const ImportRun::Result result = run.run();
        // Asked while the temp folder is still the small disk; after the next line the question
        // would be about another file.
        const bool reportLeft = ImportReport::exists();
        Folders::setTempFolder(usual);
        // A report that cannot be written does not stop the import or undo it: the 2,000
        // recipients are stored.
        QCOMPARE(result, ImportRun::Result::Completed);
        QCOMPARE(run.counts().added, 2000);
        QVERIFY(!reportLeft);
    }

    // Three runs that cannot import, each for another reason. The order matters: the last one
    // removes the database.
    void refusedRuns()
    {
        ImportFixture fx;
        ImportRequest missing = addressesRequest(QStringLiteral("/nonexistent/file.txt"));
        ImportRun unreadable(missing);
        // The group exists, so the run gets as far as the file. It still writes a report with its
        // end lines.
        QCOMPARE(unreadable.run(), ImportRun::Result::FileUnreadable);
        QVERIFY(ImportFixture::report().endsWith("Import Completed"));

        ImportRequest noGroup = addressesRequest(fx.file("a@x.com"));
        noGroup.groupName = QStringLiteral("Gone");
        // A run without its group leaves no report, and the one from the run above is gone as
        // well, so it cannot be mistaken for this run's.
        QCOMPARE(ImportRun(noGroup).run(), ImportRun::Result::NoGroup);
        QVERIFY(!ImportReport::exists());

        QFile::remove(fx.fileName());
        ImportRun noDatabase(addressesRequest(fx.file("a@x.com")));
        QCOMPARE(noDatabase.run(), ImportRun::Result::NoDatabase);
        // The reason is the system's text for a missing file: the run does not create a new, empty
        // database in its place.
        QVERIFY2(noDatabase.databaseFailure().startsWith(
                     QStringLiteral("The recipient database could not be opened (%1).")
                         .arg(qt_error_string(ENOENT))),
                 qPrintable(noDatabase.databaseFailure()));
    }

    void unwritableDatabaseFolderIsSaidSo()
    {
        ImportFixture fx;
        // Written while the folder can still be changed.
        const QString input = fx.file("ann@example.org\r\n");
        ReadOnlyFolder readOnly(fx.dir.path());
        // Not each system or user can be kept from writing to a folder; without that the test has
        // nothing to show and is skipped.
        if (!readOnly.ok())
            QSKIP("no way to make a folder read-only here");
        RecipientImport import;
        fx.prompts.answerMessage(MessageAnswer::Ok);   // the opt-in question
        ImportChoices c;
        c.fileName = input;
        c.groupCount = 1;
        c.groupName = QStringLiteral("Friends");
        import.import(c);
        const QStringList messages = fx.prompts.messages();
        // The opt-in question and then the failure, with no summary of counts after it.
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages.last().startsWith(QLatin1String("The recipient database could not be opened (")),
                 qPrintable(messages.last()));
        // The message names the database file in the platform's own way of writing paths, so that
        // the user can find it.
        QVERIFY(messages.last().contains(QDir::toNativeSeparators(fx.fileName())));
        QVERIFY(messages.last().endsWith(QLatin1String("No recipient was imported.")));
        // Nothing was stored, so ImportDone must not be set.
        QVERIFY(!ImportDone);
    }
};

// This main creates a QCoreApplication only, so the tests run without a display; a test that needs
// a widget belongs with those of the window.
QTEST_GUILESS_MAIN(ImportRunTest)
#include "tst_importrun.moc"
