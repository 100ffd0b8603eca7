/*
 * Runs the program's start inside the test process and looks at what it leaves: the refusal
 * messages, the data folder, the main window, its To list and the prompts. The full runs replace
 * the form runner with a function that records a dialog and returns, so no modal loop blocks the
 * test. Two event filters on the application catch the main window's first paint, which splits the
 * start into what comes before it and what comes after. The runner, the tip state, the application
 * data folder and the Windows version outlive a single test, so init() or the test itself puts
 * them back.
 */
#include "ShellFixture.h"

#include "platform/WindowsVersion.h"
#include "platform/FormRegistry.h"
#include "recipients/GroupDatabase.h"
#include "shell/ShellForms.h"
#include "shell/StartupChecks.h"
#include "shell/StartupSequence.h"
#include "shell/TipForm.h"
#include "shell/TipState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

// What the main window held at its first paint.
class FirstPaintWatch : public QObject
{
public:
    // Takes the path of the database in the data folder, which need not exist yet; whether it does
    // at the first paint is what gets recorded.
    explicit FirstPaintWatch(const QString &databaseFile) : m_databaseFile(databaseFile) {}

    bool painted = false;
    bool databaseThere = false;
    // Stays at -1 until a paint is seen, so that "no paint" cannot pass for the empty list, 0,
    // that the test expects.
    int toCount = -1;

protected:
    // A child widget may be the first to get a paint event, so the filter goes from the watched
    // widget to its window. Paints of the splash or a dialog fail the cast and leave the watch
    // waiting. A filter runs before the widget handles the event, so the values are those just
    // before anything is drawn, and returning false lets the paint go on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            if (auto *main = qobject_cast<MainForm *>(static_cast<QWidget *>(watched)->window())) {
                painted = true;
                databaseThere = QFileInfo::exists(m_databaseFile);
                toCount = main->ToComboBox()->count();
            }
        }
        return false;
    }

private:
    QString m_databaseFile;
};

// Asks the main window to close at its first paint, as the user's click on the
// window's close box would.
class CloseAtFirstPaint : public QObject
{
public:
    // Keeps the close to a single event, however many paints follow, and lets the test check that
    // one was sent at all.
    bool posted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!posted && event->type() == QEvent::Paint && watched->isWidgetType()) {
            if (auto *main = qobject_cast<MainForm *>(static_cast<QWidget *>(watched)->window())) {
                posted = true;
                // Posted, not sent, so the close is handled from the event queue and not in the
                // middle of a paint. Qt takes ownership of the posted event and deletes it.
                QCoreApplication::postEvent(main, new QCloseEvent);
            }
        }
        return false;
    }
};

class StartupTest : public QObject
{
    Q_OBJECT

private:
    // Worked out anew at each call, so it follows whatever application data folder is set at that
    // moment.
    static QString brisvaneFolder()
    {
        return Folders::withSlash(Folders::applicationDataFolder()) + QStringLiteral("Brisvane");
    }


private slots:
    void initTestCase()
    {
        // Done once for all the tests, before the first init().
        RegisterShellForms();
        // StartupSequence makes the main window itself, so an editor cannot be handed to the
        // constructor and the default has to be changed. With the text editor the tests need no
        // web engine, and QTEST_MAIN is enough.
        MainForm::setDefaultEditorFactory(ShellFixture::textEditor);
    }

    void init()
    {
        // Has to come before the removal: brisvaneFolder() depends on the folder in force, and
        // unmadeDataFolderReachesTheUser() leaves it pointing at a plain file.
        Folders::resetApplicationDataFolder();
        QDir(brisvaneFolder()).removeRecursively();
        TipState::instance().reset();
        // Withdraws the record set by refusedStartLeavesNoTrace(), a local variable of that test,
        // so that later starts do not count as Windows 95.
        setRunningWindowsVersion(nullptr);
    }

