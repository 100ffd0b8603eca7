/*
 * Checks the small helpers around sending: the stored character set turned into its MIME name,
 * boundary prefixes, the local computer name, the texts for send and import failures, and the
 * detection of a changed file. The init and cleanup slots run around each test and each data row,
 * putting a fresh in-memory settings store behind Platform and taking it away again. Table-driven
 * tests come in pairs: the _data slot fills the rows, and Qt Test then runs the slot of the same
 * name once per row. Most expected texts are written out in full, so a change of wording, letter
 * case or line end fails here.
 */
#include "components/smtp/SmtpComponent.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "sending/CharacterSettings.h"
#include "sending/FileStamp.h"
#include "sending/GetBoundaryMarkPrefix.h"
#include "sending/GetComputerName.h"
#include "sending/MessageAssembly.h"
#include "sending/WriteSendStatus.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test finds the tests through the meta-object, so a test has to be a private slot. A slot
// whose name ends in _data only supplies rows and is not run as a test.
class TestSendingHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void getCharSet_data();
    void getCharSet();
    void everyCharsetIsWritable();
    void boundaryPrefix();
    void localComputerName_data();
    void localComputerName();
    void statusRows_data();
    void statusRows();
    void sendErrorText();
    void reportBlocks();
    void importFailureTexts();
    void writtenFileChangedRightAfter();

private:
    // Platform is given the address of this member, so the store must live longer than each test
    // that reads settings through it.
    MemorySettingsStore m_store;
};

void TestSendingHelpers::init()
{
    // This runs before each data row as well, so a CharSet saved for one row cannot reach the
    // next. The assignment replaces the content only; the address given to Platform stays the
    // same.
    m_store = MemorySettingsStore();
    Platform::setSettings(&m_store);
}

void TestSendingHelpers::cleanup()
{
    Platform::setSettings(nullptr);
}

void TestSendingHelpers::getCharSet_data()
{
    QTest::addColumn<QString>("stored");   // "<missing>" leaves the key out
    QTest::addColumn<QString>("mime");
    // A key that was never saved falls back to Windows-1252, while a saved text that matches no
    // row gives an empty name. The two cases must stay apart.
    QTest::newRow("missing key") << "<missing>" << "Windows-1252";
    QTest::newRow("first row") << "Arabic (ISO)" << "iso-8859-6";
    QTest::newRow("Korean") << "Korean" << "iso-ir-149";
    QTest::newRow("HZ") << "Chinese Simplified (HZ)" << "hz-gb-2312";
    QTest::newRow("logical Hebrew") << "Hebrew (ISO-Logical)" << "iso-8859-8-i";
    QTest::newRow("user defined") << "User Defined" << "x-user-defined";
    QTest::newRow("last row, capital W") << "Western European (Windows)" << "Windows-1252";
    // Labels are matched in their exact letter case, so this spelling of the row above finds
    // nothing.
    QTest::newRow("other letter case") << "western european (windows)" << "";
    QTest::newRow("empty text") << "" << "";
    QTest::newRow("name of another list") << "Base 64" << "";
}

void TestSendingHelpers::getCharSet()
{
    QFETCH(QString, stored);
    QFETCH(QString, mime);
    // For the marker nothing is saved at all. Saving an empty text instead would test the "empty
    // text" row, which has a different result.
    if (stored != QLatin1String("<missing>"))
        m_store.SaveSetting(QStringLiteral("Account"), QStringLiteral("CharSet"), stored);
    QCOMPARE(CharacterSettings::GetCharSet(), mime);
}

void TestSendingHelpers::everyCharsetIsWritable()
{
    const auto &table = CharacterSettings::charsets();
    // A row added to or lost from the table fails here, before the loop starts.
    QCOMPARE(table.size(), 37);
    for (const auto &row : table) {
        SmtpComponent smtp;
        const QString word = smtp.EncodeHeader(QStringLiteral("Hello 1"), row.second, 2, 0);
        // A result beginning with ERR: counts as a failure. The message carries the row's label,
        // because a plain loop has no data row name to show which charset failed.
        QVERIFY2(!word.startsWith(QLatin1String("ERR:")), qPrintable(row.first + ": " + word));
    }
}

