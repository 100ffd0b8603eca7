/*
 * Drives the main window with the web-based HtmlEditor in its editor slot and checks that keys,
 * context menu, commands, merge fields and saving work on the page. Input arrives as key clicks,
 * menu positions or command numbers, and the result is read back from the page or from the saved
 * file. Tests that depend on keyboard focus show the window and wait for it first. The application
 * object is created in main(), after the web engine has been prepared.
 */
#include "ShellFixture.h"
#include "support/FullDisk.h"

#include "components/htmledit/EditCommands.h"
#include "components/htmledit/HtmlEditor.h"
#include "shell/CommandDispatcher.h"
#include "shell/DocumentCommands.h"
#include "shell/EditorContextMenu.h"
#include "shell/HtmlEditorSlot.h"
#include "shell/SendChecks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

// The program's HTML editor in the main window's editor slot.
class EditorSlotTest : public QObject
{
    Q_OBJECT

private slots:
    // Ctrl+A is sent to two places: in the page it must select text and raise no window command,
    // on a button it must raise command 1033.
    void editingKeysStayWithTheEditor()
    {
        ShellFixture f;
        MainForm form([](QWidget *parent) {
            auto *editor = new HtmlEditor(parent);
            return MainForm::EditorParts{editor, editor};
        });
        form.load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSignalSpy commands(&form, &MainForm::commandExecuted);
        form.editorDocument().setDocumentHTML(QStringLiteral("<p>hello world</p>"));
        QWebEngineView *view = static_cast<HtmlEditor &>(form.editorDocument()).view();
        view->setFocus();
        // A web view hands its focus to an inner widget. Keys sent to the outer view could miss
        // the page, so the proxy is used when there is one.
        QWidget *target = view->focusProxy() ? view->focusProxy() : view;
        QTRY_VERIFY(target->hasFocus());

        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_Delete);
        // The page handles keys asynchronously, so the check repeats until the text is gone. By
        // then both keys have been dealt with, and the command count below is meaningful.
        QTRY_COMPARE(form.editorDocument().outerText().value().trimmed(), QString());
        QCOMPARE(commands.count(), 0);

        // Elsewhere in the window the same keys are the window's commands.
        QPushButton *send = form.button(QStringLiteral("SendButton"));
        send->setFocus();
        QTest::keyClick(send, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(commands.count(), 1);
        QCOMPARE(commands.at(0).at(0).toInt(), 1033);
    }

    // The numbers sent with ContextMenuAction are positions in the menu with separators counted: 1
    // is a separator, 5 is Delete and 7 is Select All.
    void contextMenuAndCommandsReachTheEditor()
    {
        ShellFixture f;
        MainForm form(HtmlEditorSlot::make);
        form.load();
        auto &editor = static_cast<HtmlEditor &>(form.editorDocument());
        editor.setDocumentHTML(QStringLiteral("<p>hello world</p>"));

        emit editor.ShowContextMenu(QPoint(5, 5));
        QCOMPARE(editor.contextMenuTexts(), EditorContextMenu::texts());
        emit editor.ContextMenuAction(1);   // a separator
        QCOMPARE(editor.outerText().value().trimmed(), QStringLiteral("hello world"));
        emit editor.ContextMenuAction(7);   // Select All
        form.dispatcher().dispatch(1114);   // the toolbar's Bold
        // Bold may come back as a tag or as a style, so either form passes.
        QVERIFY(editor.DocumentHTML().value().contains(QStringLiteral("<b>"))
                || editor.DocumentHTML().value().contains(QStringLiteral("bold")));
        // Select All is still in force, so the token replaces the entire text and is all that
        // remains.
        form.dispatcher().dispatch(1087);   // the e-mail token over the selection
        QCOMPARE(editor.outerText().value().trimmed(), QStringLiteral("$*MergeEmail*$"));
        emit editor.ContextMenuAction(7);
        emit editor.ContextMenuAction(5);   // Delete
        QCOMPARE(editor.outerText().value().trimmed(), QString());
    }

    // A merge field goes where the caret is: into the subject while it has the focus,
    // over its selection, and into the message otherwise.
    void mergeFieldGoesWhereTheCaretIs_data()
    {
        QTest::addColumn<bool>("inSubject");
        QTest::addColumn<int>("start");      // the subject's selection
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        const QString token = QStringLiteral("$*MergeFirstName*$");
        // In "Hello there" the second word starts at 6. Length 0 puts the caret in front of it,
        // and length 5 covers it, so the token replaces the word.
        QTest::newRow("subject, at the caret") << true << 6 << 0
                                               << "Hello " + token + "there" << "hello world";
        QTest::newRow("subject, over a selection") << true << 6 << 5 << "Hello " + token
                                                   << "hello world";
        QTest::newRow("message") << false << 0 << 0 << "Hello there" << token;
    }

    void mergeFieldGoesWhereTheCaretIs()
    {
        QFETCH(bool, inSubject);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        ShellFixture f;
        MainForm form(HtmlEditorSlot::make);
        form.load();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto &editor = static_cast<HtmlEditor &>(form.editorDocument());
        editor.setDocumentHTML(QStringLiteral("<p>hello world</p>"));
        // Selected in all rows: the message row then expects the token alone, and in the subject
        // rows a token sent to the page by mistake would wipe out its text and be noticed.
        emit editor.ContextMenuAction(7);   // Select All
        QLineEdit *box = form.SubjectTextBox();
        box->setText(QStringLiteral("Hello there"));
        QWidget *target = box;
        if (!inSubject)
            target = editor.view()->focusProxy() ? editor.view()->focusProxy() : editor.view();
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        box->setSelection(start, length);

        // Triggered directly, without clicking a menu, so the focus that decides the target stays
        // where the test put it.
        form.findChild<QAction *>(QStringLiteral("MergeFirstName"))->trigger();
        QCOMPARE(box->text(), subject);
        QCOMPARE(editor.outerText().value().trimmed(), body);
        // Typing goes on where the field went.
        QVERIFY(target->hasFocus());
    }

