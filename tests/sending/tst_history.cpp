/*
 * Checks the history window against real files in a temporary folder: which reports it lists and
 * in what order, how it marks a report that was cut short, and what its buttons do. Before each
 * test and data row, init empties the shared folder and fills it again, so a test may delete files
 * freely; tests that need other files make a folder of their own. Questions, messages and file
 * openings go to a ScriptedPrompts object set in Platform, and the tests compare what it recorded.
 * The manager counts rows from 1 and the grid from 0, which is why many calls subtract one.
 */
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "sending/HistoryManagerForm.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes a file of one byte, enough for a report to be listed but not to count as complete. The
// function must return void, because QVERIFY leaves it with a plain return when the check fails.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class TestHistoryManager : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Platform keeps the address of this object from the first init until cleanupTestCase. The
    // object is shared by the tests, so init clears its record each time.
    ScriptedPrompts m_prompts;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Row of the grid whose file is `name`, 0 when not listed.
    static int rowOf(HistoryManagerForm &w, const QString &name)
    {
        // The position counts from 0 and is -1 for a name that is not listed; adding 1 turns this
        // into rows from 1, with 0 left for "not listed".
        return int(w.manager().files().indexOf(name)) + 1;
    }

    static void click(HistoryManagerForm &w, const char *button)
    {
        // The click is sent as mouse events to the button found by its name, so it takes the same
        // way as a user's click and a disabled button ignores it.
        QTest::mouseClick(w.button(QLatin1String(button)), Qt::LeftButton);
    }

