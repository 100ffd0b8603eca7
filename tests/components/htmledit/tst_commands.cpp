/*
 * Drives one real editor through its command ids and checks the HTML, the text and the dirty flag
 * that result. The editor is created once and shared by all tests, while Qt Test calls init and
 * cleanup around each test and each data row, so scripted prompts start fresh every time. A test
 * usually loads a body and a selection with start, queues the answers a dialog is to give,
 * executes a command and compares. Settings changed on the editor outlive a test, so a test that
 * changes them has to put them back.
 */
#include "InspectableEditor.h"

#include "components/htmledit/ScriptedEditorPrompts.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The editing commands by their ids, the prompting commands with scripted
// answers, the context menu hooks and the editing aids, on the real engine.
class CommandsTest : public QObject
{
    Q_OBJECT

private:
    InspectableEditor *m_editor = nullptr;
    ScriptedEditorPrompts *m_prompts = nullptr;

    // Loads a new document around the body and then selects in it. Loading has to leave the
    // document clean, as unknownCommandsDoNothing expects IsDirty to be false right after this.
    void start(const QString &body, const QString &selected)
    {
        m_editor->setDocumentHTML("<html><head><title></title></head><body>" + body
                                  + "</body></html>");
        // An empty text stands for the whole document; otherwise the first occurrence is selected,
        // so the text should be unique in the body or come first.
        if (selected.isEmpty())
            QVERIFY(m_editor->ExecCommand(DECMD_SELECTALL));
        else
            QVERIFY(m_editor->select(selected));
    }

private slots:
    void initTestCase()
    {
        m_editor = new InspectableEditor;
        m_editor->resize(640, 480);
    }

    void init()
    {
        // A fresh object for each test keeps unused answers and the record of shown dialogs from
        // leaking into the next one.
        m_prompts = new ScriptedEditorPrompts;
        m_editor->setPrompts(m_prompts);
    }

    void cleanup()
    {
        // Detached before the delete, so that the shared editor is not left with a pointer to a
        // destroyed object. The test owns the prompts.
        m_editor->setPrompts(nullptr);
        delete m_prompts;
        m_prompts = nullptr;
    }

    void cleanupTestCase()
    {
        delete m_editor;
    }

    // Each row gives the exact markup the engine writes, down to the style text and blanks, so a
    // different serialisation fails a row even when the page looks the same.
    void command_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("selected");   // empty: the whole document
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("after");

