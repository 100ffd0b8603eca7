/*
 * Checks how import text files are cut into lines and records, decoded, split into fields and
 * offered as mapping entries. The usual path through a test is that a data row supplies raw bytes,
 * writeFile puts them into a temporary directory, and a reader or RecipientImport::mappingEntries
 * gets the file name. The readers are checked from the lowest layer up: lines first, then
 * decoding, then records with quotation, then fields. In many tests the same file also goes
 * through SurveyImportFile, so that its count of lines or records has to agree with what the
 * reader handed out.
 */
#include "transfer/ImportFields.h"
#include "transfer/ImportTextFile.h"
#include "transfer/RecipientImport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Returns the full path of the written file, or an empty string when it cannot be opened for
// writing. The name is fixed, so a second call with the same directory replaces the first file.
// The QFile is local: its destructor closes it and flushes the bytes before the caller can open
// the path for reading.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString name = dir.filePath(QStringLiteral("import.txt"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    return name;
}

// The text as UTF-16 bytes: a leading U+FEFF becomes the byte-order mark.
QByteArray utf16(const QString &text, bool bigEndian)
{
    // The two bytes of a code unit are placed by hand, so the result does not depend on the byte
    // order of the machine running the test. A character beyond U+FFFF is two QChars here and
    // comes out as its two surrogates, high half first.
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Reads to the end with an ImportLineReader and returns the raw, undecoded lines without their
// line ends. A file that cannot be opened gives an empty list.
QList<QByteArray> readLines(const QString &fileName)
{
    QList<QByteArray> lines;
    ImportLineReader reader;
    if (!reader.open(fileName))
        return lines;
    QByteArray line;
    while (reader.readLine(&line))
        lines << line;
    return lines;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot without that ending, which is then called once for each row, so the two names must stay in
// step.
class ImportTextTest : public QObject
{
    Q_OBJECT

private slots:
    void lines_data()
    {
        // The type given to addColumn must be the very type that QFETCH names in the test, and the
        // name must match as well; a mismatch shows up when the test runs, not when it is
        // compiled.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("expected");
        using L = QList<QByteArray>;
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
        QTest::newRow("LF") << QByteArray("a\nb\n") << L{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb\r") << L{"a", "b"};
        QTest::newRow("no last line end") << QByteArray("a\r\nb") << L{"a", "b"};
        // Each line end is decided where it stands: CR LF, CR and LF alone each end one.
        QTest::newRow("LF inside a CR LF file") << QByteArray("a\nb\r\nc\rd")
                                                << L{"a", "b", "c", "d"};
        QTest::newRow("stray CR in an LF file")
            << QByteArray("a,Ann\nb,Bob\rc,Cy\nd,Di\n") << L{"a,Ann", "b,Bob", "c,Cy", "d,Di"};
        // The order matters: CR followed by LF is one line end, but LF followed by CR is two,
        // which leaves an empty line between them.
        QTest::newRow("LF before CR") << QByteArray("a\n\rb") << L{"a", "", "b"};
        QTest::newRow("LF file") << QByteArray("a\n\nb") << L{"a", "", "b"};
        QTest::newRow("empty lines") << QByteArray("\r\n\r\nx") << L{"", "", "x"};
        // No bytes means no lines, not one empty line.
        QTest::newRow("empty file") << QByteArray() << L{};
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "a,b\r\nc")
                                         << L{"a,b", "c"};
        // U+FEFF is dropped as a mark at the very start of the file; at the start of a later line
        // its three bytes stay in the data.
        QTest::newRow("mark only at the start")
            << QByteArray("a\n\xEF\xBB\xBF" "b") << L{"a", "\xEF\xBB\xBF" "b"};
        // Lines across the reader's pieces, with a CR LF split between two of them.
        const QByteArray longLine(64 * 1024 - 1, 'x');
        // longLine is 65,535 bytes, so the CR is the last byte of the first 64 KiB and the LF the
        // first byte after it. A reader that forgot the CR at the seam would report an extra empty
        // line.
        QTest::newRow("CR LF across pieces")
            << longLine + "\r\n" + longLine + "y\r\nz" << L{longLine, longLine + "y", "z"};
        // The file is exactly 65,536 bytes and ends in a CR. The reader has to look for an LF that
        // never comes, and must still end the line once, with no empty line after it.
        QTest::newRow("CR at the end of a piece")
            << longLine + "\r" << L{longLine};
        // Here the LF does follow in the next piece and has to be taken as part of the CR's line
        // end, not as an empty line before "b".
        QTest::newRow("CR at the end of a piece, LF after it")
            << longLine + "\r\nb" << L{longLine, "b"};
    }

    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, expected);
        QTemporaryDir dir;
        const QString name = writeFile(dir, bytes);
        QCOMPARE(readLines(name), expected);
        // The survey counts on its own call, so this catches a change to the line rules that
        // reaches one of the two and not the other.
        QCOMPARE(SurveyImportFile(name).lines, expected.size());
    }

    // A line longer than the bound is one line all the same: its start is kept up to the
    // bound, never cutting a UTF-8 character, and the line after it is read as it is.
    void overlongLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("kept");
        QTest::addColumn<bool>("overlong");
        const qsizetype max = ImportLineReader::MaxLineBytes;
        // The five bytes past the bound are dropped, and so is the line end after them: the next
        // read must start at "next", not in the rest of the long line.
        QTest::newRow("ASCII") << QByteArray(max + 5, 'x') + "\r\nnext" << max << true;
        // Reaching the bound is allowed; the flag is for lines from which something was dropped.
        QTest::newRow("exactly the bound is no cut")
            << QByteArray(max, 'x') + "\nnext" << max << false;
        // "ö" is two bytes: the bound falls between them.
        QTest::newRow("UTF-8 character across the bound")
            << QByteArray(max - 1, 'x') + "\xC3\xB6" + QByteArray(3 * max, 'y') + "\rnext"
            << max - 1 << true;
        // Two of the character's four bytes would still fit below the bound, but half a character
        // is not kept, so the cut moves back to max - 2.
        QTest::newRow("four bytes across the bound")
            << QByteArray(max - 2, 'x') + "\xF0\x9F\x98\x80" + "z\nnext" << max - 2 << true;
        // The byte F6 cannot occur in UTF-8, so there is no character to protect: max - 1 letters
        // and the first F6 are kept, which is max bytes.
        QTest::newRow("Windows-1252 cut anywhere")
            << QByteArray(max - 1, 'x') + "\xF6\xF6\xF6\xF6\xF6\nnext" << max << true;
        QTest::newRow("last line of the file") << QByteArray(max + 1, 'x') << max << true;
    }

    void overlongLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, kept);
        QFETCH(bool, overlong);
        QTemporaryDir dir;
        const QString name = writeFile(dir, bytes);
        ImportLineReader reader;
        QVERIFY(reader.open(name));
        QByteArray line;
        QVERIFY(reader.readLine(&line));
        QCOMPARE(reader.overlong(), overlong);
        QCOMPARE(line, bytes.first(kept));
        // A cut inside a character would turn a valid UTF-8 line into an invalid one, and it would
        // then be decoded as Windows-1252. Rows whose bytes are not UTF-8 to begin with are
        // excused.
        QVERIFY(IsValidUtf8(line) || !IsValidUtf8(bytes));
        // Taken from the data and not from a column: rows with a second line end in "next", the
        // others must report the end of the file at once.
        const bool more = bytes.endsWith("next");
        QCOMPARE(reader.readLine(&line), more);
        if (more) {
            QCOMPARE(line, QByteArray("next"));
            // The flag describes the line just read, so it must be cleared again by a line of
            // normal length.
            QVERIFY(!reader.overlong());
            QCOMPARE(reader.lineNumber(), 2);
        }
        QVERIFY(!reader.readLine(&line));
        QCOMPARE(SurveyImportFile(name).lines, more ? 2 : 1);
        // The size covers the whole file, including the dropped part of a long line and the line
        // ends.
        QCOMPARE(SurveyImportFile(name).bytes, bytes.size());
    }

    // A record is decoded as a whole: UTF-8 when it is valid UTF-8, else Windows-1252.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("ASCII") << QByteArray("Smith\r\n") << QStringList{"Smith"};
        QTest::newRow("UTF-8") << QByteArray("J\xC3\xB6rg \xE2\x82\xAC\r\n")
                               << QStringList{"Jörg €"};
        QTest::newRow("Windows-1252") << QByteArray("J\xF6rg \x80 \x93q\x94\r\n")
                                      << QStringList{"Jörg \u20AC \u201Cq\u201D"};
        // Each line is judged alone: the E9 in the second line makes that one Windows-1252, while
        // the lines around it, being valid UTF-8, keep their own reading.
        QTest::newRow("one stray byte spoils only its line")
            << QByteArray("J\xC3\xB6rg\r\nRen\xE9\r\nM\xC3\xBCller")
            << QStringList{"Jörg", "René", "Müller"};
        // C0 AF has the shape of a two-byte sequence but is not valid UTF-8, so the two bytes are
        // read as two Windows-1252 characters.
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << QStringList{"À¯"};
        // ED A0 80 would encode a surrogate, which UTF-8 forbids. The fallback gives three
        // characters, the middle one a no-break space.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QStringList{"í\u00A0€"};
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80")
                                    << QStringList{"\U0001F600"};
        // The sequence for the euro sign lacks its third byte, so the whole line falls back: E2
        // becomes U+00E2 and 82 becomes U+201A.
        QTest::newRow("cut short") << QByteArray("a\xE2\x82") << QStringList{"a\u00E2\u201A"};
        QTest::newRow("U+FEFF inside a line is kept")
            << QByteArray("\xEF\xBB\xBF" "a\r\n\xEF\xBB\xBF" "b\xEF\xBB\xBF" "c")
            << QStringList{"a", QChar(0xFEFF) + QStringLiteral("b\uFEFF" "c")};
        // The length is passed because the literal holds zero bytes, at which a plain QByteArray
        // conversion would stop. It must be corrected whenever the bytes are changed. The last
        // four bytes are the units D83D and DE00, which make U+1F600.
        QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFEJ\0\xF6\0r\0g\0\r\0\n\0=\xD8\0\xDE", 18)
                                  << QStringList{"Jörg", "\U0001F600"};
        QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF\0J\0\xF6\0\r\0\n\0x", 12)
                                  << QStringList{"Jö", "x"};
        // The file is read in pieces of 64 KiB: a surrogate pair on file bytes 65,534 to
        // 65,537 has its halves in two of them.
        const QString upToTheSeam(32766, u'x');  // after the byte-order mark
        // The mark takes 2 bytes and the 32,766 letters 65,532, so the pair starts at byte 65,534.
        // Decoding each piece by itself would give two broken halves instead of one character.
        QTest::newRow("UTF-16LE, a pair across the pieces")
            << utf16(QChar(0xFEFF) + upToTheSeam + QStringLiteral("\U0001F600\r\ny"), false)
            << QStringList{upToTheSeam + QStringLiteral("\U0001F600"), "y"};
        QTest::newRow("UTF-16BE, a pair across the pieces")
            << utf16(QChar(0xFEFF) + upToTheSeam + QStringLiteral("\U00020BB7\r\ny"), true)
            << QStringList{upToTheSeam + QStringLiteral("\U00020BB7"), "y"};
        // What is no character shows as one replacement character where it stood.
        QTest::newRow("UTF-16LE, an odd last byte")
            << QByteArray("\xFF\xFEJ\0o\0", 6) + 'x' << QStringList{"Jo\uFFFD"};
        // The unit D83D waits for a second half, and the file ends first. It must neither vanish
        // nor hold back the line.
        QTest::newRow("UTF-16LE, a pair's first half last")
            << QByteArray("\xFF\xFEJ\0=\xD8", 6) << QStringList{"J\uFFFD"};
        // DE00 is a second half with no first before it, and D83D is a first half followed by CR.
        // Each becomes one U+FFFD, and the CR after the broken half still ends the line.
        QTest::newRow("UTF-16BE, a half alone")
            << QByteArray("\xFE\xFF\xDE\0\0J\xD8=\0\r\0\n", 12)
            << QStringList{"\uFFFDJ\uFFFD"};
    }

    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        const QString name = writeFile(dir, bytes);
        QStringList decoded;
        for (const QByteArray &line : readLines(name))
            decoded << DecodeImportLine(line);
        QCOMPARE(decoded, lines);
        const ImportFileSurvey survey = SurveyImportFile(name);
        // Tells an empty or badly cut result apart from a file that could not be read at all.
        QVERIFY(survey.readable);
        QCOMPARE(survey.lines, lines.size());
        QCOMPARE(survey.bytes, bytes.size());
    }

    // With quotation a line end inside a quoted field belongs to the record.
    void quotedRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("LF inside quotes, CR LF records")
            << QByteArray("a,\"one\ntwo\"\r\nb,c\r\n") << QStringList{"a,\"one\ntwo\"", "b,c"};
        QTest::newRow("CR LF inside quotes")
            << QByteArray("\"x\r\ny\",z\r\nw") << QStringList{"\"x\r\ny\",z", "w"};
        QTest::newRow("LF file, LF inside quotes")
            << QByteArray("\"x\ny\",z\nw\n") << QStringList{"\"x\ny\",z", "w"};
        // The two marks before the first line break stand for one quotation mark in the text, so
        // the field is still open there and the break belongs to it. The single mark after "b"
        // closes it.
        QTest::newRow("doubled quotes do not close")
            << QByteArray("\"a\"\"\r\nb\"\r\nc") << QStringList{"\"a\"\"\r\nb\"", "c"};
        // A mark opens a quoted field only at the field's start. Otherwise the one after "ab"
        // would draw the next line into the record.
        QTest::newRow("a quote inside an unquoted field is text")
            << QByteArray("ab\"c\r\nd") << QStringList{"ab\"c", "d"};
        // A quoted value across two lines is one text in one encoding.
        QTest::newRow("a record decoded as a whole")
            << QByteArray("\"J\xC3\xB6rg\r\nRen\xE9\",x\r\n\"J\xC3\xB6rg\r\nRen\xC3\xA9\"")
            << QStringList{"\"J\u00C3\u00B6rg\r\nRené\",x", "\"Jörg\r\nRené\""};
        QTest::newRow("U+FEFF after a line break inside quotes")
            << QByteArray("\"a\n\xEF\xBB\xBF" "b\",c") << QStringList{"\"a\n\uFEFF" "b\",c"};
        // Blanks between the delimiter and the mark do not count as field text, so the field is
        // still a quoted one. The record itself keeps them; trimming is left to SplitImportLine.
        QTest::newRow("blanks before the quotation mark")
            << QByteArray("a, \"x\r\ny\" , b\r\nc") << QStringList{"a, \"x\r\ny\" , b", "c"};
        QTest::newRow("stray CR inside quotes in an LF file")
            << QByteArray("a,\"x\ry\"\nb,c\n") << QStringList{"a,\"x\ry\"", "b,c"};
        // Malformed: the record is its first line, and the lines after it are read.
        QTest::newRow("unclosed quote at the end of the file")
            << QByteArray("\"a\r\nb\r\nc") << QStringList{"\"a", "b", "c"};
        // The mark before Bob is not closed anywhere in the rest of the file. The record shrinks
        // to its own line, so one bad row does not swallow the good ones after it.
        QTest::newRow("unclosed quote in the middle")
            << QByteArray("x\r\ns2,\"Bob,Smith\r\ns3,Cy\r\ns4,Di\r\n")
            << QStringList{"x", "s2,\"Bob,Smith", "s3,Cy", "s4,Di"};
    }

    void quotedRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, records);
        QTemporaryDir dir;
        const QString name = writeFile(dir, bytes);
        ImportRecordReader reader;
        // The arguments are the delimiter and whether quotation is on. The reader needs the
        // delimiter because a field's start decides whether a mark opens a quoted field.
        QVERIFY(reader.open(name, u',', true));
        QStringList read;
        QString record;
        while (reader.readRecord(&record))
            read << record;
        QCOMPARE(read, records);
        QCOMPARE(SurveyImportFile(name, u',', true).lines, records.size());
    }

    // What the reader says of each record: the flaw and the numbers of its first and
    // last lines. A line past the bound inside a quoted field is read on, not kept, up to
    // the field's closing mark, also where that mark lies in the line's dropped part.
    void malformedRecords()
    {
        QTemporaryDir dir;
        const QByteArray big(ImportLineReader::MaxLineBytes + 10, 'x');
        const QString name = writeFile(dir, "a,\"1\r\n2\"\r\nc," + big + "\r\nd,\"x\n" + big
                                                + "\"\ne\nd2,\"y\r\n" + big + "\r\ne,f\r\n\"\r\ng"
                                                + "\nb,\"open\r\nf");
        ImportRecordReader reader;
        QVERIFY(reader.open(name, u',', true));
        using Flaw = ImportRecordReader::Flaw;
        using Read = std::tuple<Flaw, qint64, qint64>;
        const QList<Read> expected = {
            {Flaw::None, 1, 2},     {Flaw::Overlong, 3, 3}, {Flaw::Overlong, 4, 5},
            {Flaw::None, 6, 6},     {Flaw::Overlong, 7, 10}, {Flaw::None, 11, 11},
            {Flaw::Unclosed, 12, 12}, {Flaw::None, 13, 13}};
        QList<Read> read;
        QString record;
        while (reader.readRecord(&record))
            read.append({reader.flaw(), reader.lineNumber(), reader.lastLineNumber()});
        QCOMPARE(read, expected);
        // The call that returned false at the end of the file has left the last record in place.
        QCOMPARE(record, QStringLiteral("f"));
        QCOMPARE(SurveyImportFile(name, u',', true).lines, expected.size());
    }

    // A quoted field past the record bound is left out whole when its mark closes, the
    // record named by its first line and the line where it stopped being kept; only a
    // mark never closed before the end of the file makes its first line a record alone,
    // and the lines after it records of their own.
    void recordBound_data()
    {
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<QList<ImportRecordReader::Flaw>>("flaws");
        QTest::addColumn<QStringList>("records");
        using Flaw = ImportRecordReader::Flaw;
        const QString y(1000 * 1000, u'y');
        QTest::newRow("closed past the bound")
            << QByteArray("b,\"closed\"") << QList<Flaw>{Flaw::TooLong, Flaw::None}
            << QStringList{"a,\"open", "c,d"};
        // With no mark in the last line the field stays open to the end of the file, and the eight
        // lines come out as eight records, the first one flawed.
        QTest::newRow("never closed")
            << QByteArray("b,closed")
            << QList<Flaw>{Flaw::Unclosed, Flaw::None, Flaw::None, Flaw::None, Flaw::None,
                           Flaw::None, Flaw::None, Flaw::None}
            << QStringList{"a,\"open", y, y, y, y, y, "b,closed", "c,d"};
    }

    void recordBound()
    {
        QFETCH(QByteArray, last);
        QFETCH(QList<ImportRecordReader::Flaw>, flaws);
        QFETCH(QStringList, records);
        QTemporaryDir dir;
        QByteArray bytes = "a,\"open\r\n";
        // Five lines of a million bytes push the open field past the record bound, while each
        // alone stays under the line bound: the second row expects them back whole and without a
        // flaw.
        for (int i = 0; i < 5; ++i)
            bytes += QByteArray(1000 * 1000, 'y') + "\r\n";
        bytes += last + "\r\nc,d";
        const QString name = writeFile(dir, bytes);
        ImportRecordReader reader;
        QVERIFY(reader.open(name, u',', true));
        QList<ImportRecordReader::Flaw> readFlaws;
        QStringList read;
        QString record;
        while (reader.readRecord(&record)) {
            readFlaws << reader.flaw();
            read << record;
            if (reader.flaw() == ImportRecordReader::Flaw::TooLong) {
                QCOMPARE(reader.lineNumber(), 1);
                QCOMPARE(reader.stopLineNumber(), 6);
                QCOMPARE(reader.lastLineNumber(), 7);
            }
        }
        QCOMPARE(readFlaws, flaws);
        QCOMPARE(read, records);
        // Holds for both rows: lines that are handed out as records of their own after an unclosed
        // mark must not be counted twice.
        QCOMPARE(reader.bytesRead(), bytes.size());
        QCOMPARE(SurveyImportFile(name, u',', true).lines, records.size());
    }

    void splitQuoted_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "a,b,,c" << QStringList{"a", "b", "", "c"};
        QTest::newRow("delimiter inside") << "\"Smith, Jones & Co\",x"
                                          << QStringList{"Smith, Jones & Co", "x"};
        // In the second field the outer two marks enclose and the inner two stand for one, so four
        // marks give a single quotation mark.
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",\"\"\"\""
                                        << QStringList{"say \"hi\"", "\""};
        QTest::newRow("line break inside") << "\"one\r\ntwo\",3" << QStringList{"one\r\ntwo", "3"};
        // Blanks around an unquoted field go, and the apostrophe is ordinary text, not a quotation
        // mark.
        QTest::newRow("unquoted trimmed") << " a ,'b'" << QStringList{"a", "'b'"};
        QTest::newRow("blanks around quoted fields")
            << "a@b.com, \"Smith, Jr\" , Bob" << QStringList{"a@b.com", "Smith, Jr", "Bob"};
        // Text after the closing mark is added to the field together with the blank before it; the
        // blank before the delimiter is trimmed.
        QTest::newRow("text after the closing mark and a blank")
            << "\"a\" b ,c" << QStringList{"a b", "c"};
        QTest::newRow("blanks only") << "  ,\"\"  " << QStringList{"", ""};
        // Blanks inside the marks are part of the value, unlike those outside.
        QTest::newRow("blanks inside quotes") << "\" x \",y" << QStringList{" x ", "y"};
        QTest::newRow("one and two characters") << "a,ab,\"\"" << QStringList{"a", "ab", ""};
        QTest::newRow("text after the closing mark") << "\"a\"b,c" << QStringList{"ab", "c"};
        QTest::newRow("quote inside unquoted") << "a\"b,c" << QStringList{"a\"b", "c"};
        // The splitter does not fail on an open field: the rest of the record, delimiter included,
        // becomes its value.
        QTest::newRow("unclosed") << "\"a,b" << QStringList{"a,b"};
        // A delimiter at the end announces one more field, which is empty.
        QTest::newRow("trailing delimiter") << "a," << QStringList{"a", ""};
    }

    void splitQuoted()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitImportLine(record, u',', true), fields);
    }

    // Where the delimiter is a blank, blanks separate fields in both readings.
    void splitQuotedBySpace()
    {
        // Two blanks in a row enclose an empty field, as two commas would, so they must not be
        // merged or trimmed. The blank inside the marks does not separate.
        QCOMPARE(SplitImportLine(u"\"a b\"  c", u' ', true), QStringList({"a b", "", "c"}));
        QCOMPARE(SplitImportLine(u"a  c", u' ', false), QStringList({"a", "", "c"}));
    }

    void unreadableFile()
    {
        QVERIFY(!SurveyImportFile(QStringLiteral("/nonexistent/import.txt")).readable);
        // An unreadable file still yields a usable list with the one entry that needs no data.
        const QStringList entries = RecipientImport::mappingEntries(
            QStringLiteral("/nonexistent/import.txt"), QStringLiteral("Comma"), false);
        QCOMPARE(entries, QStringList{"Ignore"});
    }

    // Only a regular file is read: a pipe with no writer would block the open, and
    // a device would never end.
    void notARegularFile()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        for (const QString &name : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
            // The message names the path, since a bare failure inside the loop would not tell
            // which of the three was accepted.
            QVERIFY2(!SurveyImportFile(name).readable, qPrintable(name));
            ImportByteSource bytes;
            QVERIFY(!bytes.open(name));
        }
    }

    // Get Data: the entries every mapping list gets from the file's first line.
    void getData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("three words, Comma")
            << QByteArray("john@x.com,John,Smith\r\nnext,line") << "Comma" << false
            << QStringList{"Ignore", "Field 1 = john@x.com", "Field 2 = John",
                           "Field 3 = Smith"};
        QStringList twenty;
        QStringList offered{"Ignore"};
        // Builds v1 to v20 as the input but expects entries only up to field 18; the last two
        // values are not offered. The same limit appears in fieldNumbers_data and has to change
        // with it.
        for (int j = 1; j <= 20; ++j) {
            twenty << QStringLiteral("v%1").arg(j);
            if (j <= 18)
                offered << QStringLiteral("Field %1 = v%1").arg(j);
        }
        QTest::newRow("twenty fields") << twenty.join(u';').toLatin1() << "Semicolon" << false
                                       << offered;
        QTest::newRow("two blanks, Space")
            << QByteArray("John  Smith") << "Space" << false
            << QStringList{"Ignore", "Field 1 = John", "Field 2 = ", "Field 3 = Smith"};
        // Only blanks are trimmed. In the second field the blank after the last tab goes, while
        // the blank between "Smith" and that tab stays, as the tab shields it.
        QTest::newRow("blanks trimmed, tabs kept")
            << QByteArray("  a@x.com  ,\tSmith \t ,  ") << "Comma" << false
            << QStringList{"Ignore", "Field 1 = a@x.com", "Field 2 = \tSmith \t",
                           "Field 3 = "};
        QTest::newRow("Tab") << QByteArray("a@x.com\tJohn Smith\t") << "Tab" << false
                             << QStringList{"Ignore", "Field 1 = a@x.com",
                                            "Field 2 = John Smith", "Field 3 = "};
        QTest::newRow("Colon") << QByteArray("a:b") << "Colon" << false
                               << QStringList{"Ignore", "Field 1 = a", "Field 2 = b"};
        QTest::newRow("no delimiter: one field")
            << QByteArray("a@x.com John") << "Comma" << false
            << QStringList{"Ignore", "Field 1 = a@x.com John"};
        // The blanks around John are inside the marks and survive, which is why two blanks follow
        // the equals sign: one from the entry's format, one from the value.
        QTest::newRow("quoted")
            << QByteArray("\"a@x.com\",\" John \",\"Smith\"") << "Comma" << true
            << QStringList{"Ignore", "Field 1 = a@x.com", "Field 2 =  John ",
                           "Field 3 = Smith"};
        QTest::newRow("quoted field holding the delimiter")
            << QByteArray("\"Smith, John\",x") << "Comma" << true
            << QStringList{"Ignore", "Field 1 = Smith, John", "Field 2 = x"};
        QTest::newRow("quoted: blanks around the fields trimmed")
            << QByteArray("a@b.com, \"Smith, Jr\", Bob") << "Comma" << true
            << QStringList{"Ignore", "Field 1 = a@b.com", "Field 2 = Smith, Jr",
                           "Field 3 = Bob"};
        QTest::newRow("quoted: unquoted fields as they stand")
            << QByteArray("a,ab,abc") << "Comma" << true
            << QStringList{"Ignore", "Field 1 = a", "Field 2 = ab", "Field 3 = abc"};
        // With quotation the first record may span several lines, and the break stays in the
        // entry's text.
        QTest::newRow("quoted: a line break inside the first record")
            << QByteArray("\"a@x.com\",\"1 Main St\nFlat 2\"\r\nb@y.com,x\r\n") << "Comma" << true
            << QStringList{"Ignore", "Field 1 = a@x.com", "Field 2 = 1 Main St\nFlat 2"};
        QTest::newRow("UTF-16LE, Tab")
            << QByteArray("\xFF\xFEN\0a\0m\0e\0\t\0E\0\r\0\n\0", 18) << "Tab" << false
            << QStringList{"Ignore", "Field 1 = Name", "Field 2 = E"};
        QTest::newRow("empty file") << QByteArray() << "Comma" << false
                                    << QStringList{"Ignore"};
        // An empty first line offers no fields, and the second line is not taken in its place.
        QTest::newRow("empty first line") << QByteArray("\r\na,b") << "Comma" << false
                                          << QStringList{"Ignore"};
        QTest::newRow("LF file: first line only")
            << QByteArray("a@x.com,Ann\nb@y.com,Bob\n") << "Comma" << false
            << QStringList{"Ignore", "Field 1 = a@x.com", "Field 2 = Ann"};
        QTest::newRow("byte-order mark is not in the first field")
            << QByteArray("\xEF\xBB\xBF" "a@x.com,J\xC3\xB6rg") << "Comma" << false
            << QStringList{"Ignore", "Field 1 = a@x.com", "Field 2 = Jörg"};
        QTest::newRow("Windows-1252") << QByteArray("a@x.com,J\xF6rg") << "Comma" << false
                                      << QStringList{"Ignore", "Field 1 = a@x.com",
                                                     "Field 2 = Jörg"};
    }

    void getData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, delimiter);
        QFETCH(bool, quoted);
        QFETCH(QStringList, entries);
        QTemporaryDir dir;
        QCOMPARE(RecipientImport::mappingEntries(writeFile(dir, bytes), delimiter, quoted),
                 entries);
    }

    void fieldNumbers_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("number");
        QTest::newRow("Ignore") << "Ignore" << 0;
        QTest::newRow("1") << "Field 1 = a@x.com" << 1;
        QTest::newRow("9") << "Field 9 = " << 9;
        QTest::newRow("10") << "Field 10 = x" << 10;
        QTest::newRow("18") << "Field 18 = x" << 18;
        // Numbers outside 1 to 18 are read as 0, the same answer as for "Ignore".
        QTest::newRow("19") << "Field 19 = x" << 0;
        QTest::newRow("20") << "Field 20 = x" << 0;
        QTest::newRow("empty") << "" << 0;
        // A number without the equals sign after it is not a complete entry and gives 0 as well.
        QTest::newRow("short") << "Field 1" << 0;
    }

    void fieldNumbers()
    {
        QFETCH(QString, entry);
        QFETCH(int, number);
        QCOMPARE(ImportFieldNumber(entry), number);
        // The entry text is the only carrier of the number, so what ImportFieldEntry writes,
        // ImportFieldNumber must read back. Zero stands for no field and is left out.
        if (number > 0)
            QCOMPARE(ImportFieldNumber(ImportFieldEntry(number, QStringLiteral("v"))), number);
    }

    void delimiters()
    {
        QCOMPARE(ImportDelimiterNames(),
                 QStringList({"Tab", "Colon", "Space", "Comma", "Semicolon"}));
        // In the order of the names above, since the loop pairs the two by index: a new delimiter
        // needs its character at the same place.
        const QString characters = QStringLiteral("\t: ,;");
        for (int i = 0; i < characters.size(); ++i)
            QCOMPARE(ImportDelimiter(ImportDelimiterNames().at(i)), characters.at(i));
    }
};

// Runs the class without a GUI application, so no display is needed. The moc output is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(ImportTextTest)
#include "tst_importtext.moc"