private slots:
    void init()
    {
        // This removes the folder itself as well as its files, so it has to be made again at the
        // same path before anything is written there.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_prompts.clear();
        Platform::setPrompts(&m_prompts);
        // Of the six files only three are listed: the two dated .txt files and notes.txt. The .eml
        // belongs to the .txt with the same base name, and the dot file and the .dat are passed
        // over.
        touch(path("03-07-2024_14-05-09_Hello MergeFirstName.txt"));
        touch(path("03-07-2024_14-05-09_Hello MergeFirstName.eml"));
        touch(path("12-31-2025_23-59-59_No Subject.txt"));
        touch(path("notes.txt"));
        touch(path(".hidden_12-31-2025_x.txt"));
        touch(path("other.dat"));
        // Made read-only so that the rows test can see the window give the write permission back.
        QFile::setPermissions(path("notes.txt"), QFile::ReadOwner);
    }
    void cleanupTestCase() { Platform::setPrompts(nullptr); }

    void rows()
    {
        HistoryManagerForm w(nullptr, m_dir.path());
        QTableWidget *grid = w.MSFlexGrid();
        QVERIFY(grid->isEnabled());
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), "No.");
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), "Details");
        const int hello = rowOf(w, "03-07-2024_14-05-09_Hello MergeFirstName.txt");
        QVERIFY(hello > 0);
        // The first column shows the row number counted from 1, while the grid item is addressed
        // from 0.
        QCOMPARE(grid->item(hello - 1, 0)->text(), QString::number(hello));
        // Its one "x" is no run's whole report.
        QCOMPARE(grid->item(hello - 1, 1)->text(),
                 "Date = 03-07-2024  -  Time = 14-05-09 - Subject = Hello MergeFirstName"
                     + QString(HistoryManager::IncompleteMark));
        // A name without date and time gives an empty Details text, and the incomplete mark is
        // left out too, although this file also holds just one byte.
        const int notes = rowOf(w, "notes.txt");
        QCOMPARE(grid->item(notes - 1, 1)->text(), QString());
        // Reports become writable again; data rows alternate from the odd colour.
        QVERIFY(QFileInfo(path("notes.txt")).isWritable());
        QCOMPARE(grid->item(0, 1)->background().color(), QColor(255, 200, 0));
        QCOMPARE(grid->item(1, 1)->background().color(), QColor(255, 255, 192));
    }

    // The runs are listed by their date, newest first, whatever order the files were
    // made in and the file system keeps them: the names begin with the month, so
    // their own order would put January 2027 above December 2026. Names that are
    // not a run's come last, by name.
    void listedByDate()
    {
        const QStringList made{"12-31-2025_23-59-59_No Subject.txt",
                               "01-02-2026_08-00-00_january news.txt",
                               "Notes.txt",
                               "12-18-2026_09-30-00_Winter.txt",
                               "11-30-2024_17-45-10_Offers.txt",
                               "01-04-2027_07-00-00_New Year.txt",
                               "01-02-2026_08-00-01_Reminder.txt",
                               "03-07-2024_14-05-09_Hello MergeFirstName.txt",
                               "archive.txt"};
        // A separate folder, because the files made by init would appear between these names.
        QTemporaryDir dir;
        for (const QString &name : made)
            touch(dir.filePath(name));
        HistoryManagerForm w(nullptr, dir.path());
        // The two runs of 01-02-2026 are one second apart, and the later one comes first. In the
        // last two names, archive stands before Notes, though a capital N has the lower character
        // code, so letter case does not count there.
        const QStringList byDate{"01-04-2027_07-00-00_New Year.txt",
                                 "12-18-2026_09-30-00_Winter.txt",
                                 "01-02-2026_08-00-01_Reminder.txt",
                                 "01-02-2026_08-00-00_january news.txt",
                                 "12-31-2025_23-59-59_No Subject.txt",
                                 "11-30-2024_17-45-10_Offers.txt",
                                 "03-07-2024_14-05-09_Hello MergeFirstName.txt",
                                 "archive.txt",
                                 "Notes.txt"};
        QCOMPARE(w.manager().files(), byDate);
        // Grid row 5 is the sixth name in the list, the Offers run, so the texts follow the same
        // order as the files.
        QCOMPARE(w.MSFlexGrid()->item(5, 1)->text(),
                 "Date = 11-30-2024  -  Time = 17-45-10 - Subject = Offers" + QString(
                     HistoryManager::IncompleteMark));
    }

    // Two runs of the same second: the later one (its name ends in "-2") is the one
    // whose report was written last.
    void sameSecondNewestFirst()
    {
        QTemporaryDir dir;
        touch(dir.filePath("01-02-2026_08-00-00_News-2.txt"));
        QFile first(dir.filePath("01-02-2026_08-00-00_News.txt"));
        QVERIFY(first.open(QIODevice::WriteOnly));
        first.write("x");
        first.close();
        // The file is closed and opened again so that the written byte is flushed before the time
        // is set; a later flush would bring the modification time back to now. ReadWrite keeps the
        // content.
        QVERIFY(first.open(QIODevice::ReadWrite));
        // A whole minute back leaves a clear gap to the other file, however coarse the file times
        // of the system are.
        QVERIFY(first.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                  QFileDevice::FileModificationTime));
        first.close();
        HistoryManager manager(dir.path());
        // The manager is used here without its window, so the test has to call load itself.
        manager.load();
        QCOMPARE(manager.files(), (QStringList{"01-02-2026_08-00-00_News-2.txt",
                                               "01-02-2026_08-00-00_News.txt"}));
    }

    // A report is whole when it ends with the run's closing lines and the CR LF
    // after them; one cut short anywhere before is marked where it is listed.
    void incompleteReports_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("whole");
        const QByteArray start = "Personal Sending process has been started.\r\n"
                                 "Sending to 3 recipients.\r\n";
        // A recipient's block ends with an empty line, just as a whole report does. The final CR
        // LF pair therefore proves nothing by itself, as the "killed after a recipient" row shows.
        const QByteArray recipient = "RCPT TO:<a@example.org>\r\n250 2.1.5 Ok\r\n"
                                     "Message sent successfully.\r\n\r\n";
        const QByteArray completed = "Personal Sending process has been completed.\r\n";
        QTest::newRow("normal end") << start + recipient + completed
                + "1 messages sent during process.\r\n\r\n" << true;
        QTest::newRow("cancelled") << start + recipient + completed
                + "1 messages sent during process.\r\n"
                  "2 messages not sent: the process was cancelled.\r\n\r\n" << true;
        QTest::newRow("first message not kept") << start + recipient + completed
                + "1 messages sent during process.\r\n"
                  "This process could not be kept in the history (/h): the first message "
                  "(No space left on device).\r\n\r\n" << true;
        // With nothing sent there is no count line: the completed line and the empty line after it
        // are enough.
        QTest::newRow("nothing sent") << start + completed + "\r\n" << true;
        QTest::newRow("killed after a recipient") << start + recipient << false;
        QTest::newRow("cut in a reply") << start + recipient + "RCPT TO:<b@example.org>\r\n25"
                                        << false;
        QTest::newRow("cut in the counts") << start + recipient + completed
                + "1 messages sent during pro" << false;
        // The count line is finished, but the empty line after it is missing, so the report still
        // counts as cut short.
        QTest::newRow("closing CR LF missing") << start + recipient + completed
                + "1 messages sent during process.\r\n" << false;
        // The completed line is present, but a recipient's block follows it. Only closing lines
        // may come after it in a whole report.
        QTest::newRow("a server's line like ours, then a recipient") << start
                + "Personal Sending process has been completed.\r\n" + recipient << false;
        QTest::newRow("empty") << QByteArray() << false;
        // The block is 69 bytes, so 2000 of them put about 138,000 bytes before the closing lines.
        // The verdict must not depend on the length of the report.
        QTest::newRow("a long report, whole") << start + recipient.repeated(2000) + completed
                + "2000 messages sent during process.\r\n\r\n" << true;
        QTest::newRow("a long report, cut") << start + recipient.repeated(2000) << false;
    }

    void incompleteReports()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const QString name = "12-18-2026_09-30-00_Winter.txt";
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        // Closed before the window is made, so that loading reads the full content and not what
        // had been flushed so far.
        file.close();
        HistoryManagerForm w(nullptr, dir.path());
        // The only report is row 1 for the manager and row 0 for the grid.
        QCOMPARE(w.manager().isIncomplete(1), !whole);
        const QTableWidgetItem *details = w.MSFlexGrid()->item(0, 1);
        QCOMPARE(details->text(), "Date = 12-18-2026  -  Time = 09-30-00 - Subject = Winter"
                                      + (whole ? QString() : QString(HistoryManager::IncompleteMark)));
        // Only an incomplete report has a tool tip.
        QCOMPARE(details->toolTip().isEmpty(), whole);
    }

    void openLogAndMessage()
    {
        HistoryManagerForm w(nullptr, m_dir.path());
        const int hello = rowOf(w, "03-07-2024_14-05-09_Hello MergeFirstName.txt");
        w.MSFlexGrid()->selectRow(hello - 1);
        click(w, "OpenLogButton");
        click(w, "OpenMessageButton");
        // The log button opens the .txt and the message button the .eml with the same base name,
        // in the order of the clicks.
        QCOMPARE(m_prompts.opened(),
                 (QStringList{path("03-07-2024_14-05-09_Hello MergeFirstName.txt"),
                              path("03-07-2024_14-05-09_Hello MergeFirstName.eml")}));
        QVERIFY(m_prompts.messages().isEmpty());

        // The desktop cannot open them: each failure names its file.
        m_prompts.clear();
        m_prompts.setOpenResult(false);
        click(w, "OpenLogButton");
        click(w, "OpenMessageButton");
        // Set back before notes.txt is opened below: if openings still failed, that click would
        // add a message to the two expected there.
        m_prompts.setOpenResult(true);
        const QStringList failed = m_prompts.messages();
        QCOMPARE(failed.size(), 2);
        QVERIFY2(failed[0].contains(path("03-07-2024_14-05-09_Hello MergeFirstName.txt")),
                 qPrintable(failed[0]));
        QVERIFY2(failed[1].contains(path("03-07-2024_14-05-09_Hello MergeFirstName.eml")),
                 qPrintable(failed[1]));

        // A run without a first message; a report deleted after the load.
        m_prompts.clear();
        // This report has no .eml beside it, so the log opens and the message button reports the
        // missing message.
        w.MSFlexGrid()->selectRow(rowOf(w, "notes.txt") - 1);
        click(w, "OpenLogButton");
        click(w, "OpenMessageButton");
        // The window still lists the file from its load, so the next click must notice that it has
        // gone. The opened list stays at one entry.
        QFile::remove(path("notes.txt"));
        click(w, "OpenLogButton");
        QCOMPARE(m_prompts.opened(), QStringList{path("notes.txt")});
        QCOMPARE(m_prompts.messages(),
                 (QStringList{HistoryManager::MessageMissing, HistoryManager::LogMissing}));
        for (const ScriptedPrompts::Asked &a : m_prompts.asked()) {
            if (a.kind == ScriptedPrompts::Asked::Kind::Message)
                QCOMPARE(a.icon, MessageIcon::Exclamation);
        }
    }

    void clearHistory()
    {
        {
            HistoryManagerForm w(nullptr, m_dir.path());
            // The window has to be shown first, because its visibility tells whether an answer
            // closed it: No keeps it open, Yes closes it.
            w.show();
            // The answer is given before the click, since the question is asked and answered while
            // the click is being handled.
            m_prompts.answerMessage(MessageAnswer::No);
            click(w, "ClearHistoryButton");
            QVERIFY(w.isVisible());
            // Without QDir::Hidden the dot file is not counted where a leading dot hides a file,
            // which leaves five of the six.
            QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 5);

            m_prompts.answerMessage(MessageAnswer::Yes);
            click(w, "ClearHistoryButton");
            QVERIFY(!w.isVisible());
            QCOMPARE(m_prompts.messages(), QStringList(2, HistoryManager::ClearQuestion));
            QCOMPARE(m_prompts.asked().first().defaultAnswer, MessageAnswer::No);
        }
        // Every file goes, not only the pairs; the folder stays.
        QVERIFY(QDir(m_dir.path()).exists());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{});

        // The next opening: an empty, disabled grid whose buttons do nothing.
        m_prompts.clear();
        HistoryManagerForm w(nullptr, m_dir.path());
        QCOMPARE(w.MSFlexGrid()->rowCount(), 0);
        QVERIFY(!w.MSFlexGrid()->isEnabled());
        click(w, "OpenLogButton");
        click(w, "OpenMessageButton");
        click(w, "ClearHistoryButton");
        // Not even the question about clearing is asked when there is nothing to clear.
        QVERIFY(m_prompts.asked().isEmpty());
    }

    void missingFolder()
    {
        // A folder that does not exist is shown like an empty one, without an error.
        HistoryManagerForm w(nullptr, path("no such folder"));
        QCOMPARE(w.MSFlexGrid()->rowCount(), 0);
        QVERIFY(!w.MSFlexGrid()->isEnabled());
    }
};

// Real widgets are created here, so the test needs a full QApplication.
QTEST_MAIN(TestHistoryManager)
#include "tst_history.moc"
