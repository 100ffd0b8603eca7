/*
 * Runs the document commands against a recording editor and scripted prompts, then checks which
 * prompts appeared, in which order, and what became of the document and the files on disk. Tests
 * queue their answers on the fixture before running a command, because the prompts are answered
 * while the command runs. Afterwards kind() turns recorded prompts into one-letter codes, so a
 * whole conversation compares as a list. The file commands, the signature and printing are
 * table-driven. Two tests go through MainForm and its dispatcher instead of calling
 * DocumentCommands directly.
 */
#include "RecordingEditor.h"
#include "ShellFixture.h"

#include "shell/CloseQuestion.h"
#include "shell/CommandDispatcher.h"
#include "platform/Composer.h"
#include "shell/DocumentCommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// The File menu's New, Open, Save, Save As and Print on the message document.
class DocumentsTest : public QObject
{
    Q_OBJECT

private:
    // Dialogs are told apart by their recorded kind, messages by their text. Callers compare the
    // resulting letters with the asked column of their table.
    static QString kind(const ScriptedPrompts::Asked &a)
    {
        switch (a.kind) {
        case ScriptedPrompts::Asked::Kind::SaveFile: return QStringLiteral("S");
        case ScriptedPrompts::Asked::Kind::OpenFile: return QStringLiteral("O");
        case ScriptedPrompts::Asked::Kind::Print: return QStringLiteral("P");
        default: break;
        }
        if (a.text == QLatin1String(DocumentCommands::SaveQuestion))
            return QStringLiteral("Q");
        if (a.text == QLatin1String(DocumentCommands::PrintQuestion))
            return QStringLiteral("R");
        // Just the opening sentence is compared, so whatever follows it does not matter here,
        // while the two questions above have to match in full.
        if (a.text.startsWith(QLatin1String("The output file is locked.")))
            return QStringLiteral("L");
        // Anything unrecognised counts as a failure message, so a prompt that no row expects still
        // shows up in the list and fails the comparison.
        return QStringLiteral("E");
    }

private slots:
    // Each row is one run of fileCommands(): starting state, scripted answers, expected outcome.
    // Message answers and file answers are two separate queues, each used up in the order the
    // prompts appear.
    void fileCommands_data()
    {
        QTest::addColumn<QString>("command");     // new, open, save, saveas
        QTest::addColumn<QString>("path");        // "" clean; own, none, preview: changed
        QTest::addColumn<QList<int>>("answers");  // message answers in order
        // The words are keys of the chosen map in fileCommands(), not paths. A dialog that finds
        // no answer left counts as cancelled.
        QTest::addColumn<QStringList>("files");   // dialog answers: open, new, locked, gone
        QTest::addColumn<QStringList>("asked");   // Q save question, S save dialog, O open
                                                  // dialog, L lock question, E failure
        QTest::addColumn<QString>("savedTo");     // "", own, new, locked
        QTest::addColumn<QString>("text");        // the document afterwards: changed, empty,
                                                  // opened, clean
        const int yes = int(MessageAnswer::Yes);
        const int no = int(MessageAnswer::No);
        const int cancel = int(MessageAnswer::Cancel);
        using L = QList<int>;
        using S = QStringList;

        // S before a brace is the string list type, while the quoted S inside one is the code for
        // the save dialog.
        QTest::newRow("new, unchanged") << "new" << "" << L{} << S{} << S{} << "" << "empty";
        QTest::newRow("new, Cancel") << "new" << "none" << L{cancel} << S{} << S{"Q"} << ""
                                     << "changed";
        QTest::newRow("new, No") << "new" << "none" << L{no} << S{} << S{"Q"} << "" << "empty";
        // A document with its own file is saved there without a dialog, so the question is the
        // only prompt before the editor is emptied.
        QTest::newRow("new, Yes, own file") << "new" << "own" << L{yes} << S{} << S{"Q"} << "own"
                                            << "empty";
        // Yes followed by a cancelled dialog gives up the whole command: nothing is saved, and the
        // text stays instead of being lost.
        QTest::newRow("new, Yes, dialog cancelled") << "new" << "none" << L{yes} << S{}
                                                    << S{"Q", "S"} << "" << "changed";
        QTest::newRow("new, Yes, new file") << "new" << "none" << L{yes} << S{"new"}
                                            << S{"Q", "S"} << "new" << "empty";
        // The first answer goes to the save question, the second to the lock question. No there
        // leaves the locked file alone and also stops New, so the text survives.
        QTest::newRow("new, Yes, lock kept") << "new" << "none" << L{yes, no} << S{"locked"}
                                             << S{"Q", "S", "L"} << "" << "changed";
        QTest::newRow("new, Yes, unlocked") << "new" << "none" << L{yes, yes} << S{"locked"}
                                            << S{"Q", "S", "L"} << "locked" << "empty";
        QTest::newRow("new, Yes, preview file") << "new" << "preview" << L{yes} << S{"new"}
                                                << S{"Q", "S"} << "new" << "empty";
        // The chosen folder does not exist, so the save fails after the dialog. New must not empty
        // the editor after that.
        QTest::newRow("new, Yes, failed save") << "new" << "none" << L{yes} << S{"gone"}
                                               << S{"Q", "S", "E"} << "" << "changed";

        // Open shows its dialog before the save question, so cancelling it ends the command with O
        // alone, although the document is changed.
        QTest::newRow("open, cancelled") << "open" << "none" << L{} << S{} << S{"O"} << ""
                                         << "changed";
        QTest::newRow("open, unchanged") << "open" << "" << L{} << S{"open"} << S{"O"} << ""
                                         << "opened";
        QTest::newRow("open, No") << "open" << "own" << L{no} << S{"open"} << S{"O", "Q"} << ""
                                  << "opened";
        QTest::newRow("open, Cancel") << "open" << "own" << L{cancel} << S{"open"} << S{"O", "Q"}
                                      << "" << "changed";
        // The file answers follow the prompts: open goes to the open dialog, new to the save
        // dialog after Yes. The old text lands in new.htm before opened.htm replaces it in the
        // editor.
        QTest::newRow("open, Yes, saved first") << "open" << "none" << L{yes} << S{"open", "new"}
                                                << S{"O", "Q", "S"} << "new" << "opened";
        // Only the open dialog has an answer here, so the save counts as cancelled and the file
        // already picked is not loaded.
        QTest::newRow("open, Yes, save cancelled") << "open" << "none" << L{yes} << S{"open"}
                                                   << S{"O", "Q", "S"} << "" << "changed";
        // A file that does not load leaves the document as it was, and says so.
        QTest::newRow("open, No, not loaded") << "open" << "own" << L{no} << S{"gone"}
                                              << S{"O", "Q", "E"} << "" << "changed";
        QTest::newRow("open, Yes, failed save") << "open" << "none" << L{yes} << S{"open", "gone"}
                                                << S{"O", "Q", "S", "E"} << "" << "changed";

        // The last column names the text, not the dirty mark: Save keeps the text, and
        // fileCommands() checks separately that the mark is gone.
        QTest::newRow("save, own file") << "save" << "own" << L{} << S{} << S{} << "own"
                                        << "changed";
        QTest::newRow("save, no file") << "save" << "none" << L{} << S{"new"} << S{"S"} << "new"
                                       << "changed";
        // The preview file does not count as the document's own file, so Save asks for a name just
        // as it does without a path.
        QTest::newRow("save, preview file") << "save" << "preview" << L{} << S{"new"} << S{"S"}
                                            << "new" << "changed";
        // The message import's document lies where the clean-up deletes it.
        QTest::newRow("save, imported message") << "save" << "imported" << L{} << S{"new"}
                                                << S{"S"} << "new" << "changed";
        QTest::newRow("new, Yes, imported message") << "new" << "imported" << L{yes} << S{"new"}
                                                    << S{"Q", "S"} << "new" << "empty";
        QTest::newRow("save, cancelled") << "save" << "none" << L{} << S{} << S{"S"} << ""
                                         << "changed";
        QTest::newRow("save, failed") << "save" << "none" << L{} << S{"gone"} << S{"S", "E"}
                                      << "" << "changed";

        // The dialog appears even though the document has its own file. Cancelling must leave both
        // the path and the dirty mark as they were.
        QTest::newRow("save as, cancelled") << "saveas" << "own" << L{} << S{} << S{"S"} << ""
                                            << "changed";
        QTest::newRow("save as, new file") << "saveas" << "own" << L{} << S{"new"} << S{"S"}
                                           << "new" << "changed";
        QTest::newRow("save as, lock kept") << "saveas" << "own" << L{no} << S{"locked"}
                                            << S{"S", "L"} << "" << "changed";
        // Save As brings up no save question, so the single Yes goes to the lock question.
        QTest::newRow("save as, unlocked") << "saveas" << "own" << L{yes} << S{"locked"}
                                           << S{"S", "L"} << "locked" << "changed";
    }

