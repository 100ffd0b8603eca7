/*
 * Opens the editor's modal dialogs through ExecCommand and answers them from inside. The command
 * does not return while its dialog is open, so a test first arms whenShown, then runs the command,
 * and checks the results once it is back. One editor serves the whole class, so a test starts by
 * putting in its own document. Values seen in a dialog are carried out in local variables captured
 * by reference.
 */
#include "InspectableEditor.h"

#include "platform/Folders.h"
#include "platform/HelpWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The editor's own dialogs, driven the way a user would through the editor.
class DialogsTest : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase and deleted in cleanupTestCase; the tests in between share it.
    InspectableEditor *m_editor = nullptr;

    // Runs `act` on the dialog as soon as it is open.
    static void whenShown(const std::function<void(QDialog *)> &act)
    {
        // Polls every 20 ms from the event loop, which the modal dialog keeps running while the
        // caller is blocked. No parent owns the timer, so it has to delete itself.
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before `act` runs, because `act` may process events and a second tick would
            // act on the dialog again. The deletion is deferred since this code runs inside the
            // timer's own signal.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        });
        timer->start();
    }

    // Matches the whole label exactly and gives null when no button carries it.
    static QPushButton *button(QDialog *dialog, const QString &text)
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        m_editor = new InspectableEditor;
        m_editor->resize(640, 480);
    }

    void cleanupTestCase()
    {
        delete m_editor;
    }

    void hyperlinkDialogOffersTheLinkAndAppliesTheAnswer()
    {
        m_editor->setDocumentHTML("<html><body><p>visit us</p></body></html>");
        QVERIFY(m_editor->select("us"));
        QString offered;
        whenShown([&](QDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>();
            // Read before it is overwritten, so the test sees what the dialog itself proposed.
            offered = edit->text();
            edit->setText("http://example.com/");
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(m_editor->ExecCommand(DECMD_HYPERLINK, OLECMDEXECOPT_PROMPTUSER));
        // The selected text is no link yet, so the field offers just the scheme.
        QCOMPARE(offered, QString("http://"));
        QCOMPARE(m_editor->bodyHtml(),
                 QString("<p>visit <a href=\"http://example.com/\">us</a></p>"));
    }

    void fontDialogCancelledChangesNothing()
    {
        m_editor->setDocumentHTML("<html><body><p><b>bold</b></p></body></html>");
        QVERIFY(m_editor->select("bold"));
        bool boldShown = false;
        whenShown([&](QDialog *dialog) {
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
                if (box->text() == "Bold")
                    boldShown = box->isChecked();
            }
            dialog->reject();
        });
        // A cancelled dialog makes the command return false. The Bold box was ticked, so the
        // dialog had read the selection's format without changing it.
        QVERIFY(!m_editor->ExecCommand(DECMD_FONT, OLECMDEXECOPT_PROMPTUSER));
        QVERIFY(boldShown);
        QCOMPARE(m_editor->bodyHtml(), QString("<p><b>bold</b></p>"));
        QVERIFY(!m_editor->IsDirty());
    }

    void findDialogSelectsMatchesAndSaysWhenThereIsNone()
    {
        m_editor->setDocumentHTML("<html><body><p>one two one</p></body></html>");
        QString status;
        whenShown([&](QDialog *dialog) {
            dialog->findChild<QLineEdit *>()->setText("two");
            button(dialog, "Find Next")->click();
            dialog->findChild<QLineEdit *>()->setText("three");
            button(dialog, "Find Next")->click();
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                // A label with a buddy is the caption of a field; what remains is text such as the
                // search result.
                if (!label->text().isEmpty() && !label->buddy())
                    status += label->text();
            }
            button(dialog, "Close")->click();
        });
        QVERIFY(m_editor->ExecCommand(DECMD_FINDTEXT));
        QVERIFY2(status.contains("The text was not found."), qPrintable(status));
        // The first search left "two" selected.
        m_editor->pasteHTML("2");
        // The paste replaces the selection, so "one two one" turning into "one 2 one" proves that
        // the failed search for "three" did not move it.
        QCOMPARE(m_editor->outerText().value(), QString("one 2 one"));
    }

    void helpKeyInEveryDialog_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("Font") << int(DECMD_FONT);
        QTest::newRow("Find") << int(DECMD_FINDTEXT);
        QTest::newRow("Picture") << int(DECMD_IMAGE);
        QTest::newRow("Hyperlink") << int(DECMD_HYPERLINK);
    }

    // F1 in the editor's dialogs opens the composing topic, as in the program's own.
    void helpKeyInEveryDialog()
    {
        QFETCH(int, command);
        QTemporaryDir program;
        Folders::setProgramFolder(program.path());
        // Made after the program folder is set, so that the help page lands in the temporary
        // folder.
        QVERIFY(QDir().mkpath(HelpFolder()));
        QFile page(HelpFolder() + QStringLiteral("Message Options.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>Message Options</body></html>");
        page.close();

        m_editor->setDocumentHTML("<html><body><p>text</p></body></html>");
        QString topic;
        whenShown([&](QDialog *dialog) {
            // The key goes to the dialog's own focus widget, where a user's key goes
            // while the dialog is modal, whatever widget of another window the
            // application counts as focused at that moment.
            QWidget *focused = dialog->focusWidget();
            QTest::keyClick(focused ? focused : dialog, Qt::Key_F1);
            // Without a help window the topic stays empty and the comparison after the command
            // fails.
            if (HelpWindow *help = HelpWindow::instance())
                topic = help->currentTopic().fileName();
            dialog->reject();
        });
        // The result is not checked, as the dialog is rejected in each row.
        m_editor->ExecCommand(command, OLECMDEXECOPT_PROMPTUSER);
        QCOMPARE(topic, QStringLiteral("Message Options.htm"));
        // The setting is global and the temporary folder goes away with this function, so it is
        // put back to empty.
        Folders::setProgramFolder(QString());
    }
};

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