        const int none = OLECMDEXECOPT_DODEFAULT;
        QTest::newRow("bold") << "<p>one two</p>" << "two" << int(DECMD_BOLD) << none
                              << "<p>one <b>two</b></p>";
        // The element is split at the selection: "one " keeps its bold, blank included, and "two"
        // ends up outside.
        QTest::newRow("bold off") << "<p><b>one two</b></p>" << "two" << int(DECMD_BOLD) << none
                                  << "<p><b>one </b>two</p>";
        QTest::newRow("italic") << "<p>one two</p>" << "two" << int(DECMD_ITALIC) << none
                                << "<p>one <i>two</i></p>";
        QTest::newRow("underline") << "<p>one two</p>" << "two" << int(DECMD_UNDERLINE) << none
                                   << "<p>one <u>two</u></p>";
        // The bullet rows ask for prompting but script no answer: the list has to change without a
        // dialog.
        QTest::newRow("bullets on") << "<p>item</p>" << "item" << int(DECMD_UNORDERLIST)
                                    << int(OLECMDEXECOPT_PROMPTUSER) << "<ul><li>item</li></ul>";
        // Taking the list away does not bring a paragraph back; the item's text is left bare in
        // the body.
        QTest::newRow("bullets off") << "<ul><li>item</li></ul>" << "item"
                                     << int(DECMD_UNORDERLIST) << int(OLECMDEXECOPT_PROMPTUSER)
                                     << "item";
        QTest::newRow("numbers on") << "<p>item</p>" << "item" << int(DECMD_ORDERLIST) << none
                                    << "<ol><li>item</li></ol>";
        QTest::newRow("numbers off") << "<ol><li>item</li></ol>" << "item"
                                     << int(DECMD_ORDERLIST) << none << "item";
        QTest::newRow("centre") << "<p>line</p>" << "line" << int(DECMD_JUSTIFYCENTER) << none
                                << "<p style=\"text-align: center;\">line</p>";
        QTest::newRow("right") << "<p>line</p>" << "line" << int(DECMD_JUSTIFYRIGHT) << none
                               << "<p style=\"text-align: right;\">line</p>";
        // The old align attribute stays. The inline style is added beside it and wins, since CSS
        // overrides presentational attributes.
        QTest::newRow("left") << "<p align=\"center\">line</p>" << "line"
                              << int(DECMD_JUSTIFYLEFT) << none
                              << "<p align=\"center\" style=\"text-align: left;\">line</p>";
        QTest::newRow("indent") << "<p>line</p>" << "line" << int(DECMD_INDENT) << none
                                << "<blockquote style=\"margin: 0 0 0 40px; border: none; "
                                   "padding: 0px;\"><p>line</p></blockquote>";
        // Starts from the very markup the indent row produces, so the two rows together show that
        // outdent reverses indent.
        QTest::newRow("outdent") << "<blockquote style=\"margin: 0 0 0 40px; border: none; "
                                    "padding: 0px;\"><p>line</p></blockquote>"
                                 << "line" << int(DECMD_OUTDENT) << none << "<p>line</p>";
        QTest::newRow("unlink") << "<p><a href=\"http://example.com/\">site</a> text</p>"
                                << "site" << int(DECMD_UNLINK) << none << "<p>site text</p>";
        QTest::newRow("remove format") << "<p><b><i>styled</i></b> plain</p>" << "styled"
                                       << int(DECMD_REMOVEFORMAT) << none
                                       << "<p>styled plain</p>";
        // The blank that is now last in the paragraph becomes a non-breaking one, because an
        // ordinary trailing blank would collapse and vanish from view.
        QTest::newRow("delete") << "<p>one two</p>" << "two" << int(DECMD_DELETE) << none
                                << "<p>one&nbsp;</p>";
    }

    // Success takes three things: ExecCommand returns true, the body matches exactly, and the
    // document counts as changed.
    void command()
    {
        QFETCH(QString, body);
        QFETCH(QString, selected);
        QFETCH(int, command);
        QFETCH(int, option);
        QFETCH(QString, after);
        start(body, selected);
        QVERIFY(m_editor->ExecCommand(command, option));
        QCOMPARE(m_editor->bodyHtml(), after);
        QVERIFY(m_editor->IsDirty());
    }

    void unknownCommandsDoNothing_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("zero") << 0;
        QTest::newRow("toolbar id") << 1101;
        QTest::newRow("unused control id") << 5001;
        QTest::newRow("above the table") << 5052;
    }

    // An id without a command must be refused with false and leave no trace, neither in the body
    // nor in the dirty flag.
    void unknownCommandsDoNothing()
    {
        QFETCH(int, command);
        start("<p>text</p>", "text");
        QVERIFY(!m_editor->ExecCommand(command));
        QCOMPARE(m_editor->bodyHtml(), QString("<p>text</p>"));
        QVERIFY(!m_editor->IsDirty());
    }

    // Bold has to be a single step in the history: one undo removes it entirely and one redo
    // restores the same markup.
    void undoAndRedo()
    {
        start("<p>one two</p>", "two");
        QVERIFY(m_editor->ExecCommand(DECMD_BOLD));
        QCOMPARE(m_editor->bodyHtml(), QString("<p>one <b>two</b></p>"));
        QVERIFY(m_editor->ExecCommand(DECMD_UNDO));
        QCOMPARE(m_editor->bodyHtml(), QString("<p>one two</p>"));
        QVERIFY(m_editor->ExecCommand(DECMD_REDO));
        QCOMPARE(m_editor->bodyHtml(), QString("<p>one <b>two</b></p>"));
    }

    void undoAndRedoAfterInsertions_data()
    {
        QTest::addColumn<int>("command");       // 0: pasted at the caret, as the program does
        QTest::addColumn<QString>("insert");
        // For the table, the line and the picture this is just the start of the tag, enough to
        // locate it without fixing the attributes that follow.
        QTest::addColumn<QString>("inserted");  // what the insertion leaves in the body
        QTest::newRow("merge field") << 0 << "$*MergeFirstName*$" << "$*MergeFirstName*$";
        QTest::newRow("table")
            << 0
            << "<table border=\"1\" width=\"50%\"><tbody><tr><td>&nbsp;</td><td>&nbsp;</td>"
               "</tr></tbody></table>"
            << "<table";
        QTest::newRow("line") << 0 << "<hr size=\"2\" width=\"100%\" align=\"center\">"
                              << "<hr";
        QTest::newRow("date") << 0 << "17/12/2026 - 11:06:28" << "17/12/2026 - 11:06:28";
        QTest::newRow("link") << int(DECMD_HYPERLINK) << "https://example.org/"
                              << "<a href=\"https://example.org/\">";
        QTest::newRow("picture") << int(DECMD_IMAGE) << "logo.png" << "<img src=\"logo.png\"";
    }

    // Typing, an insertion, typing again; undo twice and redo twice put the text
    // back in its order, as the engine's history records every step.
    void undoAndRedoAfterInsertions()
    {
        QFETCH(int, command);
        QFETCH(QString, insert);
        QFETCH(QString, inserted);
        m_editor->setDocumentHTML("<html><head><title></title></head><body></body></html>");
        // insertText goes through the engine's own editing path, so each call becomes a step that
        // undo can take back; changing the DOM directly would not be recorded.
        const auto type = [this](const QString &text) {
            QVERIFY(m_editor->evaluate("document.execCommand('insertText', false, '" + text + "')")
                        .toBool());
        };
        type("Dear ");
        // Command 0 is a marker of this table and is not sent to ExecCommand. The link and picture
        // rows pass their address as the argument, so no dialog is needed.
        if (command == 0)
            m_editor->pasteHTML(insert);
        else
            QVERIFY(m_editor->ExecCommand(command, OLECMDEXECOPT_DONTPROMPTUSER, insert));
        type(", welcome");
        const QString full = m_editor->bodyHtml();
        const qsizetype at = full.indexOf(inserted);
        // This also catches a missing insertion: indexOf then gives -1, and the position of "Dear"
        // cannot be less than that.
        QVERIFY2(full.indexOf("Dear") >= 0 && full.indexOf("Dear") < at, qPrintable(full));
        QVERIFY2(at < full.indexOf(", welcome"), qPrintable(full));

        // The first undo takes back ", welcome" and the second the insertion, which leaves "Dear "
        // with its blank; hence the trimming below.
        QVERIFY(m_editor->ExecCommand(DECMD_UNDO));
        QVERIFY(m_editor->ExecCommand(DECMD_UNDO));
        QCOMPARE(m_editor->outerText().value().trimmed(), QStringLiteral("Dear"));
        QVERIFY2(!m_editor->bodyHtml().contains(inserted), qPrintable(m_editor->bodyHtml()));
        QVERIFY(m_editor->ExecCommand(DECMD_REDO));
        QVERIFY(m_editor->ExecCommand(DECMD_REDO));
        // Compared with the complete markup saved before the undos, so an insertion that came back
        // in the wrong place or with other attributes would fail.
        QCOMPARE(m_editor->bodyHtml(), full);
    }

    void listOnAndOffAgain()
    {
        // The caret stays in the list, so the same command takes the list away again.
        start("<p>item</p>", "item");
        QVERIFY(m_editor->ExecCommand(DECMD_UNORDERLIST, OLECMDEXECOPT_PROMPTUSER));
        QCOMPARE(m_editor->bodyHtml(), QString("<ul><li>item</li></ul>"));
        QVERIFY(m_editor->ExecCommand(DECMD_UNORDERLIST, OLECMDEXECOPT_PROMPTUSER));
        // Looks just for the absence of the list and, below, for the unchanged text; the markup
        // left around the item is not prescribed.
        QVERIFY(!m_editor->bodyHtml().contains("<ul>"));
        QCOMPARE(m_editor->outerText().value(), QString("item"));
    }

    // A paragraph or character command leaves the caret, or the selection, where it
    // was: what the user types next goes there.
    void caretStaysPut_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("selected");  // the caret after it, or before it after "^"
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("typed");     // the text once "X" is typed
        // Bare text directly in the body, with no paragraph around it, against two paragraphs
        // below: list commands have to wrap the first kind themselves.
        const QString line("abc def");
        const QString lines("<p>one</p>\n<p>abc def</p>");
        QTest::newRow("bullets") << line << "abc" << int(DECMD_UNORDERLIST) << "abcX def";
        QTest::newRow("numbers") << line << "abc" << int(DECMD_ORDERLIST) << "abcX def";
        QTest::newRow("bullets at the end") << line << "def" << int(DECMD_UNORDERLIST)
                                            << "abc defX";
        QTest::newRow("bullets, second paragraph")
            << lines << "abc" << int(DECMD_UNORDERLIST) << "one abcX def";
        QTest::newRow("numbers, second paragraph")
            << lines << "abc" << int(DECMD_ORDERLIST) << "one abcX def";
        // The caret stands before "abc", at the very start of the paragraph, so the typed X lands
        // in front: "Xabc def".
        QTest::newRow("numbers at the start of the second paragraph")
            << lines << "^abc" << int(DECMD_ORDERLIST) << "one Xabc def";
        QTest::newRow("bullets off") << "<ul><li>one</li><li>abc def</li></ul>" << "abc"
                                     << int(DECMD_UNORDERLIST) << "one abcX def";
        // This text is not searched for; its "</p>" picks the branch that selects across
        // paragraphs. X replaces "e" to "ab", so "one" and "abc def" become "on", X and "c def".
        QTest::newRow("numbers over a selection")
            << lines << "e</p>\n<p>ab" << int(DECMD_ORDERLIST) << "onXc def";
        QTest::newRow("indent") << line << "abc" << int(DECMD_INDENT) << "abcX def";
        QTest::newRow("center") << line << "abc" << int(DECMD_JUSTIFYCENTER) << "abcX def";
        QTest::newRow("bold") << line << "abc" << int(DECMD_BOLD) << "abcX def";
    }

    void caretStaysPut()
    {
        QFETCH(QString, body);
        QFETCH(QString, selected);
        QFETCH(int, command);
        // Selects "abc" first for every row, so each body must contain it; the branches below then
        // replace that selection with the row's own.
        start(body, QString("abc"));
        if (selected.contains("</p>")) {
            // From "e" of "one" to "ab" of "abc", across the two paragraphs.
            QVERIFY(m_editor->evaluate(
                "(function () { const p = document.querySelectorAll('p');"
                " window.getSelection().setBaseAndExtent(p[0].firstChild, 2,"
                " p[1].firstChild, 2); return true; })()").toBool());
        } else if (selected.startsWith('^')) {
            // Drops the "^" marker before searching, then collapses to the front of the match.
            QVERIFY(m_editor->select(selected.mid(1)));
            m_editor->evaluate("window.getSelection().collapseToStart()");
        } else {
            QVERIFY(m_editor->caretAfter(selected));
        }
        QVERIFY(m_editor->ExecCommand(command));
        // Typed as the engine types a key: in place of the selection, at the caret.
        QVERIFY(m_editor->evaluate("document.execCommand('insertText', false, 'X')").toBool());
        // QTEST compares with the current row's "typed" column. simplified turns the line breaks
        // between paragraphs or items into single blanks, which is why the expected texts are on
        // one line.
        QTEST(m_editor->outerText().value().simplified(), "typed");
    }

    void cutCopyAndPaste()
    {
        start("<p>alpha <b>beta</b> gamma</p>", "beta");
        QVERIFY(m_editor->ExecCommand(DECMD_COPY));
        // Moves the caret away from the copied word, so the paste adds a second "beta" instead of
        // replacing the first. No blank is added: "gammabeta".
        QVERIFY(m_editor->caretAfter("gamma"));
        QVERIFY(m_editor->ExecCommand(DECMD_PASTE));
        QCOMPARE(m_editor->outerText().value(), QString("alpha beta gammabeta"));

        // The trailing blank is part of the cut, so the rest begins directly with "beta".
        QVERIFY(m_editor->select("alpha "));
        QVERIFY(m_editor->ExecCommand(DECMD_CUT));
        QCOMPARE(m_editor->outerText().value(), QString("beta gammabeta"));
        // The caret lands between "gamma" and the "beta" pasted earlier. The cut has replaced the
        // copied word on the clipboard, so "alpha " goes in there.
        QVERIFY(m_editor->caretAfter("gamma"));
        QVERIFY(m_editor->ExecCommand(DECMD_PASTE));
        // The engine keeps a space at the end of a pasted run as a non-breaking one.
        QCOMPARE(m_editor->outerText().value().replace(QChar(0xa0), ' '),
                 QString("beta gammaalpha beta"));
    }

    void fontDialogAppliesItsChoice()
    {
        start("<p>one two</p>", "two");
        FontChoice choice;
        choice.face = "Verdana";
        choice.size = 7;
        choice.color = "#ff0000";
        choice.bold = true;
        // Answers are queued before the command, because the dialog's result is wanted while
        // ExecCommand is still running.
        m_prompts->answerFont(choice);
        QVERIFY(m_editor->ExecCommand(DECMD_FONT, OLECMDEXECOPT_PROMPTUSER));
        QCOMPARE(m_prompts->fontsShown().size(), 1);
        // The dialog opens with the state of the selection, which is plain here, and not with the
        // answer that follows.
        QCOMPARE(m_prompts->fontsShown().first().bold, false);
        const QString html = m_editor->bodyHtml();
        // Checks each piece separately rather than the whole body, so the order in which the tags
        // are nested does not matter.
        QVERIFY2(html.contains("face=\"Verdana\""), qPrintable(html));
        QVERIFY2(html.contains("size=\"7\""), qPrintable(html));
        QVERIFY2(html.contains("color=\"#ff0000\""), qPrintable(html));
        QVERIFY2(html.contains("<b>"), qPrintable(html));
        QVERIFY2(html.startsWith("<p>one "), qPrintable(html));

        // Cancelled: nothing changes.
        start("<p>one two</p>", "two");
        // The one answer was used up above, and a prompt without an answer counts as cancelled;
        // ExecCommand reports that as false.
        QVERIFY(!m_editor->ExecCommand(DECMD_FONT, OLECMDEXECOPT_PROMPTUSER));
        QCOMPARE(m_editor->bodyHtml(), QString("<p>one two</p>"));
    }

    void hyperlinkDialog()
    {
        start("<p>visit us</p>", "us");
        m_prompts->answerHyperlink("http://example.com/");
        QVERIFY(m_editor->ExecCommand(DECMD_HYPERLINK, OLECMDEXECOPT_PROMPTUSER));
        QCOMPARE(m_prompts->hyperlinksShown(), QStringList{"http://"});
        QCOMPARE(m_editor->bodyHtml(), QString("<p>visit <a href=\"http://example.com/\">us</a></p>"));

        // The dialog opens on the link under the caret; at a bare caret the
        // address becomes the link's text.
        QVERIFY(m_editor->select("us"));
        m_prompts->answerHyperlink("http://example.org/");
        QVERIFY(m_editor->ExecCommand(DECMD_HYPERLINK, OLECMDEXECOPT_PROMPTUSER));
        QCOMPARE(m_prompts->hyperlinksShown().last(), QString("http://example.com/"));
        QVERIFY(m_editor->bodyHtml().contains("href=\"http://example.org/\""));

        // Selects everything and then collapses to the end, which gives a bare caret after
        // "visit".
        start("<p>visit</p>", "");
        m_editor->evaluate("window.getSelection().collapseToEnd()");
        QVERIFY(m_editor->ExecCommand(DECMD_HYPERLINK, OLECMDEXECOPT_DONTPROMPTUSER,
                                      "http://a.example/?x=1&y=\"2\""));
        // The ampersand is escaped in both the attribute and the text, but the quotes just in the
        // attribute, where they would otherwise end the value.
        QCOMPARE(m_editor->bodyHtml(),
                 QString("<p>visit<a href=\"http://a.example/?x=1&amp;y=&quot;2&quot;\">"
                         "http://a.example/?x=1&amp;y=\"2\"</a></p>"));

        start("<p>visit</p>", "visit");
        QVERIFY(!m_editor->ExecCommand(DECMD_HYPERLINK, OLECMDEXECOPT_PROMPTUSER));
        QCOMPARE(m_editor->bodyHtml(), QString("<p>visit</p>"));
    }

    void imageDialog()
    {
        start("<p>logo here</p>", "here");
        // Source first, then the alternative text; its quotes show that the value is escaped when
        // the tag is built.
        m_prompts->answerImage({"http://example.com/logo.png", "Our \"logo\""});
        QVERIFY(m_editor->ExecCommand(DECMD_IMAGE, OLECMDEXECOPT_PROMPTUSER));
        // The engine's insertion keeps the blank before the picture as a fixed one.
        QCOMPARE(m_editor->bodyHtml().replace("&nbsp;", " "),
                 QString("<p>logo <img src=\"http://example.com/logo.png\" "
                         "alt=\"Our &quot;logo&quot;\"></p>"));
        // A picture adds nothing to the plain text, not even its alternative text, so "logo " is
        // all that remains.
        QCOMPARE(m_editor->outerText().value().replace(QChar(0xa0), u' '), QString("logo "));

        start("<p>logo here</p>", "here");
        QVERIFY(!m_editor->ExecCommand(DECMD_IMAGE, OLECMDEXECOPT_PROMPTUSER));
        QCOMPARE(m_editor->bodyHtml(), QString("<p>logo here</p>"));
    }

    void findDialog()
    {
        start("<p>Apple apple APPLE</p>", "");
        // Replaces the full selection by a caret at the start, so the search covers the text from
        // its beginning.
        m_editor->evaluate("window.getSelection().collapse(document.body, 0)");
        FindChoice exact;
        exact.text = "APPLE";
        exact.matchCase = true;
        FindChoice missing;
        missing.text = "pear";
        // Both searches are made in one showing of the dialog. The first must pass over "Apple"
        // and "apple" because case counts; the second finds nothing.
        m_prompts->answerFind({exact, missing});
        QVERIFY(m_editor->ExecCommand(DECMD_FINDTEXT));
        QCOMPARE(m_prompts->findResults(), (QList<bool>{true, false}));
        // Pasting replaces the selection, which proves that the failed search for "pear" left the
        // earlier match selected.
        m_editor->pasteHTML("PEAR");
        QCOMPARE(m_editor->outerText().value(), QString("Apple apple PEAR"));
    }

    void contextMenuHooks()
    {
        start("<p>menu text</p>", "text");
        // An empty text makes a separator. Separators count in the positions, so "Delete" is
        // number 5 from zero.
        const QStringList texts{"Undo", "", "Cut", "Copy", "Paste", "Delete", "", "Select All"};
        // The menu's content is supplied from within the signal, so ShowContextMenu has to be
        // emitted before the menu is built. The second list holds one number for each of the eight
        // texts.
        connect(m_editor, &HtmlEditor::ShowContextMenu, this,
                [&] { m_editor->SetContextMenu(texts, QList<int>(8, 0)); });
        QSignalSpy shown(m_editor, &HtmlEditor::ShowContextMenu);
        QSignalSpy picked(m_editor, &HtmlEditor::ContextMenuAction);
        QStringList seen;
        // Scheduled beforehand, because popUpContextMenu does not return while the menu is open;
        // the timer fires inside the menu's event loop.
        QTimer::singleShot(50, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // Without a menu nothing is recorded, and the comparison of the seen texts fails
            // below.
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                seen.append(action->isSeparator() ? QString() : action->text());
            for (QAction *action : menu->actions()) {
                if (action->text() == "Delete")
                    menu->setActiveAction(action);
            }
            // Return triggers the active action and closes the menu, which lets popUpContextMenu
            // return.
            QTest::keyClick(menu, Qt::Key_Return);
        });
        m_editor->popUpContextMenu(QPoint(10, 10));
        // The lambda refers to the local texts, while the editor and this object outlive the test;
        // a later menu would otherwise read a destroyed list.
        disconnect(m_editor, &HtmlEditor::ShowContextMenu, this, nullptr);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(seen, texts);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first().first().toInt(), 5);
        QCOMPARE(m_editor->contextMenuTexts(), texts);
    }

    void editingAidsAreNeverSaved()
    {
        const QString count = "document.adoptedStyleSheets.length";
        start("<table><tbody><tr><td>cell</td></tr></tbody></table>", "cell");
        // The aids live in an adopted style sheet, which is not part of the document's markup;
        // that is how they stay out of DocumentHTML.
        QCOMPARE(m_editor->evaluate(count).toInt(), 1);
        QVERIFY(!m_editor->DocumentHTML().value().contains("outline"));
        m_editor->setShowBorders(false);
        // Borders and details share the one sheet: switching borders off keeps it for the details,
        // and it goes once both are off.
        QCOMPARE(m_editor->evaluate(count).toInt(), 1);
        m_editor->setShowDetails(false);
        QCOMPARE(m_editor->evaluate(count).toInt(), 0);
        // They stay off for the next document, and switching them changes nothing in it.
        m_editor->NewDocument();
        QCOMPARE(m_editor->evaluate(count).toInt(), 0);
        QVERIFY(!m_editor->IsDirty());
        // Switched back on for the sake of the shared editor, and to check that this direction
        // leaves the document clean too.
        m_editor->setShowBorders(true);
        m_editor->setShowDetails(true);
        QVERIFY(!m_editor->IsDirty());
    }
};

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
