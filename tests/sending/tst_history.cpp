#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "sending/HistoryManagerForm.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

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
    ScriptedPrompts m_prompts;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Row of the grid whose file is `name`, 0 when not listed.
    static int rowOf(HistoryManagerForm &w, const QString &name)
    {
        return int(w.manager().files().indexOf(name)) + 1;
    }

    static void click(HistoryManagerForm &w, const char *button)
    {
        QTest::mouseClick(w.button(QLatin1String(button)), Qt::LeftButton);
    }

private slots:
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_prompts.clear();
        Platform::setPrompts(&m_prompts);
        touch(path("03-07-2024_14-05-09_Hello MergeFirstName.txt"));
        touch(path("03-07-2024_14-05-09_Hello MergeFirstName.eml"));
        touch(path("12-31-2025_23-59-59_No Subject.txt"));
        touch(path("notes.txt"));
        touch(path(".hidden_12-31-2025_x.txt"));
        touch(path("other.dat"));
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
        QCOMPARE(grid->item(hello - 1, 0)->text(), QString::number(hello));
        QCOMPARE(grid->item(hello - 1, 1)->text(),
                 "Date = 03-07-2024  -  Time = 14-05-09 - Subject = Hello MergeFirstName");
        const int notes = rowOf(w, "notes.txt");
        QCOMPARE(grid->item(notes - 1, 1)->text(), QString());
        // Reports become writable again; data rows alternate from the odd colour.
        QVERIFY(QFileInfo(path("notes.txt")).isWritable());
        QCOMPARE(grid->item(0, 1)->background().color(), QColor(255, 200, 0));
        QCOMPARE(grid->item(1, 1)->background().color(), QColor(255, 255, 192));
    }

    // The runs are listed by name, letter case aside, whatever order the files were
    // made in and the file system keeps them.
    void listedByName()
    {
        const QStringList made{"12-31-2025_23-59-59_No Subject.txt",
                               "01-02-2026_08-00-00_january news.txt",
                               "Notes.txt",
                               "11-30-2024_17-45-10_Offers.txt",
                               "01-02-2026_08-00-01_Reminder.txt",
                               "03-07-2024_14-05-09_Hello MergeFirstName.txt",
                               "archive.txt"};
        QTemporaryDir dir;
        for (const QString &name : made)
            touch(dir.filePath(name));
        HistoryManagerForm w(nullptr, dir.path());
        const QStringList byName{"01-02-2026_08-00-00_january news.txt",
                                 "01-02-2026_08-00-01_Reminder.txt",
                                 "03-07-2024_14-05-09_Hello MergeFirstName.txt",
                                 "11-30-2024_17-45-10_Offers.txt",
                                 "12-31-2025_23-59-59_No Subject.txt",
                                 "archive.txt",
                                 "Notes.txt"};
        QCOMPARE(w.manager().files(), byName);
        QCOMPARE(w.MSFlexGrid()->item(3, 1)->text(),
                 "Date = 11-30-2024  -  Time = 17-45-10 - Subject = Offers");
    }

    void openLogAndMessage()
    {
        HistoryManagerForm w(nullptr, m_dir.path());
        const int hello = rowOf(w, "03-07-2024_14-05-09_Hello MergeFirstName.txt");
        w.MSFlexGrid()->selectRow(hello - 1);
        click(w, "OpenLogButton");
        click(w, "OpenMessageButton");
        QCOMPARE(m_prompts.opened(),
                 (QStringList{path("03-07-2024_14-05-09_Hello MergeFirstName.txt"),
                              path("03-07-2024_14-05-09_Hello MergeFirstName.eml")}));
        QVERIFY(m_prompts.messages().isEmpty());

        // The desktop cannot open them: each failure names its file.
        m_prompts.clear();
        m_prompts.setOpenResult(false);
        click(w, "OpenLogButton");
        click(w, "OpenMessageButton");
        m_prompts.setOpenResult(true);
        const QStringList failed = m_prompts.messages();
        QCOMPARE(failed.size(), 2);
        QVERIFY2(failed[0].contains(path("03-07-2024_14-05-09_Hello MergeFirstName.txt")),
                 qPrintable(failed[0]));
        QVERIFY2(failed[1].contains(path("03-07-2024_14-05-09_Hello MergeFirstName.eml")),
                 qPrintable(failed[1]));

        // A run without a first message; a report deleted after the load.
        m_prompts.clear();
        w.MSFlexGrid()->selectRow(rowOf(w, "notes.txt") - 1);
        click(w, "OpenLogButton");
        click(w, "OpenMessageButton");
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
            w.show();
            m_prompts.answerMessage(MessageAnswer::No);
            click(w, "ClearHistoryButton");
            QVERIFY(w.isVisible());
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
        QVERIFY(m_prompts.asked().isEmpty());
    }

    void missingFolder()
    {
        HistoryManagerForm w(nullptr, path("no such folder"));
        QCOMPARE(w.MSFlexGrid()->rowCount(), 0);
        QVERIFY(!w.MSFlexGrid()->isEnabled());
    }
};

QTEST_MAIN(TestHistoryManager)
#include "tst_history.moc"