void TestSendingHelpers::boundaryPrefix()
{
    // Five pairs of a capital letter and a digit from 1 to 9, ten characters in all, such as
    // A1B2C3D4E5. A zero or a small letter fails.
    static const QRegularExpression shape(QStringLiteral("^([A-Z][1-9]){5}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString prefix = GetBoundaryMarkPrefix::NewBoundaryMarkPrefix();
        QVERIFY2(shape.match(prefix).hasMatch(), qPrintable(prefix));
        seen.insert(prefix);
    }
    // Called in quick succession, the prefixes still differ.
    QVERIFY(seen.size() > 190);
}

void TestSendingHelpers::localComputerName_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "mailhost" << "mailhost";
    // The dot is taken out and both parts are kept; the name is not cut at the dot.
    QTest::newRow("two parts joined") << "office.lan" << "officelan";
    QTest::newRow("15 characters") << "abcdefghijklmno" << "abcdefghijklmno";
    // The limit is 15 characters: a to o is exactly 15 and passes whole, while a to s is 19 and
    // loses its last four.
    QTest::newRow("longer than 15 is cut") << "abcdefghijklmnopqrs" << "abcdefghijklmno";
    QTest::newRow("failure gives localhost") << "" << "localhost";
    QTest::newRow("blanks and controls never pass") << "my pc\r\n" << "mypc";
    // Dropping the blanks and the dot leaves nothing, so the result is the same fallback as for an
    // empty system name.
    QTest::newRow("nothing usable") << " . " << "localhost";
}

void TestSendingHelpers::localComputerName()
{
    QFETCH(QString, system);
    QFETCH(QString, expected);
    QCOMPARE(GetComputerName::LocalComputerName(system), expected);
    // Without an argument the name depends on the machine running the test, so only the rules can
    // be checked: not empty, at most 15 characters, no dot and no blank.
    const QString real = GetComputerName::LocalComputerName();
    QVERIFY(!real.isEmpty() && real.size() <= 15 && !real.contains(u'.') && !real.contains(u' '));
}

void TestSendingHelpers::statusRows_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("withRow6");
    QTest::addColumn<QString>("row");
    QTest::newRow("1") << 1 << true << "Error 1: An exception has occurred.";
    QTest::newRow("9") << 9 << true << "Error 9: There was an error connecting to the SMTP mail server.";
    QTest::newRow("11 keeps its wording")
        << 11 << true
        << "Error 11: There was an error reading a file. If you have specified file attachments, "
           "ensure that they exist and the you have access to them.";
    QTest::newRow("24") << 24 << true << "Error 24: ESMTP Authentication failed.";
    QTest::newRow("27") << 27 << true << "Error 27: Socket Timeout Error.";
    QTest::newRow("6 in the run")
        << 6 << true << "Error 6: There was an error terminating the conversation with the SMTP mail server.";
    // Without its row, status 6 is treated like a number the table does not know. The next case
    // shows that status 9 keeps its text.
    QTest::newRow("6 without its row") << 6 << false << "Error 6: Unknown Error.";
    QTest::newRow("9 without row 6") << 9 << false
                                     << "Error 9: There was an error connecting to the SMTP mail server.";
    // Numbers in a gap of the table, beyond its end, zero and negative ones share one fallback
    // text, which still shows the number.
    QTest::newRow("2 has no row") << 2 << true << "Error 2: Unknown Error.";
    QTest::newRow("23 has no row") << 23 << true << "Error 23: Unknown Error.";
    QTest::newRow("28") << 28 << true << "Error 28: Unknown Error.";
    QTest::newRow("0") << 0 << true << "Error 0: Unknown Error.";
    QTest::newRow("-1") << -1 << true << "Error -1: Unknown Error.";
}

void TestSendingHelpers::statusRows()
{
    QFETCH(int, status);
    QFETCH(bool, withRow6);
    QFETCH(QString, row);
    QCOMPARE(WriteSendStatus::statusRow(status, withRow6), row);
}

