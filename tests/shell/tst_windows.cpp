/*
 * Tests the about box, the splash window and the tutorial with Qt Test, which runs the private
 * slots in the order they are declared. The paging rules and page HTML are checked on
 * TutorialPages alone, with no window, and the last test then clicks through a real TutorialForm
 * whose pages load in the event loop. The about box test changes two process-wide settings, the
 * Windows version record and PATH, and sets both back for the tests after it.
 */
#include "ShellFixture.h"
#include "support/ModalAnswers.h"

#include "platform/WindowsVersion.h"
#include "shell/AboutForm.h"
#include "platform/FormRegistry.h"
#include "shell/ShellForms.h"
#include "shell/SplashForm.h"
#include "shell/TutorialForm.h"
#include "shell/TutorialPages.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

class ShellWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterShellForms(); }

    void aboutBox()
    {
        // The version label must read "Windows XP" from this record, whatever system the test runs
        // on. It is declared outside the loop so that it outlives both boxes.
        const WindowsVersionRecord xp{2, 5, 1, 1};
        setRunningWindowsVersion(&xp);
        // The second pass builds a new box after the first was destroyed, so anything the first
        // opening left behind would show in the same checks.
        for (int opening = 0; opening < 2; ++opening) {
            AboutForm about;
            QCOMPARE(about.windowTitle(), QStringLiteral("About Brisvane Postrider"));
            QCOMPARE(about.Label2()->text(), QStringLiteral("Version 9.9.7"));
            QCOMPARE(about.Label6()->text(), QStringLiteral("Windows XP"));
            QVERIFY(OutlookExpressAvailable);
            // No system-information program installed: the system's own facts.
            const QByteArray path = qgetenv("PATH");
            // With PATH naming only an empty folder, a search along it finds no program. The old
            // value is put back right after the click.
            QTemporaryDir empty;
            qputenv("PATH", QFile::encodeName(empty.path()));
            ModalAnswers answers;
            QStringList shown;
            // The answer has to be queued before the click, because the click returns only when
            // the modal dialog has closed. The object name goes in first, so shown.value(0) is the
            // dialog and the rest are its label texts.
            answers.push([&](QDialog *dialog) {
                shown << dialog->objectName();
                for (const QLabel *label : dialog->findChildren<QLabel *>())
                    shown << label->text();
                dialog->accept();
            });
            about.findChild<QPushButton *>(QStringLiteral("SystemInfoButton"))->click();
            qputenv("PATH", path);
            // An empty queue shows that a modal dialog did open and took the answer.
            QVERIFY(answers.empty());
            QCOMPARE(shown.value(0), QStringLiteral("SystemInfoForm"));
            QVERIFY(shown.contains(QString::fromLatin1(qVersion())));
            QVERIFY(shown.contains(QSysInfo::prettyProductName()));
        }
        setRunningWindowsVersion(nullptr);
    }

    void splash()
    {
        SplashForm splash;
        QCOMPARE(splash.VersionNumber()->text(), QStringLiteral("9.9"));
        splash.setWinVer(QStringLiteral("Windows XP"));
        QCOMPARE(splash.WinVer()->text(), QStringLiteral("Windows XP"));
        QCOMPARE(splash.ProgressBar()->maximum(), 500);
        // The value is read straight after this call, so the bar must have reached 500 by the time
        // it returns.
        splash.runProgress();
        QCOMPARE(splash.ProgressBar()->value(), 500);
        QVERIFY(splash.windowFlags() & Qt::SplashScreen);
    }

    // Each row gives the clicks, then the page and button states expected after them. Seven "n"
    // lead from page 1 to page 8; nine would make 10 but must stay on 8, and "p" on page 1 must
    // stay on 1.
    void tutorialButtons_data()
    {
        QTest::addColumn<QString>("clicks");   // n: Next, p: Previous, h: Home
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("start") << "" << 1 << false << false << true;
        QTest::newRow("page 2") << "n" << 2 << true << true << true;
        QTest::newRow("last page") << "nnnnnnn" << 8 << true << true << false;
        QTest::newRow("past the end") << "nnnnnnnnn" << 8 << true << true << false;
        QTest::newRow("back from the end") << "nnnnnnnp" << 7 << true << true << true;
        QTest::newRow("back to the start") << "np" << 1 << false << false << true;
        QTest::newRow("home from 5") << "nnnnh" << 1 << false << false << true;
        QTest::newRow("previous on 1") << "p" << 1 << false << false << true;
    }

    void tutorialButtons()
    {
        QFETCH(QString, clicks);
        QFETCH(int, page);
        QFETCH(bool, home);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        TutorialPages pages;
        pages.home();
        for (QChar c : clicks) {
            if (c == u'n')
                pages.next();
            else if (c == u'p')
                pages.previous();
            else
                pages.home();
        }
        QCOMPARE(pages.currentPage(), page);
        QCOMPARE(pages.homeEnabled(), home);
        QCOMPARE(pages.previousEnabled(), previous);
        QCOMPARE(pages.nextEnabled(), next);
    }

    void tutorialPageHtml()
    {
        // The folder has a space on purpose: in the file URL it must become %20, or the picture's
        // address would be broken.
        const QString html = TutorialPages::pageHtml(5, QStringLiteral("/opt/Post rider"));
        QVERIFY(html.contains(
            QStringLiteral("src=\"file:///opt/Post%20rider/Tutorial5.bmp\" width=\"320\" "
                           "height=\"251\"")));
        QCOMPARE(html.count(QStringLiteral("<font face=\"Verdana\" size=\"2\">")), 3);
        QVERIFY(html.contains(QStringLiteral("\r\n")));
        QVERIFY(html.contains(QStringLiteral("content=\"en-us\"")));
        QVERIFY(html.contains(QStringLiteral("oncontextmenu")));
        QVERIFY(!html.contains(QStringLiteral("<title>")));
        // Page 4 has another height than page 5 (353 against 251), so a single fixed height would
        // fail one of the two checks.
        QVERIFY(TutorialPages::pageHtml(4, QStringLiteral("/p")).contains(
            QStringLiteral("height=\"353\"")));
    }

    void shippedPicturesAndHelpTopics()
    {
        const QString program = QStringLiteral(POSTRIDER_PROGRAM_DIR "/");
        // Pages count from 1, so the loop includes PageCount. A picture that is missing or cannot
        // be decoded loads as a null image of size 0 by 0 and fails the same comparison.
        for (int page = 1; page <= TutorialPages::PageCount; ++page) {
            const QImage picture(program + QStringLiteral("tutorial/")
                                 + TutorialPages::pictureName(page));
            QCOMPARE(picture.size(), QSize(320, TutorialPages::pictureHeight(page)));
        }
        for (const char *topic : {"Welcome.htm", "Group Manager 1.htm"})
            QVERIFY2(QFileInfo(program + QStringLiteral("help/") + QLatin1String(topic)).isFile(),
                     topic);
    }

    void tutorialWindowWalksThePages()
    {
        ShellFixture f;
        TutorialForm tutorial;
        QCOMPARE(tutorial.windowTitle(), QStringLiteral("Brisvane Postrider Tutorial"));
        // The spy can be attached only once the form exists, so the first pageShown must come
        // later, from the event loop that the next line runs.
        QSignalSpy shown(&tutorial, &TutorialForm::pageShown);
        QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 1, 20000);
        QVERIFY(!tutorial.HomeButton()->isEnabled());
        QVERIFY(!tutorial.PreviousButton()->isEnabled());
        // The clicks do not wait for pages to load: CurrentPage must follow the clicks at once,
        // from 1 to 8.
        for (int i = 0; i < 7; ++i)
            tutorial.NextButton()->click();
        QCOMPARE(tutorial.CurrentPage(), 8);
        QVERIFY(!tutorial.NextButton()->isEnabled());
        // Pages passed over by quick clicks need not report, so only one more signal is asked for,
        // and the last must carry 8.
        QTRY_VERIFY_WITH_TIMEOUT(shown.count() >= 2 && shown.last().at(0).toInt() == 8, 20000);
        QString html;
        // toHtml answers later through the callback, which writes into the local html; the wait
        // below keeps that variable alive until the text is there.
        tutorial.WebBrowser()->page()->toHtml([&](const QString &h) { html = h; });
        QTRY_VERIFY_WITH_TIMEOUT(!html.isEmpty(), 20000);
        QVERIFY(html.contains(QStringLiteral("tutorial/Tutorial8.bmp")));
        QVERIFY(html.contains(QStringLiteral("History Manager area")));
    }
};

// Written out in place of QTEST_MAIN because the attribute must be set before the application
// object is constructed.
int main(int argc, char *argv[])
{
    // The tutorial's browser shares the widgets' drawing contexts, as in the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ShellWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windows.moc"
