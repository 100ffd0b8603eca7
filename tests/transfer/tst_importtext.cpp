#include "transfer/ImportFields.h"
#include "transfer/ImportTextFile.h"
#include "transfer/RecipientImport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString name = dir.filePath(QStringLiteral("import.txt"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    return name;
}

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

class ImportTextTest : public QObject
{
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("expected");
        using L = QList<QByteArray>;
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
        QTest::newRow("LF") << QByteArray("a\nb\n") << L{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb\r") << L{"a", "b"};
        QTest::newRow("no last line end") << QByteArray("a\r\nb") << L{"a", "b"};
        QTest::newRow("mixed") << QByteArray("a\nb\r\nc\rd") << L{"a", "b", "c", "d"};
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << L{"a", "", "b"};
        QTest::newRow("empty lines") << QByteArray("\r\n\r\nx") << L{"", "", "x"};
        QTest::newRow("empty file") << QByteArray() << L{};
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "a,b\r\nc")
                                         << L{"a,b", "c"};
        QTest::newRow("mark only at the start")
            << QByteArray("a\n\xEF\xBB\xBF" "b") << L{"a", "\xEF\xBB\xBF" "b"};
        // Lines across the reader's pieces, with a CR LF split between two of them.
        const QByteArray longLine(64 * 1024 - 1, 'x');
        QTest::newRow("CR LF across pieces")
            << longLine + "\r\n" + longLine + "y\r\nz" << L{longLine, longLine + "y", "z"};
        QTest::newRow("CR at the end of a piece")
            << longLine + "\r" << L{longLine};
    }

    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, expected);
        QTemporaryDir dir;
        const QString name = writeFile(dir, bytes);
        QCOMPARE(readLines(name), expected);
        QCOMPARE(SurveyImportFile(name).lines, expected.size());
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("ASCII") << QByteArray("Smith\r\n") << int(ImportEncoding::Utf8)
                               << QStringLiteral("Smith");
        QTest::newRow("UTF-8") << QByteArray("J\xC3\xB6rg \xE2\x82\xAC\r\n")
                               << int(ImportEncoding::Utf8) << QStringLiteral("Jörg €");
        QTest::newRow("Windows-1252") << QByteArray("J\xF6rg \x80 \x93q\x94\r\n")
                                      << int(ImportEncoding::Windows1252)
                                      << QStringLiteral("Jörg \u20AC \u201Cq\u201D");
        // One invalid byte anywhere makes the whole file Windows-1252.
        QTest::newRow("UTF-8 first, 1252 later")
            << QByteArray("\xC3\xA9\r\n\xE9\r\n") << int(ImportEncoding::Windows1252)
            << QStringLiteral("Ã©");
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << int(ImportEncoding::Windows1252)
                                       << QStringLiteral("À¯");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << int(ImportEncoding::Windows1252)
                                   << QStringLiteral("í\u00A0€");
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << int(ImportEncoding::Utf8)
                                    << QStringLiteral("\U0001F600");
        QTest::newRow("cut short") << QByteArray("a\xE2\x82") << int(ImportEncoding::Windows1252)
                                   << QStringLiteral("a\u00E2\u201A");
    }

    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, firstLine);
        QTemporaryDir dir;
        const QString name = writeFile(dir, bytes);
        const ImportFileSurvey survey = SurveyImportFile(name);
        QVERIFY(survey.readable);
        QCOMPARE(int(survey.encoding), encoding);
        QCOMPARE(DecodeImportText(readLines(name).value(0), survey.encoding), firstLine);
    }

    void unreadableFile()
    {
        QVERIFY(!SurveyImportFile(QStringLiteral("/nonexistent/import.txt")).readable);
        const QStringList entries = RecipientImport::mappingEntries(
            QStringLiteral("/nonexistent/import.txt"), QStringLiteral("Comma"), false);
        QCOMPARE(entries, QStringList{"Ignore"});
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
        QTest::newRow("quoted")
            << QByteArray("\"a@x.com\", \" John \",\"Smith\"") << "Comma" << true
            << QStringList{"Ignore", "Field 1 = a@x.com", "Field 2 =  John ",
                           "Field 3 = Smith"};
        QTest::newRow("quoted field holding the delimiter")
            << QByteArray("\"Smith, John\",x") << "Comma" << true
            << QStringList{"Ignore", "Field 1 = Smit", "Field 2 = ohn", "Field 3 = x"};
        QTest::newRow("quoted: one and two characters")
            << QByteArray("a,ab,abc") << "Comma" << true
            << QStringList{"Ignore", "Field 1 = a", "Field 2 = ", "Field 3 = b"};
        QTest::newRow("empty file") << QByteArray() << "Comma" << false
                                    << QStringList{"Ignore"};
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
        QTest::newRow("19") << "Field 19 = x" << 0;
        QTest::newRow("20") << "Field 20 = x" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("short") << "Field 1" << 0;
    }

    void fieldNumbers()
    {
        QFETCH(QString, entry);
        QFETCH(int, number);
        QCOMPARE(ImportFieldNumber(entry), number);
        if (number > 0)
            QCOMPARE(ImportFieldNumber(ImportFieldEntry(number, QStringLiteral("v"))), number);
    }

    void delimiters()
    {
        QCOMPARE(ImportDelimiterNames(),
                 QStringList({"Tab", "Colon", "Space", "Comma", "Semicolon"}));
        const QString characters = QStringLiteral("\t: ,;");
        for (int i = 0; i < characters.size(); ++i)
            QCOMPARE(ImportDelimiter(ImportDelimiterNames().at(i)), characters.at(i));
    }
};

QTEST_GUILESS_MAIN(ImportTextTest)
#include "tst_importtext.moc"