void TestSendingHelpers::sendErrorText()
{
    QCOMPARE(WriteSendStatus::SendErrorText(9),
             QStringLiteral("There was an error sending your message.\r\n"
                            "Error 9: There was an error connecting to the SMTP mail server."));
    QCOMPARE(WriteSendStatus::SendErrorText(-1),
             QStringLiteral("There was an error sending your message.\r\nError -1: Unknown Error."));
    // Taking everything after the first CR LF leaves the error line alone. For status 6 it must be
    // the full text, so SendErrorText works with row 6 present.
    QCOMPARE(WriteSendStatus::SendErrorText(6).section(QStringLiteral("\r\n"), 1),
             WriteSendStatus::statusRow(6, true));
}

void TestSendingHelpers::reportBlocks()
{
    QString report = QStringLiteral("Sending to 2 recipients.\r\n");
    int assignments = 0;
    auto append = [&](const QString &text) {
        report += text;
        ++assignments;
    };
    WriteSendStatus::AppendSendErrorToReport(24, append);
    // One failure reaches the report in two calls of the callback. The joined text alone would not
    // show that, hence the counter.
    QCOMPARE(assignments, 2);
    QCOMPARE(report, QStringLiteral("Sending to 2 recipients.\r\n"
                                    "There was an error sending your message.\r\n"
                                    "Error 24: ESMTP Authentication failed.\r\n\r\n"));
    // Two failures in a row: exactly one empty line between the entries, and the
    // next line starts right after the second one's empty line.
    WriteSendStatus::AppendSendErrorToReport(6, append);
    report += QStringLiteral("next\r\n");
    const QStringList lines = report.split(QStringLiteral("\r\n"));
    QCOMPARE(lines, (QStringList{
        "Sending to 2 recipients.", "There was an error sending your message.",
        "Error 24: ESMTP Authentication failed.", "", "There was an error sending your message.",
        "Error 6: There was an error terminating the conversation with the SMTP mail server.", "",
        "next", ""}));
    // Called with {} in place of a callback: nothing is compared, the call only has to return.
    WriteSendStatus::AppendSendErrorToReport(1, {});
}

void TestSendingHelpers::importFailureTexts()
{
    QCOMPARE(MessageAssembly::ImportFailureText(1), QStringLiteral("Error 1: Failure opening file."));
    QCOMPARE(MessageAssembly::ImportFailureText(2), QStringLiteral("Error 2: Failure reading file."));
    QCOMPARE(MessageAssembly::ImportFailureText(3), QStringLiteral("Error 3: Invalid parameter."));
    QCOMPARE(MessageAssembly::ImportFailureText(101),
             QStringLiteral("Error 101: Exception was thrown during parsing."));
    // Numbers without a text of their own give an empty string, unlike statusRow, which falls back
    // to "Unknown Error."
    QCOMPARE(MessageAssembly::ImportFailureText(0), QString());
    QCOMPARE(MessageAssembly::ImportFailureText(5), QString());
}


// A file changed again right after the program wrote it, with as many bytes: the
// second change falls in the same tick of the file times as the first, and only
// reading the file tells it.
void TestSendingHelpers::writtenFileChangedRightAfter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.htm"));
    // Opening with WriteOnly empties the file first, and the QFile closes at the end of the
    // lambda, so the new bytes have left its buffer before the file is examined.
    const auto write = [&](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    // Whether both writes fall into one tick depends on the moment a round starts, so the round is
    // repeated.
    for (int i = 0; i < 20; ++i) {
        write("<p>ours</p>");
        WrittenFile written;
        written.remember(path, "<p>ours</p>");
        QVERIFY(written.isIntact());
        // Both texts are 11 bytes long, so the file size cannot give the change away.
        write("<p>else</p>");
        QVERIFY(!written.isIntact());
    }

    // Once the stamp has settled, a later change shows in the stamp itself.
    write("<p>ours</p>");
    WrittenFile written;
    written.remember(path, "<p>ours</p>");
    // SettleNs is in nanoseconds and the division turns it into milliseconds, rounding down; the
    // extra 20 ms cover the lost fraction and put the wait past the limit.
    QTest::qWait(int(FileStamp::SettleNs / 1000000) + 20);
    QVERIFY(written.isIntact());
    QVERIFY(FileStamp::of(path).isSettled());
    write("<p>else</p>");
    QVERIFY(!written.isIntact());
}

// There are no widgets here, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestSendingHelpers)
#include "tst_helpers.moc"