    void fileCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, path);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, files);
        QFETCH(QStringList, asked);
        QFETCH(QString, savedTo);
        QFETCH(QString, text);
        ShellFixture f;
        QTemporaryDir folder;
        const QString own = folder.filePath(QStringLiteral("own.htm"));
        const QString opened = folder.filePath(QStringLiteral("opened.htm"));
        const QString locked = folder.filePath(QStringLiteral("locked.htm"));
        for (const auto &[file, content] : {std::pair{opened, QByteArray("opened")},
                                            std::pair{locked, QByteArray("old")}}) {
            // The file object lives for one pass, and its destructor flushes and closes it, so the
            // content is on disk before the permissions change and the command runs.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        // Has to follow the writing, since a read-only file could not be opened for it. This is
        // what brings up the lock question in the rows that choose locked.
        QFile::setPermissions(locked, QFileDevice::ReadOwner);
        // Only opened.htm and locked.htm exist beforehand. The folder gone is missing, so loading
        // from it and saving to it both fail.
        const QMap<QString, QString> chosen{
            {"open", opened}, {"new", folder.filePath(QStringLiteral("new.htm"))},
            {"locked", locked}, {"gone", folder.filePath(QStringLiteral("gone/new.htm"))}};

        RecordingEditor editor;
        // An empty path word gives a document with no change marked. Any other word goes through
        // markChanged(), and none reaches the end of the chain: a changed document with an empty
        // path.
        if (path.isEmpty())
            editor.setPlainText(QStringLiteral("clean"));
        else
            editor.markChanged(path == QLatin1String("own")       ? own
                               : path == QLatin1String("preview") ? CloseQuestion::previewFile()
                               : path == QLatin1String("imported")
                                   ? Folders::dataFolder() + QStringLiteral("ImportBody/Body/index.htm")
                                   : QString());
        // Read before the command runs, because a save moves the document to its new path and the
        // check at the end needs the old one.
        const QString pathBefore = editor.CurrentDocumentPath();
        for (int a : answers)
            f.prompts.answerMessage(MessageAnswer(a));
        for (const QString &file : files)
            f.prompts.answerFile(chosen.value(file));

        DocumentCommands documents(editor, editor);
        if (command == QLatin1String("new"))
            documents.newDocument();
        else if (command == QLatin1String("open"))
            documents.openDocument();
        else if (command == QLatin1String("save"))
            documents.save();
        else
            documents.saveAs();

        QStringList seen;
        for (const ScriptedPrompts::Asked &a : f.prompts.asked())
            seen << kind(a);
        // Compares the full sequence, so a missing, extra or misplaced prompt fails the row even
        // when the final document is right.
        QCOMPARE(seen, asked);
        for (const ScriptedPrompts::Asked &a : f.prompts.asked()) {
            if (a.kind == ScriptedPrompts::Asked::Kind::SaveFile)
                QCOMPARE(a.text, QStringLiteral("Save"));
            if (a.kind == ScriptedPrompts::Asked::Kind::OpenFile)
                QCOMPARE(a.text, QStringLiteral("Open"));
            if (kind(a) == QLatin1String("Q"))
                QCOMPARE(a.buttons, MessageButtons::YesNoCancel);
        }

        // A failed or abandoned save counts as none. A successful one must count exactly once, so
        // saving twice would fail as well.
        QCOMPARE(editor.saves, savedTo.isEmpty() ? 0 : 1);
        // The word own is not a key of chosen and needs its own case. With an empty savedTo the
        // lookup gives an empty string, which is not used.
        const QString savedPath = savedTo == QLatin1String("own") ? own : chosen.value(savedTo);
        // Reads the file rather than the editor: after New or Open the editor no longer holds the
        // text, and the file has to prove that it was kept.
        if (!savedTo.isEmpty()) {
            QFile saved(savedPath);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QVERIFY(saved.readAll().contains("changed text"));
        }
        // Applies to each row that does not save over locked.htm. In the lock kept rows it shows
        // that No left the old content in place.
        if (savedTo != QLatin1String("locked")) {
            QFile stillLocked(locked);
            QVERIFY(stillLocked.open(QIODevice::ReadOnly));
            QCOMPARE(stillLocked.readAll(), QByteArray("old"));
        }

        const QString now = editor.toPlainText();
        if (text == QLatin1String("changed")) {
            QCOMPARE(now, QStringLiteral("changed text"));
            // Kept as it was, unless it was saved: then it sits in its new file.
            QCOMPARE(editor.IsDirty(), savedTo.isEmpty());
            QCOMPARE(editor.CurrentDocumentPath(), savedTo.isEmpty() ? pathBefore : savedPath);
        } else if (text == QLatin1String("empty")) {
            QCOMPARE(now, QString());
            // New must leave the document unmarked as well as empty, or the next command would ask
            // to save an empty page.
            QVERIFY(!editor.IsDirty());
        } else if (text == QLatin1String("opened")) {
            QCOMPARE(now, QStringLiteral("opened"));
            QCOMPARE(editor.CurrentDocumentPath(), opened);
        }
    }

    // Pins the wording that fileCommands() sees only as E. The messages are compared as a whole
    // list, so this must be the only one shown.
    void failedOpenNamesTheFile()
    {
        ShellFixture f;
        QTemporaryDir folder;
        const QString gone = folder.filePath(QStringLiteral("gone.htm"));
        RecordingEditor editor;
        editor.setPlainText(QStringLiteral("kept"));
        // Clears the change mark so that no save question appears, which would be a second entry
        // in the messages below.
        editor.document()->setModified(false);
        f.prompts.answerFile(gone);
        DocumentCommands(editor, editor).openDocument();
        QCOMPARE(f.prompts.messages(),
                 QStringList{QStringLiteral("The document \"") + QDir::toNativeSeparators(gone)
                             + QStringLiteral("\" could not be opened.\r\n"
                                              "The document you had stays in the editor.")});
        QCOMPARE(f.prompts.asked().last().icon, MessageIcon::Exclamation);
        QCOMPARE(editor.toPlainText(), QStringLiteral("kept"));
    }

    // The status is stored as a string. A number other than 0 turns the signature on, while 0, a
    // missing key and text that is no number leave it off.
    void newStartsWithTheSignature_data()
    {
        QTest::addColumn<QString>("status");   // "-": no key
        QTest::addColumn<bool>("signed_");
        QTest::newRow("on") << "1" << true;
        QTest::newRow("any number but 0") << "2" << true;
        QTest::newRow("off") << "0" << false;
        QTest::newRow("no setting") << "-" << false;
        QTest::newRow("no number") << "yes" << false;
    }

    void newStartsWithTheSignature()
    {
        QFETCH(QString, status);
        QFETCH(bool, signed_);
        ShellFixture f;
        if (status != QLatin1String("-"))
            f.settings.SaveSetting(QStringLiteral("Signature"), QStringLiteral("Status"), status);
        // Stored in each row, so the status alone decides. The expected text has no tags, which
        // shows that the message is read as markup and not inserted literally.
        f.settings.SaveSetting(QStringLiteral("Signature"), QStringLiteral("Message"),
                               QStringLiteral("<p>Regards, Ann</p>"));
        RecordingEditor editor;
        editor.setPlainText(QStringLiteral("old"));
        editor.document()->setModified(false);
        DocumentCommands(editor, editor).newDocument();
        QCOMPARE(editor.toPlainText(), signed_ ? QStringLiteral("Regards, Ann") : QString());
        QVERIFY(f.prompts.asked().isEmpty());
    }

    // The combo boxes are moved off their first entry, so a command that reset them would show in
    // the comparisons at the end.
    void newAndOpenLeaveTheOtherControls()
    {
        ShellFixture f;
        QVERIFY(f.installDatabase({"Friends", "Clients"}));
        MainForm form(RecordingEditor::parts);
        form.load();
        form.ToComboBox()->setCurrentIndex(1);
        form.SubjectTextBox()->setText(QStringLiteral("News"));
        form.FormatComboBox()->setCurrentIndex(1);
        form.PriorityComboBox()->setCurrentIndex(2);
        form.composer().setAttachments({QStringLiteral("/tmp/a.pdf")});
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("letter.htm"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("<p>letter</p>");
        }
        f.prompts.answerFile(file);
        // 1103 opens the answered file and 1102 starts a new document. Open comes first so that
        // New has text to clear.
        form.dispatcher().dispatch(1103);
        QCOMPARE(form.editorDocument().outerText().value(), QStringLiteral("letter"));
        form.dispatcher().dispatch(1102);
        QCOMPARE(form.editorDocument().outerText().value(), QString());
        QCOMPARE(form.ToComboBox()->currentText(), QStringLiteral("Clients"));
        QCOMPARE(form.SubjectTextBox()->text(), QStringLiteral("News"));
        QCOMPARE(form.FormatComboBox()->currentText(), QStringLiteral("Text"));
        QCOMPARE(form.PriorityComboBox()->currentText(), QStringLiteral("High"));
        QCOMPARE(form.composer().attachments(), QStringList{"/tmp/a.pdf"});
    }

    void print_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("dialogAccepted");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("prints");
        // The dialog would be accepted, yet R alone is expected, which shows that No ends the
        // command before the dialog appears.
        QTest::newRow("No") << int(MessageAnswer::No) << true << QStringList{"R"} << 0;
        QTest::newRow("dialog cancelled") << int(MessageAnswer::Yes) << false
                                          << QStringList{"R", "P"} << 0;
        QTest::newRow("printed") << int(MessageAnswer::Yes) << true << QStringList{"R", "P"} << 1;
    }

    void print()
    {
        QFETCH(int, answer);
        QFETCH(bool, dialogAccepted);
        QFETCH(QStringList, asked);
        QFETCH(int, prints);
        ShellFixture f;
        f.prompts.answerMessage(MessageAnswer(answer));
        f.prompts.answerPrint(dialogAccepted);
        MainForm form(RecordingEditor::parts);
        form.load();
        form.dispatcher().dispatch(1105);
        QStringList seen;
        for (const ScriptedPrompts::Asked &a : f.prompts.asked())
            seen << kind(a);
        QCOMPARE(seen, asked);
        QCOMPARE(f.prompts.asked().at(0).buttons, MessageButtons::YesNo);
        QCOMPARE(f.prompts.asked().at(0).icon, MessageIcon::Question);
        // The cast relies on the form having been built with RecordingEditor::parts. The count
        // stays 0 unless both the question and the dialog were accepted.
        QCOMPARE(static_cast<RecordingEditor &>(form.editorDocument()).prints, prints);
    }
};

// The moc output is included below because a Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(DocumentsTest)
#include "tst_documents.moc"
