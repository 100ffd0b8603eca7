/*
 * Drives the main window through its own controls, with scripted settings, group databases and
 * prompts in place of the real ones. A test first makes a ShellFixture, puts settings, groups or
 * answers in it, then builds a MainForm on ShellFixture::textEditor and calls load(), which reads
 * them, so the order cannot be swapped. Checks then go to the controls, the composer, the status
 * panes and the prompts the fixture recorded. ShuttingDown and the running Windows version are
 * global to the program and are put back between tests.
 */
#include "ShellFixture.h"
#include "support/DamagedGroup.h"

#include "platform/KeyboardLocks.h"
#include "platform/WindowsVersion.h"
#include "shell/CloseQuestion.h"
#include "platform/Composer.h"
#include "shell/ProgramState.h"
#include "shell/StatusPanes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Slots ending in _data fill the table for the slot of the same name, which Qt Test then runs once
// per row.
class MainFormTest : public QObject
{
    Q_OBJECT

private:
    // The form comes back already loaded, so settings, groups and the Windows version must be set
    // before this call. Callers declare their ShellFixture ahead of the form; locals die in
    // reverse order, so the form goes first while the fixture still stands.
    std::unique_ptr<MainForm> makeForm()
    {
        auto form = std::make_unique<MainForm>(ShellFixture::textEditor);
        form->load();
        return form;
    }

    // The cast is unchecked. It holds only for a form built on ShellFixture::textEditor, as the
    // forms in this class are.
    static TextEditDocument &document(MainForm &form)
    {
        return static_cast<TextEditDocument &>(form.editorDocument());
    }

private slots:
    // Qt Test calls this before each test function and each data row. A failed QCOMPARE returns at
    // once and skips the resets at the end of close() and layoutFollowsTheSize(), so the globals
    // are put back here too.
    void init()
    {
        ShuttingDown = false;
        setRunningWindowsVersion(nullptr);
    }

