#include "sending/ReportLines.h"
#include "sending/RunReport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Blocks of two lines, and only the last block kept: nearly every line is read
// back from the file.
const ReportLines::Limits Tiny{2, 8, 0, 1024 * 1024};

QStringList allLines(const ReportLines &lines)
{
    QStringList all;
    for (qint64 i = 0; i < lines.lineCount(); ++i)
        all << lines.line(i).value_or(QStringLiteral("<unreadable>"));
    return all;
}

} // namespace

// The report box's lines: the report's text cut at its line ends, the latest in
// memory and the rest read back from the file the run's report writes.
class TestReportLines : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The report as the run writes it, through its own writer, beside the lines.
    QString write(const QStringList &appends, ReportLines &lines, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        RunReport report;
        report.clear();
        lines.clear();
        if (!report.open(path))
            return QString();
        lines.setFile(path);
        for (const QString &text : appends) {
            report.append(text);
            report.handOver();
            lines.append(text);
        }
        report.finish();
        return path;
    }

private slots:
    void lines_data()
    {
        QTest::addColumn<QStringList>("appends");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("fromFile");
        const QString longLine(100000, QLatin1Char('x'));
        const QString smile = QStringLiteral("\U0001F600");
        const struct
        {
            const char *name;
            QStringList appends;
            QStringList expected;
        } cases[] = {
            {"nothing", {}, {""}},
            {"CR LF lines", {"250 Ok\r\nDATA\r\n"}, {"250 Ok", "DATA", ""}},
            {"line split across appends",
             {"Mess", "age sent\r\nQU", "IT\r\n"},
             {"Message sent", "QUIT", ""}},
            {"CR LF split across appends", {"one\r", "\ntwo\r", "\n"}, {"one", "two", ""}},
            {"no line end at the end", {"a\r\nb"}, {"a", "b"}},
            {"empty lines", {"\r\n\r\n", "\r\n", "x"}, {"", "", "", "x"}},
            {"lone LF", {"a\nb\n"}, {"a", "b", ""}},
            {"tab kept", {"a\tb\r\n"}, {"a\tb", ""}},
            {"very long line",
             {longLine.left(60000), longLine.mid(60000) + "\r\nend"},
             {longLine, "end"}},
            {"non-ASCII", {"Grüße – €5 " + smile + "\r\nЖ\r\n"}, {"Grüße – €5 " + smile, "Ж", ""}},
            {"surrogate pair split across appends",
             {"a" + smile.left(1), smile.mid(1) + "\r\n"},
             {"a" + smile, ""}},
        };
        for (const auto &c : cases) {
            QTest::addRow("%s, in memory", c.name) << c.appends << c.expected << false;
            QTest::addRow("%s, from the file", c.name) << c.appends << c.expected << true;
        }
    }

    void lines()
    {
        QFETCH(QStringList, appends);
        QFETCH(QStringList, expected);
        QFETCH(bool, fromFile);
        ReportLines lines(fromFile ? Tiny : ReportLines::Limits());
        if (fromFile)
            QVERIFY(!write(appends, lines, QStringLiteral("report.txt")).isEmpty());
        else
            for (const QString &text : appends)
                lines.append(text);
        QCOMPARE(allLines(lines), expected);
        QCOMPARE(lines.text(0, lines.lineCount() - 1, 1 << 20), expected.join(u'\n'));
        QCOMPARE(lines.text(1, 1, 1 << 20), expected.value(1));
    }

    // Of a long run every line can still be read, the first as the last, and a
    // span across many blocks copies whole.
    void wholeLongReport()
    {
        QStringList appends;
        for (int i = 0; i < 30000; ++i)
            appends << QStringLiteral("RCPT TO:<r%1@example.org>\r\n250 2.1.5 Ok\r\n"
                                      "Message sent successfully.\r\n\r\n")
                           .arg(i);
        ReportLines lines;
        write(appends, lines, QStringLiteral("long.txt"));
        QCOMPARE(lines.lineCount(), 120001);
        QCOMPARE(lines.line(0), QStringLiteral("RCPT TO:<r0@example.org>"));
        QCOMPARE(lines.line(60001), QStringLiteral("250 2.1.5 Ok"));
        QCOMPARE(lines.line(119996), QStringLiteral("RCPT TO:<r29999@example.org>"));
        const QString span = QStringLiteral("Message sent successfully.\n\n"
                                            "RCPT TO:<r%1@example.org>\n250 2.1.5 Ok\n");
        QString expected;
        for (int i = 1; i <= 6000; ++i)
            expected += span.arg(i);
        QCOMPARE(lines.text(2, 2 + 4 * 6000 - 1, 1 << 22), expected.chopped(1));
        // Over the limit: nothing, rather than part of it.
        QCOMPARE(lines.text(0, lines.lineCount() - 1, 1 << 20), std::nullopt);
    }

    // A report file changed after it was written is not shown as the report: the
    // lines it should hold say they cannot be read; the lines in memory stay.
    void changedFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a byte changed") << "change";
        QTest::newRow("cut short") << "cut";
        QTest::newRow("removed") << "remove";
    }

    void changedFile()
    {
        QFETCH(QString, change);
        ReportLines lines(Tiny);
        const QString path = write({"first\r\nsecond\r\nthird\r\nfourth\r\nlast"}, lines,
                                   QStringLiteral("changed.txt"));
        QFile file(path);
        if (change == "change") {
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(1));
            QCOMPARE(file.write("I"), 1);
        } else if (change == "cut") {
            QVERIFY(file.resize(3));
        } else {
            QVERIFY(file.remove());
        }
        file.close();
        QCOMPARE(lines.line(0), std::nullopt);
        QCOMPARE(lines.text(0, 4, 1 << 20), std::nullopt);
        QCOMPARE(lines.line(4), QStringLiteral("last"));
    }
};

QTEST_MAIN(TestReportLines)
#include "tst_reportlines.moc"