    // An empty message means the start may go on. Apart from the row on order, each refused row
    // breaks a single condition, so its message can come from that check alone.
    void refusals_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("database");
        QTest::addColumn<QString>("message");
        const QString ok;
        // 800 by 600 is the smallest screen that passes; the rows with 799 and 599 miss it by one
        // pixel in one direction each.
        QTest::newRow("runs") << "Debian GNU/Linux 12 (bookworm)" << QSize(800, 600) << true << ok;
        QTest::newRow("empty name runs") << "" << QSize(1024, 768) << true << ok;
        QTest::newRow("3.1 runs") << "Windows 3.1" << QSize(1024, 768) << true << ok;
        // Differs from the refused "Unknown Windows" only in its second word, so a check on
        // "Unknown" alone would break this row.
        QTest::newRow("Win32NT runs") << "Unknown Win32NT" << QSize(1024, 768) << true << ok;
        QTest::newRow("95")
            << "Windows 95" << QSize(1024, 768) << true
            << "This program cannot be run in Windows 95. Postrider will now close.";
        QTest::newRow("NT 3.51")
            << "Windows NT 3.51" << QSize(1024, 768) << true
            << "This program cannot be run in Windows NT 3.51. Postrider will now close.";
        QTest::newRow("unknown")
            << "Unknown Windows" << QSize(1024, 768) << true
            << "Unable to detect the Windows version. Postrider will now close.";
        const QString screen = QStringLiteral(
            "The screen resolution is not adequate for running Postrider.");
        QTest::newRow("799 wide") << "" << QSize(799, 600) << true << screen;
        QTest::newRow("599 high") << "" << QSize(800, 599) << true << screen;
        // Breaks all three conditions at once, version, screen and database; only the version is
        // reported, because it is checked first.
        QTest::newRow("version before screen") << "Windows 95" << QSize(640, 480) << false
            << "This program cannot be run in Windows 95. Postrider will now close.";
        QTest::newRow("no database")
            << "" << QSize(800, 600) << false
            << "Postrider has failed to start because Group.mdb was not found.\r\n"
               "Re-installing the application may fix this problem.";
    }

    void refusals()
    {
        QFETCH(QString, version);
        QFETCH(QSize, screen);
        QFETCH(bool, database);
        QFETCH(QString, message);
        ShellFixture f;
        if (!database)
            QFile::remove(Folders::programFolder() + QStringLiteral("Group.mdb"));
        // The refusal is asked for directly, with version and screen passed in, so neither the
        // real system nor the real display plays a part.
        QCOMPARE(StartupChecks::refusal(version, screen, Folders::programFolder()), message);
    }

    void refusedStartLeavesNoTrace_data()
    {
        QTest::addColumn<int>("platformId");
        QTest::addColumn<bool>("database");
        QTest::newRow("Windows 95") << 1 << true;
        // The -1 is this test's own mark for "set no version record", so that the missing file is
        // the only reason left to refuse.
        QTest::newRow("no Group.mdb") << -1 << false;
    }

    void refusedStartLeavesNoTrace()
    {
        QFETCH(int, platformId);
        QFETCH(bool, database);
        ShellFixture f;
        if (!database)
            QFile::remove(Folders::programFolder() + QStringLiteral("Group.mdb"));
        // Platform 1 with version 4.0 is how Windows 95 reports itself. The record is declared
        // outside the if because its address is passed on and it has to last until run() is over.
        const WindowsVersionRecord record{platformId, 4, 0, 1};
        if (platformId >= 0)
            setRunningWindowsVersion(&record);
        StartupSequence startup;
        startup.setSplashHold(0);
        QVERIFY(!startup.run());
        QCOMPARE(f.prompts.messages().size(), 1);
        QCOMPARE(f.prompts.asked().first().icon, MessageIcon::Critical);
        QCOMPARE(f.prompts.asked().first().caption, QStringLiteral("Postrider"));
        QVERIFY(!startup.mainForm());
        // The checks come before the data folder is prepared, so a refused start must not have
        // created even the top folder.
        QVERIFY(!QFileInfo::exists(brisvaneFolder()));
    }

    void databaseCopiedOnceAndHistoryCreated()
    {
        ShellFixture f;
        // Called without the rest of the start; it returns the folder with its closing slash,
        // which is why file names are simply appended below.
        const QString folder = StartupChecks::prepareDataFolder(Folders::programFolder());
        QCOMPARE(folder, brisvaneFolder() + QStringLiteral("/Postrider Lindel/"));
        const QString copy = folder + QStringLiteral("Group.mdb");
        QVERIFY(QFileInfo(copy).isFile());
        QVERIFY(QFileInfo(folder + QStringLiteral("History")).isDir());

        // The user's copy is never replaced, even by a newer shipped file.
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the user's own data");
        file.close();
        // An empty file inside History shows whether the second call keeps the folder or makes it
        // afresh.
        QFile marker(folder + QStringLiteral("History/run.txt"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        StartupChecks::prepareDataFolder(Folders::programFolder());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the user's own data"));
        QVERIFY(QFileInfo::exists(marker.fileName()));
    }

    void fullStartupWithTipsSwitchedOff()
    {
        ShellFixture f;
        f.settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Tips"),
                               QStringLiteral("0"));
        QStringList shown;
        // Starts as true, so the later check for false holds only if the runner really was given a
        // TipForm.
        bool tipOpened = true;
        // Stands in for the dialog's exec(); the 0 it returns equals QDialog::Rejected.
        FormRegistry::setRunner([&](const QString &name, QDialog *window) {
            shown << name;
            if (auto *tip = qobject_cast<TipForm *>(window))
                tipOpened = tip->opened();
            return 0;
        });
        StartupSequence startup;
        startup.setSplashHold(0);
        QVERIFY(startup.run());
        FormRegistry::setRunner({});

        // The tip form reaches the runner even with tips switched off: the form itself decides
        // whether it opens, and opened() tells which way it went.
        QCOMPARE(shown, QStringList{QStringLiteral("TipForm")});
        QVERIFY(!tipOpened);
        MainForm *main = startup.mainForm();
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("Brisvane Postrider Lindel Edition"));
        QCOMPARE(main->minimumSize(), QSize(632, 469));
        QCOMPARE(Folders::dataFolder(), brisvaneFolder() + QStringLiteral("/Postrider Lindel/"));
        QVERIFY(f.prompts.messages().isEmpty());
        // No splash is left behind.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("SplashForm") || !w->isVisible());
        // A cursor left overridden would stay on after the start, over the whole application.
        QVERIFY(!QApplication::overrideCursor());
    }

    // The user's own database, already in the data folder, fills the To list in its
    // order, the first group chosen: the start opens it once the main window is on
    // the screen, and the load's To list reads it.
    void fullStartupListsTheUsersGroups()
    {
        ShellFixture f;
        f.settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Tips"),
                               QStringLiteral("0"));
        const QString data = brisvaneFolder() + QStringLiteral("/Postrider Lindel/");
        QVERIFY(QDir().mkpath(data));
        const QString file = data + QStringLiteral("Group.mdb");
        QVERIFY(QFile::copy(Folders::programFolder() + QStringLiteral("Group.mdb"), file));
        // QFile::copy carries the permissions over, so a read-only shipped file would give a copy
        // that takes no groups.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        {
            // The block closes this connection before the start opens the same file.
            GroupDatabase database = OpenGroupDatabase(file, GroupDatabase::password());
            QVERIFY(database.isOpen());
            QVERIFY(database.InsertGroup(QStringLiteral("Newsletter")));
            QVERIFY(database.InsertGroup(QStringLiteral("Customers")));
        }
        FormRegistry::setRunner([](const QString &, QDialog *) { return 0; });
        StartupSequence startup;
        startup.setSplashHold(0);
        QVERIFY(startup.run());
        FormRegistry::setRunner({});

        QComboBox *to = startup.mainForm()->ToComboBox();
        QStringList names;
        for (int i = 0; i < to->count(); ++i)
            names << to->itemText(i);
        // Newsletter was inserted first and sorts after Customers, so a list put in alphabetical
        // order would fail here.
        QCOMPARE(names, (QStringList{QStringLiteral("Newsletter"), QStringLiteral("Customers")}));
        QCOMPARE(to->currentIndex(), 0);
    }

    // What the main window's first paint does not need comes after it: the data
    // folder with the database's first copy, the database's opening and the To list.
    // It still happens before start-up ends, on a first start and on a later one.
    void loadEndsAfterTheFirstPaint_data()
    {
        QTest::addColumn<bool>("folderThere");
        // A first start copies the shipped file: here it holds the groups.
        QTest::newRow("fresh data folder") << false;
        // The folder and its database are made before the start, so nothing is left to copy and
        // only the opening and the list can come late.
        QTest::newRow("data folder there") << true;
    }

    void loadEndsAfterTheFirstPaint()
    {
        QFETCH(bool, folderThere);
        ShellFixture f;
        f.settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Tips"),
                               QStringLiteral("0"));
        const QString data = brisvaneFolder() + QStringLiteral("/Postrider Lindel/");
        const QString file = data + QStringLiteral("Group.mdb");
        const QString shipped = Folders::programFolder() + QStringLiteral("Group.mdb");
        if (folderThere) {
            QVERIFY(QDir().mkpath(data));
            QVERIFY(QFile::copy(shipped, file));
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
        const QStringList groups{QStringLiteral("Newsletter"), QStringLiteral("Customers")};
        {
            // The groups go into whichever file the start will end up reading: the user's own if
            // it is there, otherwise the shipped one that gets copied.
            GroupDatabase database =
                OpenGroupDatabase(folderThere ? file : shipped, GroupDatabase::password());
            QVERIFY(database.isOpen());
            for (const QString &group : groups)
                QVERIFY(database.InsertGroup(group));
        }

        FirstPaintWatch watch(file);
        // The filter sits on the application because the main window does not exist yet; there it
        // sees the events of every widget in this thread.
        qApp->installEventFilter(&watch);
        FormRegistry::setRunner([](const QString &, QDialog *) { return 0; });
        StartupSequence startup;
        startup.setSplashHold(0);
        // The result is kept and checked later: a failing QVERIFY leaves the function at once and
        // would skip taking the runner and the filter away.
        const bool started = startup.run();
        FormRegistry::setRunner({});
        qApp->removeEventFilter(&watch);
        QVERIFY(started);

        QVERIFY(watch.painted);
        // On a fresh folder this demands that the file was still missing at the paint, so the copy
        // came later; with the folder there it must already exist.
        QCOMPARE(watch.databaseThere, folderThere);
        QCOMPARE(watch.toCount, 0);
        QVERIFY(QFileInfo(file).isFile());
        QVERIFY(QFileInfo(data + QStringLiteral("History")).isDir());
        QComboBox *to = startup.mainForm()->ToComboBox();
        QStringList names;
        for (int i = 0; i < to->count(); ++i)
            names << to->itemText(i);
        QCOMPARE(names, groups);
        QCOMPARE(to->currentIndex(), 0);
        QVERIFY(f.prompts.messages().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A close while the window's load ends (the one thing that does not wait with
    // the user input) waits for the load: the window closes whole, with its To list,
    // and no tip comes up over it.
    void closeDuringTheLoadWaitsForIt()
    {
        ShellFixture f;
        const QString shipped = Folders::programFolder() + QStringLiteral("Group.mdb");
        {
            GroupDatabase database = OpenGroupDatabase(shipped, GroupDatabase::password());
            // One group is enough to tell a filled To list, count 1, from one read too early,
            // count 0. The Tips option is left alone here, so only the close can keep the tip
            // away.
            QVERIFY(database.InsertGroup(QStringLiteral("Newsletter")));
        }
        CloseAtFirstPaint closer;
        qApp->installEventFilter(&closer);
        QStringList shown;
        FormRegistry::setRunner([&shown](const QString &name, QDialog *) {
            shown << name;
            return 0;
        });
        StartupSequence startup;
        startup.setSplashHold(0);
        const bool started = startup.run();
        qApp->removeEventFilter(&closer);
        QVERIFY(started);
        QVERIFY(closer.posted);
        MainForm *main = startup.mainForm();
        // run() returns with the window still open: the close has been put off, not lost, and is
        // carried out once events are handled again.
        QVERIFY(main->isVisible());
        int groupsAtClose = -1;
        // Connecting this late is in time because the close is still waiting. The count is taken
        // in the signal itself, so it is the list as it stood at the closing.
        connect(main, &MainForm::closed, this,
                [&groupsAtClose, main] { groupsAtClose = main->ToComboBox()->count(); });
        QTRY_COMPARE(groupsAtClose, 1);
        FormRegistry::setRunner({});
        QVERIFY(!main->isVisible());
        QVERIFY(shown.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A data folder that cannot be made is not reported by the start, as before;
    // the first operation on the database then tells the user, with the file.
    void unmadeDataFolderReachesTheUser()
    {
        ShellFixture f;
        f.settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("Tips"),
                               QStringLiteral("0"));
        // A plain file stands where the folder should be, so no folder can be made beneath it,
        // whatever rights the user has.
        QFile blocker(f.data.filePath(QStringLiteral("not a folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Folders::setApplicationDataFolder(blocker.fileName());
        FormRegistry::setRunner([](const QString &, QDialog *) { return 0; });
        StartupSequence startup;
        startup.setSplashHold(0);
        const bool started = startup.run();
        QVERIFY(started);
        QVERIFY(f.prompts.messages().isEmpty());
        MainForm *main = startup.mainForm();
        QCOMPARE(main->ToComboBox()->count(), 0);

        // The first use of the database after the start. The runner is still in place, so a dialog
        // opened by the click could not block the test.
        main->button(QStringLiteral("GroupButton"))->click();
        FormRegistry::setRunner({});
        QCOMPARE(f.prompts.messages().size(), 1);
        const QString message = f.prompts.messages().first();
        QVERIFY2(message.startsWith(QStringLiteral("The recipient database could not be opened (")),
                 qPrintable(message));
        // The message names the file in the platform's own separators, hence the conversion before
        // comparing.
        QVERIFY2(message.contains(QDir::toNativeSeparators(
                     blocker.fileName() + QStringLiteral("/Brisvane/Postrider Lindel/Group.mdb"))),
                 qPrintable(message));
        QVERIFY(message.endsWith(QStringLiteral("The groups cannot be listed.")));
        QCOMPARE(f.prompts.asked().first().icon, MessageIcon::Exclamation);
    }

    // The tip comes up over a main window already on the screen: the window is not
    // held back by the tip's reading and writing.
    void fullStartupShowsTheFirstRunTip()
    {
        ShellFixture f;
        QString tipText;
        bool mainOnScreen = false;
        FormRegistry::setRunner([&](const QString &, QDialog *window) {
            // The text is read while the runner holds the dialog, and only from a tip form that
            // did open.
            if (auto *tip = qobject_cast<TipForm *>(window); tip && tip->opened())
                tipText = tip->TipText()->text();
            const QWidget *owner = window->parentWidget();
            // A widget has no window handle until its native window exists, so the handle is
            // tested before it is asked whether it is exposed.
            mainOnScreen = owner && owner->windowHandle() && owner->windowHandle()->isExposed();
            return 0;
        });
        StartupSequence startup;
        startup.setSplashHold(0);
        QVERIFY(startup.run());
        FormRegistry::setRunner({});
        QCOMPARE(tipText, TipState::FirstRunTip);
        QVERIFY(mainOnScreen);
        // The first-run tip has been counted once, as the first of the three runs that show it.
        QCOMPARE(f.settings.GetSetting(QStringLiteral("Options"), QStringLiteral("FirstTip")),
                 QStringLiteral("1"));
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
