/*
 * Runs the platform helpers against real widgets and temporary folders: the text box hook, the
 * lock question for an output file, help pages, the insert and Caps Lock state and the dialog
 * colour. A question the tested code asks is answered by scripted prompts, which are renewed
 * before each test and keep what was asked for the checks. Tests that need files build them in a
 * temporary folder, which is removed when the test ends.
 */
#include "platform/DialogStyle.h"
#include "platform/Folders.h"
#include "platform/HelpWindow.h"
#include "platform/KeyboardLocks.h"
#include "platform/OutputFileLock.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "platform/TextBoxHook.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

class WindowServicesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The prompts object keeps its
    // address and only its contents are replaced, so an answer left over from one row cannot serve
    // the next.
    void init()
    {
        m_prompts = ScriptedPrompts();
        Platform::setPrompts(&m_prompts);
    }

    void hookedBoxesShowNoContextMenu()
    {
        QLineEdit first, second;
        // A policy other than the default, so that restoring the old one can be told from merely
        // going back to the default. The second box keeps the default and shows that each box gets
        // its own policy back.
        first.setContextMenuPolicy(Qt::ActionsContextMenu);
        HookTextBox(&first);
        HookTextBox(&second);
        QCOMPARE(first.contextMenuPolicy(), Qt::NoContextMenu);
        QCOMPARE(second.contextMenuPolicy(), Qt::NoContextMenu);
        // Hooking twice must not lose the policy to restore.
        HookTextBox(&first);
        // One unhook undoes both hooks: they are not counted.
        UnhookTextBox(&first);
        QCOMPARE(first.contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(!IsTextBoxHooked(&first));
        QVERIFY(IsTextBoxHooked(&second));
        UnhookTextBox(&second);
        QCOMPARE(second.contextMenuPolicy(), Qt::DefaultContextMenu);

        // Typing works as before in a hooked box.
        HookTextBox(&first);
        QTest::keyClicks(&first, QStringLiteral("abc"));
        QCOMPARE(first.text(), QStringLiteral("abc"));
    }

    void outputFileLock_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("mayWrite");
        QTest::addColumn<bool>("writableAfter");
        // The answer No in the rows that expect no question is deliberate: if a question were
        // asked after all, No would turn mayWrite to false and the row would fail.
        QTest::newRow("missing") << false << false << int(MessageAnswer::No) << false << true
                                 << true;
        QTest::newRow("writable") << true << false << int(MessageAnswer::No) << false << true
                                  << true;
        QTest::newRow("read-only, yes") << true << true << int(MessageAnswer::Yes) << true << true
                                        << true;
        QTest::newRow("read-only, no") << true << true << int(MessageAnswer::No) << true << false
                                       << false;
    }

    void outputFileLock()
    {
        QFETCH(bool, exists);
        QFETCH(bool, readOnly);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, mayWrite);
        QFETCH(bool, writableAfter);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.htm"));
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            if (readOnly)
                QFile::setPermissions(path, QFileDevice::ReadOwner);
        }
        // Queued before the call, because the question is asked and answered inside it. In the
        // rows without a question it stays unused until init() drops it.
        m_prompts.answerMessage(MessageAnswer(answer));
        QCOMPARE(ConfirmUnlockOutputFile(path), mayWrite);
        QCOMPARE(m_prompts.messages().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(m_prompts.messages().first(),
                     QStringLiteral("The output file is locked.\r\n"
                                    "Would you like to unlock it now?"));
            QCOMPARE(m_prompts.asked().first().icon, MessageIcon::Question);
            QCOMPARE(m_prompts.asked().first().buttons, MessageButtons::YesNo);
        }
        // A missing file has no permissions to look at, so writableAfter counts only where the
        // file was created.
        if (exists)
            QCOMPARE(bool(QFile::permissions(path) & QFileDevice::WriteOwner), writableAfter);
    }

    void helpOpensTopicsAndIgnoresMissingOnes()
    {
        QTemporaryDir program;
        // HelpFolder() is asked for after this call, so the page is written where the help code
        // will look for it.
        Folders::setProgramFolder(program.path());
        QVERIFY(QDir().mkpath(HelpFolder()));
        QFile page(HelpFolder() + QStringLiteral("Group Manager 1.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body><h1>Group Manager</h1></body></html>");
        page.close();

        ShowHelpTopic(QStringLiteral("Missing.htm"));
        QVERIFY(!HelpWindow::instance());
        // Only names of pages inside the help folder are opened.
        ShowHelpTopic(QStringLiteral("../Group Manager 1.htm"));
        QVERIFY(!HelpWindow::instance());

        // F1 in a dialog, whichever control has the focus.
        QDialog dialog;
        // The keys go to this child and not to the dialog, which shows that InstallHelpKey() on
        // the dialog covers its controls.
        auto *box = new QLineEdit(&dialog);
        InstallHelpKey(&dialog, QStringLiteral("Group Manager 1.htm"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        box->setFocus();
        // F1 whatever shift keys are held.
        for (const Qt::KeyboardModifiers held :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
              Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)}) {
            QTest::keyClick(box, Qt::Key_F1, held);
            QTRY_VERIFY(HelpWindow::instance());
            QCOMPARE(HelpWindow::instance()->currentTopic().fileName(),
                     QStringLiteral("Group Manager 1.htm"));
            // Closed after each round, so that the next key press has to open a window of its own.
            delete HelpWindow::instance();
        }
    }

    void helpOverAModalDialogBelongsToIt()
    {
        QTemporaryDir program;
        Folders::setProgramFolder(program.path());
        QVERIFY(QDir().mkpath(HelpFolder()));
        QFile page(HelpFolder() + QStringLiteral("Welcome.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>Welcome</body></html>");
        page.close();

        QDialog dialog;
        QWidget *owner = nullptr;
        // The timer fires only once exec() runs its event loop, so the topic is asked for while
        // the dialog is modal. The reject() at the end is what lets exec() return.
        QTimer::singleShot(0, &dialog, [&] {
            ShowHelpTopic(QStringLiteral("Welcome.htm"));
            // Without a window the owner stays null, and the comparison below fails instead of the
            // test crashing.
            if (HelpWindow::instance())
                owner = HelpWindow::instance()->parentWidget();
            dialog.reject();
        });
        dialog.exec();
        QCOMPARE(owner, &dialog);
    }

    void insertModeToggles()
    {
        // Set outright first, so that the two toggles have a known start: off, on, off.
        KeyboardLocks::setInsertMode(false);
        KeyboardLocks::toggleInsertMode();
        QVERIFY(KeyboardLocks::insertMode());
        KeyboardLocks::toggleInsertMode();
        QVERIFY(!KeyboardLocks::insertMode());
        // Offscreen there is no window system to ask about Caps Lock.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QVERIFY(!KeyboardLocks::capsLock().has_value());
    }

    void dialogStyleColour()
    {
        QWidget window;
        ApplyDialogStyle(&window);
        QCOMPARE(window.palette().color(QPalette::Window), QColor(194, 217, 247));
    }

private:
    ScriptedPrompts m_prompts;
};

QTEST_MAIN(WindowServicesTest)
#include "tst_windowservices.moc"