    // A name typed without an extension: the page keeps its markup through Save As,
    // Open and Save, also when the file on disk has no extension at all.
    void saveWithoutExtensionKeepsTheFormatting()
    {
        ShellFixture f;
        MainForm form(HtmlEditorSlot::make);
        form.load();
        auto &editor = static_cast<HtmlEditor &>(form.editorDocument());
        editor.setDocumentHTML(QStringLiteral("<p><b>Spring</b> <i>offer</i></p>"));
        const QString typed = QDir(f.temp.path()).filePath(QStringLiteral("offer"));

        f.prompts.answerFile(typed);
        form.dispatcher().dispatch(1023);   // Save As
        QCOMPARE(editor.CurrentDocumentPath(), typed + QStringLiteral(".htm"));
        QVERIFY(!QFileInfo::exists(typed));
        // Makes the file without an extension by hand, since Save As has just put .htm on the
        // typed name.
        QFile::copy(typed + QStringLiteral(".htm"), typed);

        for (const QString &file : {typed + QStringLiteral(".htm"), typed}) {
            // New empties the editor, so the text found after Open must come from the file and not
            // from the round before.
            form.dispatcher().dispatch(1020);   // New
            f.prompts.answerFile(file);
            form.dispatcher().dispatch(1021);   // Open
            QCOMPARE(editor.CurrentDocumentPath(), file);
            QCOMPARE(editor.outerText().value().trimmed(), QStringLiteral("Spring offer"));
            form.dispatcher().dispatch(1022);   // Save, to its own file
            QFile saved(file);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            const QByteArray html = saved.readAll();
            QVERIFY2(html.contains("<b>Spring</b>") && html.contains("<i>offer</i>"),
                     html.constData());
            // An escaped angle bracket or a pre element would mean that the page went through as
            // plain text, with its tags turned into visible characters.
            QVERIFY2(!html.contains("&lt;") && !html.contains("<pre"), html.constData());
        }
        // Covers the whole run, so New must not have asked to save the document that was just
        // written.
        QVERIFY(f.prompts.messages().isEmpty());
    }

    // Save on a full disk: the old file stays whole, the message names the file
    // and the system's reason, and the document stays changed, so closing asks.
    void saveOnAFullDisk()
    {
        FullDisk disk;
        // Where the test disk cannot be mounted, the test is skipped with the reason and not
        // reported as failed.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath(QStringLiteral("newsletter.htm"));
        const QByteArray old = "<html><head><title>Newsletter</title></head>"
                               "<body><p>Spring offer: two nights for the price of one.</p>"
                               "</body></html>";
        {
            // The size check makes sure that all bytes were accepted, and the end of the block
            // closes the file before the editor loads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        }
        ShellFixture f;
        MainForm form(HtmlEditorSlot::make);
        form.load();
        auto &editor = static_cast<HtmlEditor &>(form.editorDocument());
        QVERIFY(editor.LoadDocument(path));
        emit editor.ContextMenuAction(7);   // Select All
        form.dispatcher().dispatch(1114);   // Bold
        QVERIFY(editor.IsDirty());
        // Filled only now, because the old file had to be written while there was still room.
        QVERIFY(disk.fill());

        form.dispatcher().dispatch(1022);   // Save
        // The reason is built from ENOSPC through strerror(), so the expected text follows the
        // system's wording and is not fixed here.
        QCOMPARE(f.prompts.messages(),
                 QStringList{QStringLiteral("The document could not be saved to \"%1\".\r\n%2")
                                 .arg(QDir::toNativeSeparators(path),
                                      QString::fromLocal8Bit(std::strerror(ENOSPC)))});
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), old);
        QVERIFY(editor.IsDirty());
        QCOMPARE(editor.CurrentDocumentPath(), path);

        // Cancel answers the save question that closing brings up, so close() must return false.
        f.prompts.answerMessage(MessageAnswer::Cancel);
        QVERIFY(!form.close());
        // Entry 0 is the disk failure, entry 1 the question. With no second entry value() gives an
        // empty string, so the comparison fails without an invalid index.
        QCOMPARE(f.prompts.messages().value(1), QString::fromLatin1(DocumentCommands::SaveQuestion));
        disk.empty();
    }

    // Blankness is judged on the text the editor returns, not on the markup. A picture without
    // alternative text counts as blank, while a non-breaking space counts as content.
    void blankBodiesAsTheEditorReadsThem_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blank paragraphs") << "<p> </p><p><br></p>" << true;
        QTest::newRow("a picture only") << "<p><img src=\"x.png\" alt=\"\"></p>" << true;
        QTest::newRow("non-breaking space") << "<p>&nbsp;</p>" << false;
        QTest::newRow("a word") << "<p>Hi</p>" << false;
    }

    void blankBodiesAsTheEditorReadsThem()
    {
        QFETCH(QString, html);
        QFETCH(bool, blank);
        ShellFixture f;
        MainForm form(HtmlEditorSlot::make);
        form.editorDocument().setDocumentHTML(html);
        const QString text = form.editorDocument().outerText().value();
        // Printed as hex on failure because the characters that matter may be invisible: a
        // non-breaking space shows as c2a0 in UTF-8.
        QVERIFY2(SendChecks::isBlankBody(text) == blank, qPrintable(text.toUtf8().toHex()));
    }
};

// QTEST_MAIN would create the application object straight away, but prepareApplication() has to
// run before QApplication exists.
int main(int argc, char *argv[])
{
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    EditorSlotTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editorslot.moc"
