/*
 * Drives the main window's composing controls the way a user does and checks what reaches the
 * editor, the prompts, the lists and the keyboard focus. Most tests build a ComposerWindow, queue
 * the answers to coming prompts, click a button or dispatch a command number, and then compare
 * what was recorded. Qt Test runs a test once for each row of its _data function, and the window,
 * folders, settings and prompts are new every time. The Body, Line and Table globals and the help
 * hook are shared by the whole process, so tests set them before use or clear them afterwards.
 */
#include "ComposerWindow.h"
#include "support/ModalAnswers.h"

#include "components/htmledit/EditCommands.h"
#include "content/ContentResults.h"
#include "platform/FormRegistry.h"
#include "recipients/GroupManager.h"
#include "recipients/GroupManagerForm.h"
#include "recipients/GroupNaming.h"
#include "recipients/HelpTopic.h"
#include "recipients/ModalRecipientDialogs.h"
#include "recipients/ToGroupList.h"
#include "shell/CommandDispatcher.h"
#include "shell/ComposerControls.h"
#include "platform/Composer.h"
#include "shell/EditorContextMenu.h"
#include "shell/SendChecks.h"
#include "support/ReadOnlyFolder.h"
#include "shell/ShellForms.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <functional>

// The composer's controls: the editing buttons, the attachment list, the format
// guard, the setup buttons, Send and its checks, and where the editing keys go.
class ComposerTest : public QObject
{
    Q_OBJECT

private slots:
    // The rows pair a button with the editor command it must send.
    void editorButtonsPrompt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("command");
        QTest::newRow("Font") << "FontButton" << int(DECMD_FONT);
        QTest::newRow("Picture") << "PictureButton" << int(DECMD_IMAGE);
        QTest::newRow("Hyperlink") << "HyperlinkButton" << int(DECMD_HYPERLINK);
    }

    // The comparison takes the whole command list, so a click that sent its command twice, or a
    // second command with it, would fail. The prompt option asks the editor to show its own
    // dialog; the recording editor just notes the request and opens nothing.
    void editorButtonsPrompt()
    {
        QFETCH(QString, button);
        QFETCH(int, command);
        ComposerWindow w;
        w.form->button(button)->click();
        QCOMPARE(w.editor().commands,
                 (QList<QPair<int, int>>{{command, int(OLECMDEXECOPT_PROMPTUSER)}}));
    }

    // Lists are in the order bg, text, link, vlink, alink. The cancelled rows expect the
    // template's colours whatever the globals hold. In the last row the empty boxes keep the
    // page's colour: "#111111", "", "", "#444444", "" changes the first and fourth entries and
    // leaves the other three as they were.
    void bodyColours_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("chosen");   // bg, text, link, vlink, alink
        QTest::addColumn<QStringList>("expected");
        const QStringList templ{"#ffffff", "#000000", "#0000ff", "#800080", "#ff0000"};
        QTest::newRow("cancelled before any OK") << false << QStringList{"", "", "", "", ""}
                                                 << templ;
        QTest::newRow("cancelled after an OK")
            << false << QStringList{"#111111", "#222222", "#333333", "#444444", "#555555"}
            << templ;
        QTest::newRow("OK, all five")
            << true << QStringList{"#111111", "#222222", "#333333", "#444444", "#555555"}
            << QStringList{"#111111", "#222222", "#333333", "#444444", "#555555"};
        QTest::newRow("OK, two boxes filled")
            << true << QStringList{"#111111", "", "", "#444444", ""}
            << QStringList{"#111111", "#000000", "#0000ff", "#444444", "#ff0000"};
    }

    void bodyColours()
    {
        QFETCH(bool, ok);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, expected);
        // The page's names for the five colours, in the same order as the lists in the rows; the
        // loops match them by index.
        const QStringList names{"bgColor", "fgColor", "linkColor", "vlinkColor", "alinkColor"};
        ComposerWindow w;
        // A template's own colours.
        const QStringList templ{"#ffffff", "#000000", "#0000ff", "#800080", "#ff0000"};
        for (int i = 0; i < 5; ++i)
            w.editor().setPageColor(names.at(i), templ.at(i));
        // Left over from an earlier OK: a Cancel must not bring them back.
        BodyBgColor = chosen.at(0);
        BodyTextColor = chosen.at(1);
        BodyLinkColor = chosen.at(2);
        BodyVLinkColor = chosen.at(3);
        BodyALinkColor = chosen.at(4);
        // The flag starts out true, as an earlier OK would leave it. The recorded window then sets
        // it to the row's `ok`, since its answer travels through BodyReady: the runner returns
        // Rejected in both cases.
        BodyReady = true;
        w.onOpen = [&](const QString &) { BodyReady = ok; };
        w.button("BodyButton")->click();
        QCOMPARE(w.opened, QStringList{"BodyForm"});
        for (int i = 0; i < 5; ++i)
            QCOMPARE(w.editor().pageColor(names.at(i)), expected.at(i));
    }

    // 1041 is the line command and 1042 the table command; both are tried with OK and with Cancel.
    void lineAndTable_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("ok");
        QTest::newRow("line, OK") << 1041 << true;
        QTest::newRow("line, cancelled") << 1041 << false;
        QTest::newRow("table, OK") << 1042 << true;
        QTest::newRow("table, cancelled") << 1042 << false;
    }

    void lineAndTable()
    {
        QFETCH(int, id);
        QFETCH(bool, ok);
        ComposerWindow w;
        const bool line = id == 1041;
        // References pick the pair of globals that belongs to the command, so the rest of the test
        // reads the same for a line and a table.
        QString &html = line ? LineHtml : TableHtml;
        bool &ready = line ? LineReady : TableReady;
        // A window that never touches the flag cannot paste the last one's HTML again.
        html = QStringLiteral("<p>stale</p>");
        // In a cancelled row nothing touches this flag while the window is open. If the program
        // did not clear it before opening, "stale" would replace the text and the comparison with
        // "Hello" would fail.
        ready = true;
        w.onOpen = [&](const QString &) {
            if (ok) {
                html = QStringLiteral("<p>inserted</p>");
                ready = true;
            }
        };
        w.editor().setPlainText(QStringLiteral("Hello"));
        QTextCursor cursor(w.editor().document());
        // Selects all five characters of "Hello". The pasted HTML must replace the selection, so
        // the expected text after OK is "inserted" alone and not "insertedHello".
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        w.editor().setTextCursor(cursor);
        // The user pressed the button: it holds the focus while its dialog is open.
        w.showAndFocus(w.button(line ? "LineButton" : "TableButton"));
        w.form->dispatcher().dispatch(id);
        QCOMPARE(w.opened, QStringList{line ? "LineForm" : "TableForm"});
        QCOMPARE(w.editor().toPlainText(), ok ? QStringLiteral("inserted") : QStringLiteral("Hello"));
        // Typing goes on in the message.
        QTRY_VERIFY(w.form->Editor()->hasFocus());
    }

    // A row names either a button, with id 0, or a command number with an empty button name. An
    // empty window name means that the runner must not be asked for a window at all.
    void focusBackInTheMessage_data()
    {
        QTest::addColumn<QString>("button");   // pressed by the user; empty: a command
        QTest::addColumn<int>("id");           // the command, for a command row
        QTest::addColumn<QString>("window");   // the dialog that opens, if one of ours
        for (const char *name : {"FontButton", "PictureButton", "HyperlinkButton"})
            QTest::newRow(name) << QString::fromLatin1(name) << 0 << QString();
        QTest::newRow("BodyButton") << "BodyButton" << 0 << "BodyForm";
        QTest::newRow("LineButton") << "LineButton" << 0 << "LineForm";
        QTest::newRow("TableButton") << "TableButton" << 0 << "TableForm";
        QTest::newRow("Edit, Find") << QString() << 1034 << QString();
        QTest::newRow("toolbar Find") << QString() << 1113 << QString();
        QTest::newRow("Insert, Date and Time") << QString() << 1035 << "DateTimeForm";
        QTest::newRow("Insert, Email Template") << QString() << 1036 << "TemplateForm";
        QTest::newRow("Message, Font") << QString() << 1039 << QString();
        QTest::newRow("Message, Body") << QString() << 1040 << "BodyForm";
        QTest::newRow("Message, Insert, Line") << QString() << 1041 << "LineForm";
        QTest::newRow("Message, Insert, Table") << QString() << 1042 << "TableForm";
        QTest::newRow("Message, Insert, Picture") << QString() << 1043 << QString();
        QTest::newRow("Message, Insert, Hyperlink") << QString() << 1044 << QString();
        QTest::newRow("Merge, First Name") << QString() << 1089 << QString();
        QTest::newRow("Merge, Additional Field 3") << QString() << 1127 << QString();
    }

    // Whatever opened a content dialog, the keyboard is back in the message when it
    // closes, at the caret where it was: a Space typed next goes into the text and
    // never presses the button again.
    void focusBackInTheMessage()
    {
        QFETCH(QString, button);
        QFETCH(int, id);
        QFETCH(QString, window);
        ComposerWindow w;
        bool dialogHadFocus = false;
        // Puts a real modal dialog in place of the recorded window. Without it the focus would
        // never leave the main window, and there would be nothing to give back.
        w.onOpen = [&](const QString &) {
            // A modal dialog of our own takes the focus while it is open.
            QDialog dialog(w.form.get());
            auto *box = new QLineEdit(&dialog);
            // exec() blocks, so the dialog must be closed from inside its own event loop. The
            // timer fires once that loop runs, waits until the box has the focus and then rejects
            // the dialog.
            QTimer::singleShot(0, &dialog, [&] {
                QTRY_VERIFY(box->hasFocus());
                dialogHadFocus = true;
                dialog.reject();
            });
            dialog.exec();
        };
        w.editor().setPlainText(QStringLiteral("Hello world"));
        QTextCursor cursor(w.editor().document());
        cursor.setPosition(5);
        w.editor().setTextCursor(cursor);
        // A command row starts with the focus on the Group button. If it started in the editor,
        // the focus check further down would pass even if the command did nothing about it.
        w.showAndFocus(button.isEmpty() ? w.button("GroupButton")
                                        : w.form->button(button));
        if (button.isEmpty())
            w.dispatch(id);
        else
            QTest::keyClick(w.form->button(button), Qt::Key_Space);
        // Space reaches a button through the keyboard, as for a user who tabbed to it. The same
        // key is the one that would press the button again if the focus stayed there.
        QCOMPARE(w.opened, window.isEmpty() ? QStringList() : QStringList{window});
        // Shows that the test's own dialog took the focus in exactly the rows that name a window,
        // so those rows do exercise the return of the focus.
        QCOMPARE(dialogHadFocus, !window.isEmpty());
        // The window manager activates the main window again when the dialog is gone;
        // the main window gives the focus to the widget it had last.
        w.form->activateWindow();
        QTRY_VERIFY2(QApplication::focusWidget() == w.form->Editor(),
                      QApplication::focusWidget()
                          ? qPrintable(QApplication::focusWidget()->objectName()
                                       + QApplication::focusWidget()->metaObject()->className())
                          : "no focus widget");
        QVERIFY(w.form->isActiveWindow());
        // A merge command inserts its token at the caret, which moves from 5 by the token's
        // length. Where the token is empty the caret must still be at 5.
        const QString token = CommandDispatcher::mergeToken(id);
        QCOMPARE(w.editor().textCursor().position(), 5 + token.size());
        // The keys go to whatever has the focus, not straight to the editor, so they land in the
        // text only if the focus really came back. With an empty token "Hello world" becomes
        // "Hello today world".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" today"));
        QCOMPARE(w.editor().toPlainText(), QStringLiteral("Hello") + token
                                               + QStringLiteral(" today world"));
    }

    // Paths already in the list are skipped, new ones are appended in the order chosen, and the
    // selection goes to the first entry. This holds even when nothing new was added: choosing
    // "/m/b.pdf" again moves the selection from 1 to 0. A cancelled dialog leaves the selection
    // alone.
    void addAttachments_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("chosen");        // one path per line; "" cancels
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("three, one attached already")
            << QStringList{"/m/b.pdf"} << 0 << "/m/a.pdf\n/m/b.pdf\n/m/c.zip"
            << QStringList{"/m/b.pdf", "/m/a.pdf", "/m/c.zip"} << 0;
        QTest::newRow("letter case counts") << QStringList{"/m/a.pdf"} << 0 << "/m/A.pdf"
                                            << QStringList{"/m/a.pdf", "/m/A.pdf"} << 0;
        QTest::newRow("all attached, first chosen again")
            << QStringList{"/m/a.pdf", "/m/b.pdf"} << 1 << "/m/b.pdf"
            << QStringList{"/m/a.pdf", "/m/b.pdf"} << 0;
        QTest::newRow("cancelled keeps the choice")
            << QStringList{"/m/a.pdf", "/m/b.pdf"} << 1 << ""
            << QStringList{"/m/a.pdf", "/m/b.pdf"} << 1;
        QTest::newRow("into an empty list") << QStringList{} << -1 << "/m/a.pdf"
                                            << QStringList{"/m/a.pdf"} << 0;
    }

    void addAttachments()
    {
        QFETCH(QStringList, before);
        QFETCH(int, selected);
        QFETCH(QString, chosen);
        QFETCH(QStringList, after);
        QFETCH(int, selectedAfter);
        ComposerWindow w;
        w.form->AttachmentComboBox()->addItems(before);
        w.form->AttachmentComboBox()->setCurrentIndex(selected);
        // Queued before the click, because the file prompt is answered while click() is still
        // running.
        w.f.prompts.answerFile(chosen);
        w.button("FileAttachmentButton")->click();
        QCOMPARE(w.f.prompts.asked().size(), 1);
        QCOMPARE(w.f.prompts.asked().at(0).kind, ScriptedPrompts::Asked::Kind::OpenFiles);
        QCOMPARE(w.f.prompts.asked().at(0).text, QStringLiteral("File Attachment"));
        QCOMPARE(w.attachments(), after);
        QCOMPARE(w.form->AttachmentComboBox()->currentIndex(), selectedAfter);
        for (const QString &path : after)
            QVERIFY(w.controls().AttachmentExists(path));
        // The list may hold "/m/b.pdf" but never this spelling; paths are compared with their
        // letter case.
        QVERIFY(!w.controls().AttachmentExists(QStringLiteral("/m/B.PDF")));
        // A path that is already attached is passed over without a message.
        QVERIFY(w.f.prompts.messages().isEmpty());
    }

    // The first two rows are refusals with a single OK button; the others ask before they remove.
    // After a removal the selection goes to the first entry, or to -1 when the list is empty:
    // taking index 1 out of three leaves two entries and selects 0.
    void deleteAttachment_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selectedAfter");
        const int yes = int(MessageAnswer::Yes);
        const int no = int(MessageAnswer::No);
        QTest::newRow("empty list") << QStringList{} << -1 << yes << "There is no file to delete."
                                    << QStringList{} << -1;
        QTest::newRow("nothing chosen") << QStringList{"/m/a.pdf"} << -1 << yes
                                        << "Please specify a file to delete."
                                        << QStringList{"/m/a.pdf"} << -1;
        QTest::newRow("No keeps it") << QStringList{"/m/a.pdf", "/m/b.pdf"} << 1 << no
                                     << "Are you sure you want to delete '/m/b.pdf'?"
                                     << QStringList{"/m/a.pdf", "/m/b.pdf"} << 1;
        QTest::newRow("Yes removes it") << QStringList{"/m/a.pdf", "/m/b.pdf", "/m/c.zip"} << 1
                                        << yes << "Are you sure you want to delete '/m/b.pdf'?"
                                        << QStringList{"/m/a.pdf", "/m/c.zip"} << 0;
        QTest::newRow("the only one") << QStringList{"/m/a.pdf"} << 0 << yes
                                      << "Are you sure you want to delete '/m/a.pdf'?"
                                      << QStringList{} << -1;
    }

    void deleteAttachment()
    {
        QFETCH(QStringList, before);
        QFETCH(int, selected);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        QFETCH(int, selectedAfter);
        ComposerWindow w;
        QFile file(QDir(w.f.data.path()).filePath(QStringLiteral("kept.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        w.form->AttachmentComboBox()->addItems(before);
        w.form->AttachmentComboBox()->setCurrentIndex(selected);
        // Starts the focus elsewhere, so that finding it on the attachment box later proves that
        // the refusal moved it there.
        w.showAndFocus(w.form->SubjectTextBox());
        w.f.prompts.answerMessage(MessageAnswer(answer));
        w.form->dispatcher().dispatch(1038);
        // Compared before asked().at(0) is read: with no message the test ends here and does not
        // index an empty list.
        QCOMPARE(w.f.prompts.messages(), QStringList{message});
        const ScriptedPrompts::Asked &asked = w.f.prompts.asked().at(0);
        // The expected icon and buttons follow from the wording: a text that starts with "Are you"
        // is a question with Yes and No, and the rest are exclamations with OK.
        const bool question = message.startsWith(QLatin1String("Are you"));
        QCOMPARE(asked.icon, question ? MessageIcon::Question : MessageIcon::Exclamation);
        QCOMPARE(asked.buttons, question ? MessageButtons::YesNo : MessageButtons::Ok);
        QCOMPARE(w.attachments(), after);
        QCOMPARE(w.form->AttachmentComboBox()->currentIndex(), selectedAfter);
        if (message.startsWith(QLatin1String("Please specify")))
            QTRY_VERIFY(w.form->AttachmentComboBox()->hasFocus());
        QVERIFY(file.exists());
    }

    // The guard goes by the exact value "Plain": "plain" and a missing setting both let HTML
    // through. The "-" marks the missing setting, because an empty string would be saved as a
    // value.
    void formatGuard_data()
    {
        QTest::addColumn<QString>("encoding");   // "-": no setting
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("refused");
        QTest::newRow("HTML under Plain") << "Plain" << "HTML" << "Text" << true;
        QTest::newRow("Text under Plain") << "Plain" << "Text" << "Text" << false;
        QTest::newRow("lower-case plain") << "plain" << "HTML" << "HTML" << false;
        QTest::newRow("MIME") << "MIME" << "HTML" << "HTML" << false;
        QTest::newRow("no setting") << "-" << "HTML" << "HTML" << false;
    }

    void formatGuard()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, chosen);
        QFETCH(QString, format);
        QFETCH(bool, refused);
        ComposerWindow w;
        if (encoding != QLatin1String("-"))
            w.f.settings.SaveSetting(QStringLiteral("Advanced"), QStringLiteral("Encoding"),
                                     encoding);
        QComboBox *box = w.form->FormatComboBox();
        QString shownAtMessage;
        box->setCurrentIndex(box->findText(chosen));
        // The box shows "Text" again before the message appears.
        connect(box, &QComboBox::currentTextChanged, this,
                [&](const QString &t) { shownAtMessage = t; });
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user. The test emits it to play that choice.
        emit box->activated(box->currentIndex());
        QCOMPARE(box->currentText(), format);
        QCOMPARE(w.f.prompts.messages(),
                 refused ? QStringList{"You cannot send an HTML message using UUencoding.\r\n"
                                       "First change the encoding format in the advanced window."}
                         : QStringList{});
        if (refused)
            QCOMPARE(shownAtMessage, QStringLiteral("Text"));
    }

    void contextMenuTable_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("command");
        // Index and command in pairs. Indexes 1 and 6 are the separators, and -1 and 8 lie just
        // outside the eight entries; all four must give command 0.
        const int rows[][2] = {{-1, 0},          {0, DECMD_UNDO},   {1, 0},
                               {2, DECMD_CUT},    {3, DECMD_COPY},   {4, DECMD_PASTE},
                               {5, DECMD_DELETE}, {6, 0},            {7, DECMD_SELECTALL},
                               {8, 0}};
        for (const auto &r : rows)
            QTest::addRow("%d", r[0]) << r[0] << r[1];
    }

    void contextMenuTable()
    {
        QFETCH(int, index);
        QFETCH(int, command);
        // An empty text stands for a separator. It takes up an index like any entry, which is why
        // Cut is 2 and Select All is 7.
        QCOMPARE(EditorContextMenu::texts(),
                 (QStringList{"Undo", "", "Cut", "Copy", "Paste", "Delete", "", "Select All"}));
        QCOMPARE(EditorContextMenu::states(), QList<int>(8, 0));
        QCOMPARE(EditorContextMenu::command(index), command);
    }

    // A row holds the state at the time of sending, the answers to give and the letters of the
    // messages expected, in order. The focus column is where the checks send the user; None means
    // that sending may go ahead.
    void sendChecks_data()
    {
        QTest::addColumn<QString>("missing");      // account key left empty
        QTest::addColumn<int>("groupCount");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("asked");   // a account, g no groups, n no group,
                                                  // e empty group, s subject, r reply, b body
        QTest::addColumn<int>("focus");
        using L = QList<int>;
        using S = QStringList;
        const int yes = int(MessageAnswer::Yes);
        const int no = int(MessageAnswer::No);
        const int none = int(SendChecks::Focus::None);
        const int email = int(SendChecks::Focus::EmailButton);
        const int group = int(SendChecks::Focus::GroupButton);
        const int subjectBox = int(SendChecks::Focus::SubjectTextBox);
        const int editor = int(SendChecks::Focus::Editor);

        QTest::newRow("all well") << "" << 2 << "Friends" << 3 << "News" << "Hello" << L{} << S{}
                                  << none;
        QTest::newRow("no port") << "Port" << 2 << "Friends" << 3 << "News" << "Hello" << L{}
                                 << S{"a"} << email;
        // Everything is missing in this row, yet only the account message is expected: the first
        // refusal ends the checks.
        QTest::newRow("no name") << "Name" << 0 << "" << 0 << "" << "" << L{} << S{"a"} << email;
        QTest::newRow("no groups") << "" << 0 << "" << 0 << "News" << "Hello" << L{} << S{"g"}
                                   << group;
        QTest::newRow("no group chosen") << "" << 2 << "" << 3 << "News" << "Hello" << L{}
                                         << S{"n"} << group;
        // The group is chosen and groups exist, but the count comes back as 0.
        QTest::newRow("empty group") << "" << 2 << "Friends" << 0 << "News" << "Hello" << L{}
                                     << S{"e"} << group;
        QTest::newRow("no subject, No") << "" << 1 << "Friends" << 1 << "" << "Hello" << L{no}
                                        << S{"s"} << subjectBox;
        // Yes to a question goes on to the next check, so both questions appear and the result is
        // None.
        QTest::newRow("no subject and no body, Yes, Yes")
            << "" << 1 << "Friends" << 1 << "" << "" << L{yes, yes} << S{"s", "b"} << none;
        // The subject is not trimmed: two blanks are enough to avoid the question.
        QTest::newRow("blank subject is a subject") << "" << 1 << "Friends" << 1 << "  "
                                                    << "Hello" << L{} << S{} << none;
        QTest::newRow("RE:, No") << "" << 1 << "Friends" << 1 << "RE: offer" << "Hello" << L{no}
                                 << S{"r"} << subjectBox;
        // The prefix is matched in any letter case and with a blank before the colon. The rows
        // after this one mark the limits: "Fwd:", "RE-" and a leading blank do not ask.
        QTest::newRow("re :, Yes") << "" << 1 << "Friends" << 1 << "re : offer" << "Hello"
                                   << L{yes} << S{"r"} << none;
        QTest::newRow("Fw:") << "" << 1 << "Friends" << 1 << "Fw:offer" << "Hello" << L{no}
                             << S{"r"} << subjectBox;
        QTest::newRow("FW :") << "" << 1 << "Friends" << 1 << "FW : offer" << "Hello" << L{no}
                              << S{"r"} << subjectBox;
        QTest::newRow("Fwd: is fine") << "" << 1 << "Friends" << 1 << "Fwd: offer" << "Hello"
                                      << L{} << S{} << none;
        QTest::newRow("blank before RE:") << "" << 1 << "Friends" << 1 << " RE: offer" << "Hello"
                                          << L{} << S{} << none;
        QTest::newRow("RE-") << "" << 1 << "Friends" << 1 << "RE-offer" << "Hello" << L{} << S{}
                             << none;
        // A body counts as empty when it has nothing but blanks and CR LF pairs. A tab, a
        // non-breaking space or a line feed without its carriage return is text, as the next three
        // rows show.
        QTest::newRow("blanks and line breaks, No")
            << "" << 1 << "Friends" << 1 << "News" << "  \r\n \r\n" << L{no} << S{"b"} << editor;
        QTest::newRow("tab is text") << "" << 1 << "Friends" << 1 << "News" << " \t\r\n" << L{}
                                     << S{} << none;
        QTest::newRow("non-breaking space is text") << "" << 1 << "Friends" << 1 << "News"
                                                    << QString(QChar(0xa0)) << L{} << S{}
                                                    << none;
        QTest::newRow("lone line feed is text") << "" << 1 << "Friends" << 1 << "News" << " \n"
                                                << L{} << S{} << none;
        QTest::newRow("pictures only, No") << "" << 1 << "Friends" << 1 << "News" << "" << L{no}
                                           << S{"b"} << editor;
        // The reply question comes before the body question. Answering Yes and then No puts the
        // focus in the editor and not in the subject.
        QTest::newRow("RE: Yes, then empty body No")
            << "" << 1 << "Friends" << 1 << "RE: x" << "" << L{yes, no} << S{"r", "b"} << editor;
    }

    void sendChecks()
    {
        QFETCH(QString, missing);
        QFETCH(int, groupCount);
        QFETCH(QString, group);
        QFETCH(int, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, asked);
        QFETCH(int, focus);
        // No window is needed: the checks take plain values, and the account comes from the
        // settings in memory.
        ShellFixture f;
        // All four keys are saved, with the one named by the row left empty. A row with an empty
        // `missing` gets a complete account.
        for (const char *key : {"Name", "Email", "Server", "Port"})
            f.settings.SaveSetting(QStringLiteral("Account"), QString::fromLatin1(key),
                                   QLatin1String(key) == missing ? QString()
                                                                 : QStringLiteral("x"));
        for (int a : answers)
            f.prompts.answerMessage(MessageAnswer(a));
        // Notes each request to count a group. The end of the test expects a request when the
        // account is complete and there is either no group at all or a chosen one. With two groups
        // and none chosen, no count may be asked for.
        QStringList counted;
        // A counting function of the test's own, so the number of recipients comes from the row
        // and not from a database.
        const SendChecks checks([&](const QString &name) {
            counted << name;
            return qint64(recipients);
        });
        const SendChecks::Focus result = checks.run({groupCount, group, subject, body});
        QCOMPARE(int(result), focus);

        // Turns the letters of the `asked` column into the texts of the messages, so the rows stay
        // short and the order is compared too.
        const QMap<QString, QString> texts{
            {"a", SendChecks::AccountMessage},     {"g", SendChecks::NoGroupsMessage},
            {"n", SendChecks::NoGroupMessage},     {"e", SendChecks::EmptyGroupMessage},
            {"s", SendChecks::NoSubjectQuestion},  {"r", SendChecks::ReplySubjectQuestion},
            {"b", SendChecks::EmptyBodyQuestion}};
        QStringList expected;
        for (const QString &a : asked)
            expected << texts.value(a);
        QCOMPARE(f.prompts.messages(), expected);
        // The button set decides which icon must go with it: Yes and No with a question mark,
        // anything else with an exclamation mark.
        for (const ScriptedPrompts::Asked &a : f.prompts.asked()) {
            const bool question = a.buttons == MessageButtons::YesNo;
            QCOMPARE(a.icon, question ? MessageIcon::Question : MessageIcon::Exclamation);
        }
        // Without groups the database is asked too: it may be the reason for none.
        if (counted.isEmpty() == (missing.isEmpty() && (groupCount < 1 || !group.isEmpty())))
            QFAIL("the group is counted exactly when the checks before it pass");
    }

    // A count that fails must not be reported as a group without recipients. The user has to hear
    // that the database did not open, and which file it is.
    void unopenedDatabaseIsNotAnEmptyGroup()
    {
        ShellFixture f;
        QVERIFY(f.installDatabase({QStringLiteral("Friends")}));
        {
            // Friends gets a recipient, so an "empty group" message could not be right here. The
            // block ends the database object before the folder is made read-only.
            GroupDatabase db = OpenGroupDatabase();
            QVERIFY(db.InsertRecipientAddress(db.FindGroupId(QStringLiteral("Friends")).id,
                                              QStringLiteral("ann@example.org")));
        }
        for (const char *key : {"Name", "Email", "Server", "Port"})
            f.settings.SaveSetting(QStringLiteral("Account"), QString::fromLatin1(key),
                                   QStringLiteral("x"));
        ReadOnlyFolder readOnly(f.data.path());
        // Without a folder that is really read-only the database would open and the test would
        // prove nothing, so it is skipped.
        if (!readOnly.ok())
            QSKIP("no way to make a folder read-only here");

        // A group in the To list, and an empty To list because the database did not open
        // for the main window either.
        for (const int groups : {1, 0}) {
            // Drops the messages of the pass before, so that the count of one below is for this
            // pass.
            f.prompts.clear();
            // Built without a counting function, unlike in sendChecks(), so the recipients are
            // looked up in the real database. In the second pass there are no groups, and the
            // message must still be the one about the database.
            const SendChecks::Focus result = SendChecks().run(
                {groups, groups ? QStringLiteral("Friends") : QString(), "News", "Hello"});
            QCOMPARE(result, SendChecks::Focus::GroupButton);
            QCOMPARE(f.prompts.messages().size(), 1);
            const QString text = f.prompts.messages().first();
            // The text is checked in three parts: a fixed start, the file's path as the platform
            // writes it, and the fixed ending. The reason in between is left open, as it depends
            // on the system.
            QVERIFY2(text.startsWith(QLatin1String("The recipient database could not be opened (")),
                     qPrintable(text));
            QVERIFY2(text.contains(QDir::toNativeSeparators(GroupDatabase::fileName())), qPrintable(text));
            QVERIFY(text.endsWith(QLatin1String(SendChecks::UnopenedDatabaseConsequence)));
            QCOMPARE(f.prompts.asked().first().icon, MessageIcon::Exclamation);
        }
    }

    // Takes one window through three attempts to send: an empty group, a reply-like subject
    // answered with No, and a message that passes. The first and last use the button and the
    // middle one the command, so both ways are covered.
    void sendButtonOpensTheSendingWindow()
    {
        ComposerWindow w({"Friends", "Empty"});
        {
            // Friends gets one recipient and Empty gets none, which is what sets the two groups
            // apart for the count.
            GroupDatabase db = OpenGroupDatabase();
            QVERIFY(db.InsertRecipientAddress(db.FindGroupId(QStringLiteral("Friends")).id,
                                              QStringLiteral("ann@example.org")));
        }
        // Without a complete account the checks would stop at their first message and never reach
        // the group.
        w.fillAccount();
        w.form->SubjectTextBox()->setText(QStringLiteral("News"));
        w.editor().setPlainText(QStringLiteral("Hello"));
        w.showAndFocus(w.form->SubjectTextBox());

        w.form->ToComboBox()->setCurrentIndex(w.form->ToComboBox()->findText("Empty"));
        w.button("SendButton")->click();
        QCOMPARE(w.f.prompts.messages(), QStringList{SendChecks::EmptyGroupMessage});
        QVERIFY(w.opened.isEmpty());
        // The focus was put on the subject first, so its being here shows that the refusal moved
        // it.
        QTRY_VERIFY(w.button("GroupButton")->hasFocus());

        w.form->ToComboBox()->setCurrentIndex(w.form->ToComboBox()->findText("Friends"));
        w.form->SubjectTextBox()->setText(QStringLiteral("Re: News"));
        // The answer No to the question about "Re:" stops the sending, moves the focus to the
        // subject and leaves its text as typed.
        w.f.prompts.answerMessage(MessageAnswer::No);
        w.form->dispatcher().dispatch(1058);
        QTRY_VERIFY(w.form->SubjectTextBox()->hasFocus());
        QCOMPARE(w.form->SubjectTextBox()->text(), QStringLiteral("Re: News"));
        QVERIFY(w.opened.isEmpty());

        w.form->SubjectTextBox()->setText(QStringLiteral("News"));
        w.button("SendButton")->click();
        // The list holds the single entry of the third attempt: the two refused ones opened
        // nothing.
        QCOMPARE(w.opened, QStringList{"SendMailForm1"});
    }

    void groupButtonKeepsTheToListInStep()
    {
        ComposerWindow w({"Friends"});
        // Registers the real windows, so that the runner below is handed a GroupManagerForm to
        // work with.
        RegisterShellForms();
        QStringList topics;
        // Checked before the hook is replaced on the next line, since afterwards it would hold the
        // test's own function in any case.
        QVERIFY(helpTopicHook());   // connected to the program's help viewer
        helpTopicHook() = [&](const QString &topic) { topics << topic; };
        QCOMPARE(mainToGroupList()->currentText(), QStringLiteral("Friends"));
        ModalAnswers answers;
        // Queued before anything opens. New Group shows a modal dialog that blocks the click, so
        // the name and the OK must be given from inside it.
        answers.push([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("New Group"));
            QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("GroupNameTextBox")),
                             QStringLiteral("Clients"));
            d->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        });
        // The registered manager opens; its New Group reaches the main window's list.
        w.onOpen = [&](const QString &name) {
            QCOMPARE(name, QStringLiteral("GroupManagerForm"));
        };
        // Takes the place of the runner set by ComposerWindow. It still records the names, but it
        // shows the group manager and works on it; other windows are rejected at once.
        FormRegistry::setRunner([&](const QString &name, QDialog *window) {
            w.opened << name;
            auto *manager = qobject_cast<GroupManagerForm *>(window);
            if (!manager)
                return int(QDialog::Rejected);
            manager->show();
            manager->findChild<QPushButton *>(QStringLiteral("NewGroupButton"))->click();
            manager->activateWindow();
            // F1 is sent only when the manager became the active window. If it did not, no topic
            // is recorded and the comparison of topics below fails.
            if (QTest::qWaitForWindowActive(manager))
                QTest::keyClick(manager, Qt::Key_F1);
            return int(QDialog::Rejected);
        });
        w.button("GroupButton")->click();
        QCOMPARE(w.opened, QStringList{"GroupManagerForm"});
        // An answer still in the queue would mean that the New Group dialog never appeared.
        QVERIFY(answers.empty());
        QStringList listed;
        for (int i = 0; i < w.form->ToComboBox()->count(); ++i)
            listed << w.form->ToComboBox()->itemText(i);
        QVERIFY2(listed.contains(QStringLiteral("Clients")), qPrintable(listed.join(u',')));
        // The new group joins the list while the choice stays on the first entry.
        QCOMPARE(w.form->ToComboBox()->currentIndex(), 0);
        QCOMPARE(topics, QStringList{"Group Manager 1.htm"});

        // The manager's import and export open the registered windows by name.
        w.opened.clear();
        // The opener takes a window's name and goes through the same registry, so the test's
        // runner sees it.
        ModalRecipientDialogs::transferWindowOpener()(QStringLiteral("RecipientImportForm"));
        QCOMPARE(w.opened, QStringList{"RecipientImportForm"});
        // The hook captures the local list `topics`, so it must be cleared before the test
        // returns.
        helpTopicHook() = {};
    }

    // "Test Me" is the choice in the To box in each row. Renaming it must change the text shown,
    // deleting it must clear the choice, and work on another group must leave it alone.
    void groupOperationsKeepTheToChoice_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("group");     // the manager's group it acts on
        QTest::addColumn<QString>("name");      // the new name
        QTest::addColumn<QString>("to");        // To afterwards; empty: none chosen
        QTest::newRow("new group") << "new" << "" << "Clients" << "Test Me";
        QTest::newRow("rename the chosen group") << "rename" << "Test Me" << "Testers"
                                                 << "Testers";
        QTest::newRow("rename another group") << "rename" << "Customers" << "Buyers"
                                              << "Test Me";
        QTest::newRow("delete the chosen group") << "delete" << "Test Me" << "" << "";
        QTest::newRow("delete another group") << "delete" << "Customers" << "" << "Test Me";
    }

    // The user's choice of To survives the group manager's work on the groups; a
    // deleted choice leaves To empty, and the send checks then ask for a group.
    void groupOperationsKeepTheToChoice()
    {
        QFETCH(QString, operation);
        QFETCH(QString, group);
        QFETCH(QString, name);
        QFETCH(QString, to);
        ComposerWindow w({"Customers", "Test Me"});
        QComboBox *toList = w.form->ToComboBox();
        // The choice is the second group and not the first, so a list that fell back to its first
        // entry after a refill would be noticed.
        toList->setCurrentIndex(toList->findText(QStringLiteral("Test Me")));
        // The manager works here without its window. The To box has to follow the changes made
        // through it all the same.
        GroupManager manager(ModalRecipientDialogs::program());
        manager.load();
        if (!group.isEmpty())
            manager.chooseGroup(int(manager.groupNames().indexOf(group)));
        if (operation == QLatin1String("new")) {
            QCOMPARE(GroupNaming(GroupNaming::Mode::New, manager).accept(name),
                     GroupNaming::Outcome::Done);
        } else if (operation == QLatin1String("rename")) {
            QCOMPARE(GroupNaming(GroupNaming::Mode::Rename, manager).accept(name),
                     GroupNaming::Outcome::Done);
        } else {
            // Deleting asks for confirmation, so the Yes is queued first.
            w.f.prompts.answerMessage(MessageAnswer::Yes);
            manager.deleteGroup();
        }
        QCOMPARE(toList->count(), manager.groupNames().size());
        QCOMPARE(toList->currentText(), to);
        // Checks the index as well as the text: an entry with an empty name would also show as
        // empty, but its index would not be negative.
        QCOMPARE(toList->currentIndex() < 0, to.isEmpty());

        if (to.isEmpty()) {
            // The account and the subject are filled in, and Customers still exists, so the
            // missing choice is what the checks stop at.
            w.fillAccount();
            w.form->SubjectTextBox()->setText(QStringLiteral("News"));
            w.button("SendButton")->click();
            QVERIFY(!w.opened.contains(QStringLiteral("SendMailForm1")));
            // Takes the last message, because the confirmation of the delete was recorded before
            // it.
            QCOMPARE(w.f.prompts.messages().last(), QString::fromLatin1(SendChecks::NoGroupMessage));
        }
    }

    // Goes through the same keys with the focus on a text box, a combo box and a button. The spy
    // counts the window's commands and the recording editor notes those that reach it, so a key
    // handled in the wrong place shows up in one of them.
    void editingKeysStayInTheTextBoxes()
    {
        ComposerWindow w({"Friends"});
        QSignalSpy commands(w.form.get(), &MainForm::commandExecuted);
        QLineEdit *subject = w.form->SubjectTextBox();
        w.editor().setPlainText(QStringLiteral("body text"));
        w.showAndFocus(subject);
        QTest::keyClicks(subject, QStringLiteral("Spring news"));

        // The steps build on each other: select all and copy, cut to empty, undo back to the text,
        // redo to empty, then paste from the clipboard. Changing one step changes what the later
        // ones expect.
        QTest::keyClick(subject, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(subject, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Spring news"));
        QTest::keyClick(subject, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(subject->text(), QString());
        QTest::keyClick(subject, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(subject->text(), QStringLiteral("Spring news"));
        QTest::keyClick(subject, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(subject->text(), QString());
        QTest::keyClick(subject, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(subject->text(), QStringLiteral("Spring news"));
        // Selects the seven characters "Spring ", blank included, so Delete must leave "news".
        subject->setSelection(0, 7);
        QTest::keyClick(subject, Qt::Key_Delete);
        QCOMPARE(subject->text(), QStringLiteral("news"));

        // A combo box keeps them too: nothing happens to the hidden editor.
        w.showAndFocus(w.form->ToComboBox());
        QTest::keyClick(w.form->ToComboBox(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(w.form->ToComboBox(), Qt::Key_Delete);
        // Covers every key sent so far, those in the subject box as well as those in the combo
        // box.
        QCOMPARE(commands.count(), 0);
        QVERIFY(w.editor().commands.isEmpty());
        QCOMPARE(w.editor().toPlainText(), QStringLiteral("body text"));

        // On a button they are the window's commands on the editor.
        QPushButton *send = w.button("SendButton");
        w.showAndFocus(send);
        // A button has no use for these keys itself, so they become commands of the window: two
        // keys, two commands, both with option 0.
        QTest::keyClick(send, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(send, Qt::Key_Delete);
        QCOMPARE(commands.count(), 2);
        QCOMPARE(w.editor().commands, (QList<QPair<int, int>>{{DECMD_COPY, 0}, {DECMD_DELETE, 0}}));
        // Other bindings work from the text boxes as well.
        w.showAndFocus(subject);
        // The subject box does not edit with Ctrl+F1, so the key still reaches the window from
        // there. last() is used because the copy and delete commands are already in the list.
        QTest::keyClick(subject, Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(w.editor().commands.last(), (QPair<int, int>{DECMD_FONT, 1}));
    }
};

// Supplies main() with a QApplication. The .moc file is included below because the Q_OBJECT class
// is defined in this .cpp file and not in a header.
QTEST_MAIN(ComposerTest)
#include "tst_composer.moc"
