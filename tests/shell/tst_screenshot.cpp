/*
 * Draws the shell's windows and the command icons into PNG files for a person to look at; the
 * checks cover such things as size, loaded text and successful saving, not the look itself. The
 * slots do not depend on each other: those that need settings or a database build a ShellFixture
 * first, then the window, then grab it. The files go to a screenshots folder beside the test
 * executable's own folder, where a later run writes over them. A hand-written main prepares the
 * HTML editor before the application object exists.
 */
#include "ShellFixture.h"

#include "components/htmledit/HtmlEditor.h"
#include "recipients/GroupManagerForm.h"
#include "shell/AboutForm.h"
#include "shell/CommandIcons.h"
#include "shell/CommandTable.h"
#include "platform/Composer.h"
#include "shell/HtmlEditorSlot.h"
#include "shell/ProgramState.h"
#include "shell/SplashForm.h"
#include "shell/SystemInfoForm.h"
#include "shell/TipForm.h"
#include "shell/TutorialForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QWebEngineView>

// Renders the main window at its designed size into the build tree
// ("screenshots/MainForm.png"), so that its layout can be looked at.
class ScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowAtItsDesignedSize()
    {
        ShellFixture f;
        f.saveSender(QStringLiteral("Ann Lee"), QStringLiteral("ann@example.org"));
        // The signature is stored before load(), because the text check further down looks for it
        // in the editor. That search is case-sensitive, so the subject "Spring newsletter" with
        // its capital could not satisfy it; only the signature's text can.
        f.settings.SaveSetting(QStringLiteral("Signature"), QStringLiteral("Status"),
                               QStringLiteral("1"));
        f.settings.SaveSetting(
            QStringLiteral("Signature"), QStringLiteral("Message"),
            QStringLiteral("<html><body><p>Dear $*MergeFirstName*$,</p><p>Our spring "
                           "newsletter is out.</p><p>Regards,<br><b>Ann Lee</b></p>"
                           "</body></html>"));
        QVERIFY(f.installDatabase({QStringLiteral("Customers"), QStringLiteral("Friends")}));

        MainForm form(HtmlEditorSlot::make);
        form.load();
        form.hookMinimumSize();
        form.composer().setSubject(QStringLiteral("Spring newsletter"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(632, 469));
        QVERIFY(form.editorDocument().outerText().value().contains(QStringLiteral("spring newsletter")));
        // Give the browser engine a moment to paint its first frame.
        QTest::qWait(1500);

        const QImage image = form.grab().toImage();
        // The grabbed image is measured in device pixels: at a ratio of 2 the same 632 by 469
        // window gives 1264 by 938.
        QCOMPARE(image.size(), QSize(632, 469) * image.devicePixelRatio());
        const QString folder = QCoreApplication::applicationDirPath()
                               + QStringLiteral("/../screenshots");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(image.save(folder + QStringLiteral("/MainForm.png")));
    }

    // Every command's icon at the size the menus show it, with its caption, and
    // the program's icon at the sizes the desktop uses.
    void commandIcons()
    {
        const auto entries = CommandTable::menuEntries();
        const int columns = 3;
        const int rowHeight = 22;
        // Rounds up so that a part-filled last column still has room: 10 entries in 3 columns give
        // (10 + 2) / 3 = 4 rows.
        const int rows = int((entries.size() + columns - 1) / columns);
        const int count = int(entries.size());
        // The 140 pixels under the rows are for the program's icons: the tallest is 128 and starts
        // 6 down, so it ends at 134.
        QImage sheet(columns * 220, rows * rowHeight + 140, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        for (int i = 0; i < count; ++i) {
            const CommandEntry &entry = entries[size_t(i)];
            // Entries run down each column before the next begins: with 4 rows, entry 9 falls in
            // column 9 / 4 = 2 and row 9 % 4 = 1, at (444, 25).
            const QPoint at((i / rows) * 220 + 4, (i % rows) * rowHeight + 3);
            p.drawPixmap(at, CommandIcons::icon(entry.id).pixmap(16, 16));
            p.drawText(at + QPoint(22, 12), QStringLiteral("%1 %2").arg(entry.id).arg(
                                                 QString::fromLatin1(entry.caption).remove(u'&')));
        }
        // Each icon starts 8 pixels after the one before, at 4, 28, 68 and 124; the last ends at
        // 252, well inside the sheet's 660.
        int x = 4;
        for (int size : {16, 32, 48, 128}) {
            p.drawImage(QPoint(x, rows * rowHeight + 6), CommandIcons::applicationImage(size));
            x += size + 8;
        }
        // The painter has to let go of the sheet before the image is saved.
        p.end();
        const QString folder = QCoreApplication::applicationDirPath()
                               + QStringLiteral("/../screenshots/");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(sheet.save(folder + QStringLiteral("CommandIcons.png")));
    }

    // The group manager before and while it reads a group: the bar lies over the
    // grid's top edge in a window of unchanged size.
    void groupManagerReading()
    {
        ShellFixture f;
        QVERIFY(f.installDatabase({QStringLiteral("Customers")}));
        {
            // The inner block ends this connection before the form is made, so the form finds the
            // forty addresses committed and no second user of the file.
            GroupDatabase db = OpenGroupDatabase();
            const qint64 id = db.FindGroupId(QStringLiteral("Customers")).id;
            db.BeginTransaction();
            for (int i = 0; i < 40; ++i)
                db.InsertRecipientAddress(
                    id, QStringLiteral("recipient.number%1@example-mailing.com").arg(i));
            db.CommitTransaction();
        }
        const QString folder = QCoreApplication::applicationDirPath()
                               + QStringLiteral("/../screenshots/");
        QVERIFY(QDir().mkpath(folder));
        GroupManagerForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.grab().save(folder + QStringLiteral("GroupManagerForm.png")));
        int turns = 0;
        form.manager().setTimeSlice(0);
        // The callback runs inside the reading, so a grab from here catches the form halfway. The
        // test for exactly 20 takes one picture only, after pending events have been handled so
        // that the form's changes are in it.
        form.manager().setYield([&] {
            if (++turns == 20) {
                QCoreApplication::processEvents();
                form.grab().save(folder + QStringLiteral("GroupManagerForm-reading.png"));
            }
        });
        QComboBox *groups = form.findChild<QComboBox *>(QStringLiteral("GroupComboBox"));
        // Qt sends activated only for a user's choice, not for an index set by code, so the signal
        // is emitted by hand. The connected slots run within this call, which is why the turns can
        // be checked on the next line.
        emit groups->activated(0);
        QVERIFY(turns >= 20);
        QVERIFY(form.grab().save(folder + QStringLiteral("GroupManagerForm-read.png")));
    }

    // The shell's other windows, for the same look.
    void dialogs()
    {
        ShellFixture f;
        const QString folder = QCoreApplication::applicationDirPath()
                               + QStringLiteral("/../screenshots/");
        QVERIFY(QDir().mkpath(folder));
        {
            SplashForm splash;
            splash.setWinVer(QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
            splash.runProgress();
            QVERIFY(splash.grab().save(folder + QStringLiteral("SplashForm.png")));
        }
        {
            // The flag is up only while the constructor runs: the form then opens whatever the
            // Tips option says, and no later TipForm is taken for one from the menu.
            TipsFromMenu = true;
            TipForm tip;
            TipsFromMenu = false;
            QVERIFY(tip.grab().save(folder + QStringLiteral("TipForm.png")));
        }
        {
            AboutForm about;
            QVERIFY(about.grab().save(folder + QStringLiteral("AboutForm.png")));
        }
        {
            SystemInfoForm info;
            info.adjustSize();
            QVERIFY(info.grab().save(folder + QStringLiteral("SystemInfoForm.png")));
        }
        {
            Folders::setProgramFolder(QStringLiteral(POSTRIDER_PROGRAM_DIR));
            TutorialForm tutorial;
            tutorial.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tutorial));
            QTest::qWait(1500);
            QVERIFY(tutorial.grab().save(folder + QStringLiteral("TutorialForm.png")));
        }
    }
};

int main(int argc, char *argv[])
{
    // This has to come before QApplication, since the web engine needs its application-wide
    // settings in place by then. QTEST_MAIN would construct the application itself and leave no
    // room for the call.
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    ScreenshotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenshot.moc"