    // The last three columns are what the controls must show. A From entry needs both name and
    // address: with only one of them the list stays empty. Missing keys give "Personal Sending"
    // and "HTML".
    void loadFillsControlsFromSettings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("method");     // "-" leaves the key missing
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("methodText");
        QTest::addColumn<QString>("formatText");
        QTest::newRow("defaults") << "" << "" << "-" << "-" << "" << "Personal Sending" << "HTML";
        QTest::newRow("sender") << "Ann Lee" << "ann@example.org" << "Bulk" << "Plain"
                                << "Ann Lee <ann@example.org>" << "Bulk Sending" << "Text";
        QTest::newRow("name only") << "Ann Lee" << "" << "Third" << "MIME" << ""
                                   << "3rd Party Sending" << "HTML";
        // The stored encoding is matched with its case: "MIME" gives HTML in the row above, while
        // "mime" selects no format at all.
        QTest::newRow("address only") << "" << "ann@example.org" << "Personal" << "mime" << ""
                                      << "Personal Sending" << "";
        // An unknown method is not replaced by the default; the box shows no selection, unlike the
        // row where the key is missing.
        QTest::newRow("unknown method") << "" << "" << "Other" << "-" << "" << "" << "HTML";
    }

    void loadFillsControlsFromSettings()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, method);
        QFETCH(QString, encoding);
        QFETCH(QString, from);
        QFETCH(QString, methodText);
        QFETCH(QString, formatText);
        ShellFixture f;
        f.saveSender(name, email);
        // Skipping the call keeps the key absent, which is a different case from a key saved with
        // an empty value.
        if (method != QLatin1String("-"))
            f.settings.SaveSetting(QStringLiteral("Account"), QStringLiteral("Method"), method);
        if (encoding != QLatin1String("-"))
            f.settings.SaveSetting(QStringLiteral("Advanced"), QStringLiteral("Encoding"),
                                   encoding);
        auto form = makeForm();
        // The count is checked as well as the text, because a blank entry in the list would also
        // give an empty text.
        QCOMPARE(form->FromComboBox()->count(), from.isEmpty() ? 0 : 1);
        QCOMPARE(form->FromComboBox()->currentText(), from);
        // The list holds its three methods whatever is stored, so the unknown method loses only
        // the selection.
        QCOMPARE(form->SendingMethodComboBox()->count(), 3);
        QCOMPARE(form->SendingMethodComboBox()->currentText(), methodText);
        QCOMPARE(form->FormatComboBox()->currentText(), formatText);
        QCOMPARE(form->PriorityComboBox()->currentText(), QStringLiteral("Normal"));
        QVERIFY(!form->RRRCheckBox()->isChecked());

        // The other windows see the same message through the composer.
        QCOMPARE(mainComposer(), &form->composer());
        QCOMPARE(mainComposer()->fromText(), from);
        QCOMPARE(mainComposer()->format(), formatText);
        QCOMPARE(mainComposer()->priority(), QStringLiteral("Normal"));
    }

    // The second row installs a database that exists but holds no groups;
    // missingDatabaseGivesAnEmptyList() covers the case of no database.
    void loadListsTheGroups_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("two groups") << QStringList{"Customers", "Friends"};
        QTest::newRow("none") << QStringList{};
    }

    void loadListsTheGroups()
    {
        QFETCH(QStringList, groups);
        ShellFixture f;
        QVERIFY(f.installDatabase(groups));
        auto form = makeForm();
        QStringList listed;
        for (int i = 0; i < form->ToComboBox()->count(); ++i)
            listed << form->ToComboBox()->itemText(i);
        // Comparing whole lists checks the order and the absence of extra entries too.
        QCOMPARE(listed, groups);
        // The first group is selected after loading; with no groups the index is -1, Qt's value
        // for no selection. On an empty list value(0) gives an empty string, so the next check
        // serves both rows.
        QCOMPARE(form->ToComboBox()->currentIndex(), groups.isEmpty() ? -1 : 0);
        QCOMPARE(form->composer().toGroup(), groups.value(0));
    }

    // A group list whose read fails part-way lists the groups read and says that they
    // are not all.
    void damagedGroupListIsSaidToBeCut()
    {
        ShellFixture f;
        QStringList groups;
        // 300 long names spread the table over many pages, so that damage to part of it can leave
        // a readable beginning.
        for (int i = 0; i < 300; ++i)
            groups << QStringLiteral("Group with a name long enough to fill pages %1").arg(i);
        QVERIFY(f.installDatabase(groups));
        // The damage has to be done after the database is installed and before the form loads it.
        // The returned count is the number of groups the window is expected to list.
        const int readable = damageTable(GroupDatabase::fileName(), GroupDatabase::password(),
                                         "Groups");
        // With nothing readable the test would only show an empty list, not one cut part-way.
        QVERIFY(readable > 0);
        auto form = makeForm();
        QCOMPARE(form->ToComboBox()->count(), readable);
        const QStringList messages = f.prompts.messages();
        // Exactly one message for the whole load, not one for each group that could not be read.
        QCOMPARE(messages.size(), 1);
        // The start and the end are compared apart because the text in the brackets, the reason
        // for the failure, is not fixed here.
        QVERIFY2(messages.first().startsWith(
                     QLatin1String("The recipient database could not be read (")),
                 qPrintable(messages.first()));
        QVERIFY(messages.first().endsWith(QLatin1String("Not every group can be listed.")));
    }

    void missingDatabaseGivesAnEmptyList()
    {
        // No database is installed, and that is no error: the list is empty and the user is told
        // nothing, unlike with a damaged database.
        ShellFixture f;
        auto form = makeForm();
        QCOMPARE(form->ToComboBox()->count(), 0);
        QVERIFY(f.prompts.messages().isEmpty());
    }

    // The text column is what the editor must hold after loading. Only a status of "1" turns the
    // signature on; "0" and "2" leave the draft alone. An empty signature that is on still
    // replaces the draft, so the editor ends up empty.
    void signature_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("on") << "1" << "<p>Regards, <b>Ann</b></p>" << "Regards, Ann";
        QTest::newRow("on, empty") << "1" << "" << "";
        QTest::newRow("off") << "0" << "<p>Regards</p>" << "draft";
        QTest::newRow("two is not one") << "2" << "<p>Regards</p>" << "draft";
    }

    void signature()
    {
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(QString, text);
        ShellFixture f;
        f.settings.SaveSetting(QStringLiteral("Signature"), QStringLiteral("Status"), status);
        f.settings.SaveSetting(QStringLiteral("Signature"), QStringLiteral("Message"), message);
        // The form is not made by makeForm(), since the draft must be in the editor before load()
        // runs. Otherwise a row that expects "draft" could not show that loading left the text
        // alone.
        MainForm form(ShellFixture::textEditor);
        form.editorDocument().setDocumentHTML(QStringLiteral("<p>draft</p>"));
        form.load();
        // Trimming drops line breaks that the conversion from HTML to text may put around the
        // paragraph.
        QCOMPARE(form.editorDocument().outerText().value().trimmed(), text);
    }

    // The larger row adds 200 to the width and 100 to the height. The fields grow by the full 200
    // (561 to 761), the editor by the full 100 (218 to 318), and the frame moves right by half the
    // extra width (3 to 103), so it stays centred. The frame's top is the editor's top, 124, plus
    // the editor's height and a gap of 3.
    void layoutFollowsTheSize_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("wide");
        QTest::addColumn<int>("editorHeight");
        QTest::addColumn<int>("frameTop");
        QTest::addColumn<int>("frameLeft");
        // At the designed size the controls sit where the window was designed.
        QTest::newRow("minimum") << "" << QSize(632, 469) << 561 << 218 << 124 + 218 + 3 << 3;
        QTest::newRow("larger") << "" << QSize(832, 569) << 761 << 318 << 124 + 318 + 3 << 103;
        // Under Windows 7 the same window size gives fields 8 narrower, an editor 10 lower and no
        // gap above the frame: 124 + 208 = 332 instead of 345. The frame starts at -1, just
        // outside the left edge.
        QTest::newRow("Windows 7 row") << "7" << QSize(632, 469) << 553 << 208 << 124 + 208
                                       << -1;
    }

    void layoutFollowsTheSize()
    {
        QFETCH(QString, version);
        QFETCH(QSize, size);
        QFETCH(int, wide);
        QFETCH(int, editorHeight);
        QFETCH(int, frameTop);
        QFETCH(int, frameLeft);
        ShellFixture f;
        const WindowsVersionRecord seven{2, 6, 1, 1};
        // Set before the form exists, so that loading and layout both see it. The other rows keep
        // the null that init() set.
        if (version == QLatin1String("7"))
            setRunningWindowsVersion(&seven);
        auto form = makeForm();
        form->hookMinimumSize();
        form->resize(size);
        // The form is never shown here, and Qt holds back the resize event of a hidden widget
        // until it is shown, so the layout is run by hand.
        form->layoutControls();
        QCOMPARE(form->size(), size);
        // A braced list in a range-for needs one element type, hence the casts to QWidget *.
        for (QWidget *w : {static_cast<QWidget *>(form->FromComboBox()),
                           static_cast<QWidget *>(form->ToComboBox()),
                           static_cast<QWidget *>(form->SubjectTextBox()), form->Editor()})
            QCOMPARE(w->width(), wide);
        QCOMPARE(form->Editor()->height(), editorHeight);
        QCOMPARE(form->Editor()->pos(), QPoint(64, 124));
        QCOMPARE(form->Frame()->pos(), QPoint(frameLeft, frameTop));
        // The size is the same in each row: the frame is moved, never stretched.
        QCOMPARE(form->Frame()->size(), QSize(627, 101));
        // The column of buttons and the labels do not move.
        QCOMPARE(form->button(QStringLiteral("HyperlinkButton"))->geometry(),
                 QRect(4, 304, 57, 25));
        // The status bar keeps to the bottom edge, under the group box.
        QCOMPARE(form->statusBar()->geometry().bottom(), size.height() - 1);
        QVERIFY(form->statusBar()->geometry().top() >= form->Frame()->geometry().bottom());
        QVERIFY(form->menuBar()->geometry().bottom() < form->FromComboBox()->y());
        setRunningWindowsVersion(nullptr);
    }

    void smallerThanTheMinimumIsRefused()
    {
        ShellFixture f;
        auto form = makeForm();
        // The hook comes before the resize, because the limit it sets is what the resize must run
        // into. Both sides are asked for too small, and both come back at the minimum, the size
        // used by the "minimum" layout row.
        form->hookMinimumSize();
        form->resize(400, 300);
        QCOMPARE(form->size(), QSize(632, 469));
    }

    void statusPanes()
    {
        ShellFixture f;
        auto form = makeForm();
        StatusPanes *panes = form->statusBar();
        QCOMPARE(panes->paneIds(), (QList<int>{0, 19000, 59137, 59138}));
        QCOMPARE(panes->paneText(0), QStringLiteral("For Help Press F1"));
        QCOMPARE(panes->paneText(19000), QStringLiteral("INS"));
        QCOMPARE(panes->paneText(59137), QStringLiteral("CAPS"));
        QCOMPARE(panes->paneText(59138), QStringLiteral("NUM"));
        QCOMPARE(panes->idleText(), QStringLiteral("For Help Press F1"));

        // The Insert key flips the INS pane, wherever the focus is in the window.
        KeyboardLocks::setInsertMode(false);
        form->show();
        // The keys below go to the native window, which has to exist and be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(panes->isPaneEnabled(19000));
        form->SubjectTextBox()->setFocus();
        // Sent to the window and not to the text box, so the key takes Qt's usual way to the
        // widget with the focus. That is what shows that the window notices Insert although a
        // child has the focus.
        QTest::keyClick(form->windowHandle(), Qt::Key_Insert);
        QVERIFY(panes->isPaneEnabled(19000));
        QTest::keyClick(form->windowHandle(), Qt::Key_Insert);
        QVERIFY(!panes->isPaneEnabled(19000));
        QTest::keyClick(form->windowHandle(), Qt::Key_A);
        QVERIFY(!panes->isPaneEnabled(19000));
        QTest::keyClick(form->windowHandle(), Qt::Key_Insert);
        QVERIFY(panes->isPaneEnabled(19000));
    }

    // The pointer on a menu entry or a toolbar button shows the command's
    // description in pane 0; leaving it gives the pane its own text back.
    void descriptionsWhileThePointerIsOnAnEntry()
    {
        ShellFixture f;
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        StatusPanes *panes = form->statusBar();

        QMenu *file = form->menuBar()->actions().at(0)->menu();
        // Opens the File menu the way the menu bar does itself, so that the entry has a place on
        // screen for the pointer to go to.
        form->menuBar()->setActiveAction(file->menuAction());
        QTRY_VERIFY(file->isVisible());
        QAction *saveAs = form->findChild<QAction *>(QStringLiteral("FileSaveAs"));
        QTest::mouseMove(file, file->actionGeometry(saveAs).center());
        // Pointer events are handled later by the event loop, so the QTRY checks wait for the text
        // instead of reading it once.
        QTRY_COMPARE(panes->paneText(0),
                     QStringLiteral("Saves the active document with a new name"));
        file->hide();
        QTRY_COMPARE(panes->paneText(0), QStringLiteral("For Help Press F1"));

        // A toolbar makes its own button for an action; the pointer has to go to that button, as
        // the action has no area of its own.
        QWidget *bold = form->toolBar()->widgetForAction(
            form->findChild<QAction *>(QStringLiteral("ID_BOLD")));
        QTest::mouseMove(bold, bold->rect().center());
        QTRY_COMPARE(panes->paneText(0), QStringLiteral("Makes the selection bold (toggle)"));
        // Moving onto another widget is what makes the button see the pointer leave.
        QTest::mouseMove(form->SubjectTextBox());
        QTRY_COMPARE(panes->paneText(0), QStringLiteral("For Help Press F1"));
    }

    void commandBars()
    {
        ShellFixture f;
        auto form = makeForm();
        QStringList titles;
        for (QAction *menu : form->menuBar()->actions())
            titles << menu->text();
        // The ampersands mark the Alt keys and are part of the text, so a changed shortcut letter
        // fails here as well.
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Insert", "&Merge", "Messa&ge",
                                      "&Setup", "&Tools", "E&xtras", "&Help"}));
        // Every entry reports its command id; the toolbar's own.
        QSignalSpy commands(form.get(), &MainForm::commandExecuted);
        form->findChild<QAction *>(QStringLiteral("ID_DECREASEINDENTATION"))->trigger();
        form->findChild<QAction *>(QStringLiteral("MergeAddress1"))->trigger();
        // trigger() emits its signals before it returns, so both reports are here without waiting,
        // in the order of the calls. The first argument of each is the command id.
        QCOMPARE(commands.count(), 2);
        QCOMPARE(commands.at(0).at(0).toInt(), 1120);
        QCOMPARE(commands.at(1).at(0).toInt(), 1124);
        QCOMPARE(form->findChild<QAction *>(QStringLiteral("FileNew"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+N")));
    }

    // The asked column gives the prompts in order. A changed document brings Q; Yes without a file
    // of its own brings S; a write-protected target brings L; a save that fails brings E. The
    // window stays open when the user cancels at any step or the save fails. Rows also carry
    // answers that are not needed, such as Yes for the clean document; a question asked by mistake
    // would then show in the asked column.
    void close_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QString>("path");        // "", "own", "preview"
        QTest::addColumn<int>("answer");          // to the save question
        QTest::addColumn<QString>("chosen");      // "", "new", "locked", "unwritable"
        QTest::addColumn<int>("unlock");          // to the lock question
        QTest::addColumn<bool>("shuttingDown");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("asked");   // Q: save question, S: save dialog,
                                                  // L: lock question, E: failure message
        QTest::addColumn<QString>("savedTo");     // "", "own", "chosen"
        const int yes = int(MessageAnswer::Yes);
        const int no = int(MessageAnswer::No);
        const int cancel = int(MessageAnswer::Cancel);
        QTest::newRow("clean") << false << "" << yes << "" << no << false << true
                               << QStringList{} << "";
        QTest::newRow("changed, No") << true << "" << no << "" << no << false << true
                                     << QStringList{"Q"} << "";
        // The document has a file of its own, so only the Cancel answer can be what keeps the
        // window open and the file unsaved.
        QTest::newRow("changed, Cancel") << true << "own" << cancel << "" << no << false << false
                                         << QStringList{"Q"} << "";
        QTest::newRow("changed, Yes, own file") << true << "own" << yes << "" << no << false
                                                << true << QStringList{"Q"} << "own";
        QTest::newRow("Yes, dialog cancelled") << true << "" << yes << "" << no << false << false
                                               << QStringList{"Q", "S"} << "";
        QTest::newRow("Yes, new file") << true << "" << yes << "new" << no << false << true
                                       << QStringList{"Q", "S"} << "chosen";
        QTest::newRow("Yes, locked, refused") << true << "" << yes << "locked" << no << false
                                              << false << QStringList{"Q", "S", "L"} << "";
        QTest::newRow("Yes, locked, unlocked") << true << "" << yes << "locked" << yes << false
                                               << true << QStringList{"Q", "S", "L"} << "chosen";
        // The path is Preview.htm in the temporary folder, which closing deletes. Saving there
        // would lose the text, so the user must be asked for a file.
        QTest::newRow("preview file is no file of its own")
            << true << "preview" << yes << "new" << no << false << true
            << QStringList{"Q", "S"} << "chosen";
        QTest::newRow("failed save keeps the window")
            << true << "" << yes << "unwritable" << no << false << false
            << QStringList{"Q", "S", "E"} << "";
        // A Yes is waiting, yet nothing is asked and nothing is saved: the window closes with the
        // changes still in the document.
        QTest::newRow("shutting down asks nothing") << true << "" << yes << "" << no << true
                                                    << true << QStringList{} << "";
    }

    // Sets up the files and answers of one row, closes the window once, then compares the prompts
    // seen, the document's state and the files left behind.
    void close()
    {
        QFETCH(bool, dirty);
        QFETCH(QString, path);
        QFETCH(int, answer);
        QFETCH(QString, chosen);
        QFETCH(int, unlock);
        QFETCH(bool, shuttingDown);
        QFETCH(bool, closes);
        QFETCH(QStringList, asked);
        QFETCH(QString, savedTo);
        ShellFixture f;
        QTemporaryDir documents;
        const QString own = documents.filePath(QStringLiteral("letter.htm"));
        QString chosenPath;
        if (chosen == QLatin1String("new"))
            chosenPath = documents.filePath(QStringLiteral("new.htm"));
        if (chosen == QLatin1String("locked")) {
            chosenPath = documents.filePath(QStringLiteral("locked.htm"));
            // The file must exist and be read-only to count as locked. It is closed before its
            // permissions change.
            QFile file(chosenPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QFile::setPermissions(chosenPath, QFileDevice::ReadOwner);
        }
        if (chosen == QLatin1String("unwritable"))
            chosenPath = documents.filePath(QStringLiteral("gone/new.htm"));

        // What the clean-up removes, and a file of the program folder it must leave.
        const QString previewHtm = Folders::tempFolder() + QStringLiteral("Preview.htm");
        const QString previewEml = Folders::tempFolder() + QStringLiteral("Preview.eml");
        for (const QString &p : {previewHtm, previewEml}) {
            QFile file(p);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString importBody = Folders::dataFolder() + QStringLiteral("ImportBody");
        QVERIFY(QDir().mkpath(importBody + QStringLiteral("/Body")));
        {
            // The inner block closes the file before its permissions change and before the window
            // has to delete it.
            QFile part(importBody + QStringLiteral("/Body/part.htm"));
            QVERIFY(part.open(QIODevice::WriteOnly));
        }
        // Being read-only and a folder deeper, this file checks that the clean-up removes the
        // whole tree, write-protected files included.
        QFile::setPermissions(importBody + QStringLiteral("/Body/part.htm"),
                              QFileDevice::ReadOwner);
        const QString programTmp = Folders::programFolder() + QStringLiteral("other.tmp");
        {
            QFile file(programTmp);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        MainForm form(ShellFixture::textEditor);
        form.load();
        TextEditDocument &doc = document(form);
        // Marked after load(), so that loading cannot disturb the state the row asks for. Any path
        // that is neither "own" nor "preview" becomes an empty one, a document never saved.
        if (dirty)
            doc.markChanged(path == QLatin1String("own") ? own
                            : path == QLatin1String("preview") ? previewHtm
                                                               : QString());
        // Answers are queued in the order the questions come: first the save question, then the
        // lock question. The table holds them as int, hence the conversions.
        f.prompts.answerMessage(MessageAnswer(answer));
        f.prompts.answerMessage(MessageAnswer(unlock));
        // Without a file answer the save dialog counts as cancelled, which the row "Yes, dialog
        // cancelled" relies on.
        if (!chosen.isEmpty())
            f.prompts.answerFile(chosenPath);
        ShuttingDown = shuttingDown;
        form.show();
        QSignalSpy closed(&form, &MainForm::closed);

        // QWidget::close() returns false when the window refuses to close. The closed signal must
        // agree: once on a real close, not at all otherwise.
        QCOMPARE(form.close(), closes);
        QCOMPARE(closed.count(), closes ? 1 : 0);

        QStringList seen;
        // Turns the recorded prompts into the letters of the asked column. The kind is tested
        // first, then the known texts; whatever is left counts as E, so an unexpected message
        // breaks the comparison instead of going unseen.
        for (const ScriptedPrompts::Asked &a : f.prompts.asked()) {
            if (a.kind == ScriptedPrompts::Asked::Kind::SaveFile) {
                seen << QStringLiteral("S");
                QCOMPARE(a.text, QStringLiteral("Save"));
            } else if (a.text == QLatin1String("Do you want to save the changes?")) {
                seen << QStringLiteral("Q");
                QCOMPARE(a.buttons, MessageButtons::YesNoCancel);
                QCOMPARE(a.icon, MessageIcon::Question);
            } else if (a.text.startsWith(QLatin1String("The output file is locked."))) {
                seen << QStringLiteral("L");
            } else {
                seen << QStringLiteral("E");
            }
        }
        QCOMPARE(seen, asked);

        if (savedTo == QLatin1String("own"))
            QCOMPARE(doc.CurrentDocumentPath(), own);
        if (savedTo == QLatin1String("chosen"))
            QCOMPARE(doc.CurrentDocumentPath(), chosenPath);
        // Only successful saves are counted: the unwritable row expects 0 although a save was
        // tried.
        QCOMPARE(doc.saves, savedTo.isEmpty() ? 0 : 1);
        // The document stays changed unless it was saved, also when the window closes after No or
        // during shutdown.
        QCOMPARE(doc.IsDirty(), dirty && savedTo.isEmpty() && !closes ? true
                                : dirty && savedTo.isEmpty());

        // Closing cleans up; staying open leaves everything as it was.
        QCOMPARE(QFileInfo::exists(previewHtm), !closes);
        QCOMPARE(QFileInfo::exists(previewEml), !closes);
        QCOMPARE(QFileInfo::exists(importBody), !closes);
        QVERIFY(QFileInfo::exists(programTmp));
        ShuttingDown = false;
    }

    void composerWritesTheControls()
    {
        ShellFixture f;
        auto form = makeForm();
        Composer &c = form->composer();
        // The settings hold no sender here, so this entry is not in the list yet and has to be
        // added to be shown.
        c.setFromEntry(QStringLiteral("Bo <bo@example.org>"));
        c.setSubject(QStringLiteral("News"));
        c.setFormat(QStringLiteral("Text"));
        c.setAttachments({QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.zip")});
        c.setSendingMethod(QStringLiteral("Bulk Sending"));
        QCOMPARE(form->FromComboBox()->currentText(), QStringLiteral("Bo <bo@example.org>"));
        QCOMPARE(form->SubjectTextBox()->text(), QStringLiteral("News"));
        QCOMPARE(form->FormatComboBox()->currentText(), QStringLiteral("Text"));
        // Read back through the composer, and in the same order.
        QCOMPARE(c.attachments(), (QStringList{"/tmp/a.pdf", "/tmp/b.zip"}));
        QCOMPARE(form->SendingMethodComboBox()->currentText(), QStringLiteral("Bulk Sending"));
        c.setFromEntry(QString());
        // An empty entry removes what was there; it does not leave a blank line in the list.
        QCOMPARE(form->FromComboBox()->count(), 0);
    }
};

// The window needs a full application object with widgets. The moc file is included below because
// the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(MainFormTest)
#include "tst_mainform.moc"
