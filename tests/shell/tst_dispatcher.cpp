/*
 * Checks that a numeric command id sent to the main window has exactly the effect expected of it:
 * an editor command, an opened window, a prompt, inserted text or a call to a hook. Most tests are
 * table driven: a function ending in _data fills the rows, and its partner runs once per row on a
 * fresh ComposerWindow, dispatches the id, then compares what was recorded. Two process-wide flags
 * outlive those windows, so they are reset before each run. Later tests reach the same ids through
 * menu actions, key presses and buttons, so the routes into the dispatcher are covered as well as
 * its results.
 */
#include "ComposerWindow.h"

#include "components/htmledit/EditCommands.h"
#include "platform/FormRegistry.h"
#include "platform/WindowsVersion.h"
#include "shell/CommandDispatcher.h"
#include "shell/CommandTable.h"
#include "shell/ProgramState.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <climits>

// The main window's commands by id, against a recording editor and a registry that
// records the windows it is asked to open.
class DispatcherTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test, and the registrations then last for the whole
    // process. The three names are the ones windows() expects for ids 1081, 1086 and 1080.
    void initTestCase()
    {
        // The shell's own windows, as plain dialogs: the runner records them unopened.
        for (const char *name : {"TipForm", "AboutForm", "TutorialForm"})
            FormRegistry::registerForm(QString::fromLatin1(name),
                                       [](QWidget *owner) { return new QDialog(owner); });
    }

    // Runs before every test function and every data row. Both flags are globals, so a value
    // raised in one row would otherwise carry into the next: windows() expects 1059 to open
    // EmailManagerForm alone, which with no account stored holds only while
    // OutlookExpressAvailable is false.
    void init()
    {
        OutlookExpressAvailable = false;
        TipsFromMenu = false;
    }

    // Each row pairs an id with the one editor command and the option it must carry. The option
    // matters as much as the command: the bullet list ids 1055 and 1122 expect the prompting
    // option, while the numbered list ids 1056 and 1123 expect the default one. A toolbar id has
    // to match its menu twin in both columns, as 1107 does 1027.
    void editorCommands_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("option");
        const int def = OLECMDEXECOPT_DODEFAULT;
        const int prompt = OLECMDEXECOPT_PROMPTUSER;
        const struct
        {
            int id, command, option;
        } rows[] = {
            {1027, DECMD_UNDO, def},        {1028, DECMD_REDO, def},
            {1029, DECMD_CUT, def},         {1030, DECMD_COPY, def},
            {1031, DECMD_PASTE, def},       {1032, DECMD_DELETE, def},
            {1033, DECMD_SELECTALL, def},   {1034, DECMD_FINDTEXT, def},
            {1039, DECMD_FONT, prompt},     {1043, DECMD_IMAGE, prompt},
            {1044, DECMD_HYPERLINK, prompt}, {1045, DECMD_UNLINK, def},
            {1046, DECMD_REMOVEFORMAT, def}, {1047, DECMD_BOLD, def},
            {1048, DECMD_ITALIC, def},      {1049, DECMD_UNDERLINE, def},
            {1050, DECMD_JUSTIFYLEFT, def}, {1051, DECMD_JUSTIFYCENTER, def},
            {1052, DECMD_JUSTIFYRIGHT, def}, {1053, DECMD_INDENT, def},
            {1054, DECMD_OUTDENT, def},     {1055, DECMD_UNORDERLIST, prompt},
            {1056, DECMD_ORDERLIST, def},
            // The toolbar runs the menu command it duplicates; its decrease button
            // comes first.
            {1107, DECMD_UNDO, def},        {1112, DECMD_DELETE, def},
            {1113, DECMD_FINDTEXT, def},    {1114, DECMD_BOLD, def},
            {1119, DECMD_JUSTIFYRIGHT, def}, {1120, DECMD_OUTDENT, def},
            {1121, DECMD_INDENT, def},      {1122, DECMD_UNORDERLIST, prompt},
            {1123, DECMD_ORDERLIST, def},
        };
        // Rows are named after the id, so a failure report shows directly which command broke.
        for (const auto &r : rows)
            QTest::addRow("%d", r.id) << r.id << r.command << r.option;
    }

    void editorCommands()
    {
        QFETCH(int, id);
        QFETCH(int, command);
        QFETCH(int, option);
        ComposerWindow w;
        w.dispatch(id);
        // The whole list is compared, so a command that is sent twice, or followed by another one,
        // fails too.
        QCOMPARE(w.editor().commands, (QList<QPair<int, int>>{{command, option}}));
        QVERIFY(w.opened.isEmpty());
        QVERIFY(w.f.prompts.asked().isEmpty());
    }

    // Focus starts in the subject box so that the final check can't pass merely because the editor
    // had it from the start. QTRY_VERIFY keeps processing events until the condition holds, since
    // a focus change may arrive only through the event loop.
    void findPutsTheFocusInTheEditorFirst()
    {
        ComposerWindow w;
        w.showAndFocus(w.form->SubjectTextBox());
        w.dispatch(1034);
        QTRY_VERIFY(w.form->Editor()->hasFocus());
    }

    // The ids sit at the edges and in the gaps of the ranges used elsewhere in these tests: 1019
    // is just below 1020, 1128 just above 1127, and 1101 falls between the merge token 1100 and
    // the toolbar's 1102. INT_MIN and INT_MAX cover lookups that would do arithmetic on the id.
    void idsThatDoNothing_data()
    {
        QTest::addColumn<int>("id");
        for (int id : {1101, 1019, 1128, 0, -1, INT_MIN, INT_MAX, 1065, 1071, 1082, 1000, 2000})
            QTest::addRow("%d", id) << id;
    }

    void idsThatDoNothing()
    {
        QFETCH(int, id);
        ComposerWindow w;
        // Merge commands show up only as changed text, not as a recorded command or window, so the
        // editor needs known content to compare afterwards.
        w.editor().setPlainText(QStringLiteral("draft"));
        w.dispatch(id);
        QVERIFY(w.editor().commands.isEmpty());
        QVERIFY(w.opened.isEmpty());
        QVERIFY(w.f.prompts.asked().isEmpty());
        QCOMPARE(w.editor().toPlainText(), QStringLiteral("draft"));
    }

    // The forms column is a list because the comparison covers everything opened: a second window,
    // or the right one opened twice, fails the row. 1025 and 1106 are two ids for the same window.
    void windows_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("forms");
        const struct
        {
            int id;
            QStringList forms;
        } rows[] = {
            {1025, {"PropertiesForm"}},
            {1106, {"PropertiesForm"}},
            {1035, {"DateTimeForm"}},
            {1036, {"TemplateForm"}},
            {1059, {"EmailManagerForm"}},
            {1060, {"GroupManagerForm"}},
            {1061, {"HistoryManagerForm"}},
            {1062, {"SignatureManagerForm"}},
            {1072, {"ThreadForm"}},
            {1073, {"DomainToolsForm"}},
            {1074, {"ExtraForm1"}},
            {1075, {"ExtraForm2"}},
            {1076, {"ExtraForm3"}},
            {1077, {"ExtraForm4"}},
            {1078, {"ExtraForm5"}},
            {1080, {"TutorialForm"}},
            {1081, {"TipForm"}},
            {1084, {"UpdateMainForm"}},
            {1086, {"AboutForm"}},
        };
        for (const auto &r : rows)
            QTest::addRow("%d", r.id) << r.id << r.forms;
    }

    void windows()
    {
        QFETCH(int, id);
        QFETCH(QStringList, forms);
        ComposerWindow w;
        w.dispatch(id);
        QCOMPARE(w.opened, forms);
        QVERIFY(w.editor().commands.isEmpty());
        QVERIFY(w.f.prompts.asked().isEmpty());
        // Only the Help menu's tip command opens the tips with the flag up.
        QCOMPARE(w.tipsFromMenu.value(0), id == 1081);
        // The flag must be down again once dispatch returns, for 1081 as well, or a later opening
        // of the tips would look as if it came from the menu.
        QVERIFY(!TipsFromMenu);
    }

    // A missing name and an empty one must both count as having no account, hence two rows with
    // the same result. The string "-" stands for the missing key because an empty string is
    // already a case of its own.
    void emailManagerOffersOutlookExpressFirst_data()
    {
        QTest::addColumn<bool>("outlookExpress");
        QTest::addColumn<QString>("name");   // "-": no key
        QTest::addColumn<QStringList>("forms");
        const QStringList both{"OutlookExpressForm", "EmailManagerForm"};
        const QStringList manager{"EmailManagerForm"};
        QTest::newRow("no account yet") << true << "-" << both;
        QTest::newRow("empty name") << true << "" << both;
        QTest::newRow("account stored") << true << "Ann" << manager;
        QTest::newRow("no Outlook Express") << false << "-" << manager;
    }

    void emailManagerOffersOutlookExpressFirst()
    {
        QFETCH(bool, outlookExpress);
        QFETCH(QString, name);
        QFETCH(QStringList, forms);
        ComposerWindow w;
        if (name != QLatin1String("-"))
            w.f.settings.SaveSetting(QStringLiteral("Account"), QStringLiteral("Name"), name);
        OutlookExpressAvailable = outlookExpress;
        w.form->button(QStringLiteral("EmailButton"))->click();
        QCOMPARE(w.opened, forms);
        // Opened windows accumulate. The list is emptied so that the menu command is compared by
        // itself: for the first row it would otherwise hold four names instead of two.
        w.opened.clear();
        w.dispatch(1059);
        QCOMPARE(w.opened, forms);
    }

    // An empty message means that the transfer window must open, and an empty form means that it
    // must not; each row fills exactly one of the two.
    void transferNeedsAGroup_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("form");
        QTest::newRow("import, no group") << 1063 << QStringList{}
                                          << "There is no group to import the data to." << "";
        QTest::newRow("export, no group") << 1064 << QStringList{}
                                          << "There is no group to export the data from." << "";
        QTest::newRow("import") << 1063 << QStringList{"Friends"} << "" << "RecipientImportForm";
        QTest::newRow("export") << 1064 << QStringList{"Friends"} << "" << "RecipientExportForm";
    }

    void transferNeedsAGroup()
    {
        QFETCH(int, id);
        QFETCH(QStringList, groups);
        QFETCH(QString, message);
        QFETCH(QString, form);
        ComposerWindow w(groups);
        w.showAndFocus(w.form->SubjectTextBox());
        w.dispatch(id);
        QCOMPARE(w.f.prompts.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(w.opened, form.isEmpty() ? QStringList() : QStringList{form});
        // A refusal also moves the focus from the subject box to the group button, where the user
        // can put the matter right. The message comparison above has already proved that a prompt
        // exists, so at(0) is within range.
        if (!message.isEmpty()) {
            QCOMPARE(w.f.prompts.asked().at(0).icon, MessageIcon::Exclamation);
            QTRY_VERIFY(w.form->button(QStringLiteral("GroupButton"))->hasFocus());
        }
    }

    // One row per required key, plus an empty name for the complete account. A key added to the
    // requirement needs its own row here.
    void supportNeedsTheAccount_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("complete") << "";
        for (const char *key : {"Name", "Email", "Server", "Port"})
            QTest::newRow(key) << key;
    }

    void supportNeedsTheAccount()
    {
        QFETCH(QString, missing);
        ComposerWindow w;
        // The account is filled in completely first and then a single value is blanked, so a
        // refusal can be due to that key alone. Saving an empty string leaves the key in place,
        // which means that the value has to be tested and not just its presence.
        w.fillAccount();
        if (!missing.isEmpty())
            w.f.settings.SaveSetting(QStringLiteral("Account"), missing, QString());
        w.showAndFocus(w.form->SubjectTextBox());
        w.dispatch(1083);
        if (missing.isEmpty()) {
            QCOMPARE(w.opened, QStringList{"SupportForm"});
            QVERIFY(w.f.prompts.asked().isEmpty());
            return;
        }
        QVERIFY(w.opened.isEmpty());
        QCOMPARE(w.f.prompts.messages(),
                 QStringList{"Please fill out the Mail Account section in Email Manager."});
        QTRY_VERIFY(w.form->button(QStringLiteral("EmailButton"))->hasFocus());
    }

    // The ids don't follow the order of the tokens: 1124 gives the first address line though 1094
    // gives the second, and the three free fields are 1125 to 1127. A token can't be worked out
    // from its id by counting.
    void mergeTokens_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("token");
        const struct
        {
            int id;
            const char *token;
        } rows[] = {
            {1087, "$*MergeEmail*$"},     {1088, "$*MergeTitle*$"},
            {1089, "$*MergeFirstName*$"}, {1090, "$*MergeLastName*$"},
            {1091, "$*MergeCountry*$"},   {1092, "$*MergeState*$"},
            {1093, "$*MergeCity*$"},      {1124, "$*MergeAddress1*$"},
            {1094, "$*MergeAddress2*$"},  {1095, "$*MergeZIPCode*$"},
            {1096, "$*MergePhone*$"},     {1097, "$*MergeFax*$"},
            {1098, "$*MergeCompany*$"},   {1099, "$*MergeJobTitle*$"},
            {1100, "$*MergeWebSite*$"},   {1125, "$*MergeField1*$"},
            {1126, "$*MergeField2*$"},    {1127, "$*MergeField3*$"},
        };
        for (const auto &r : rows)
            QTest::addRow("%d", r.id) << r.id << QString::fromLatin1(r.token);
    }

    void mergeTokens()
    {
        QFETCH(int, id);
        QFETCH(QString, token);
        ComposerWindow w;
        RecordingEditor &editor = w.editor();
        editor.setPlainText(QStringLiteral("Dear NAME, hello"));
        // The selected word is replaced by the token; the rest stays.
        QTextCursor cursor(editor.document());
        // Positions lie between characters. "Dear " takes up 0 to 4, so 5 is in front of the N and
        // 9 is behind the E, which selects NAME and leaves the comma out.
        cursor.setPosition(5);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        // QTextCursor is a separate object; the selection reaches the editor only when it is set
        // back.
        editor.setTextCursor(cursor);
        w.dispatch(id);
        QCOMPARE(editor.toPlainText(), QStringLiteral("Dear %1, hello").arg(token));
        QCOMPARE(CommandDispatcher::mergeToken(id), token);
        // At the caret, with nothing selected, it is inserted.
        editor.setPlainText(QStringLiteral("Hi "));
        // Setting plain text leaves the caret at the start, where the token would land in front of
        // "Hi ".
        editor.moveCursor(QTextCursor::End);
        w.dispatch(id);
        QCOMPARE(editor.toPlainText(), QStringLiteral("Hi ") + token);
        QVERIFY(editor.commands.isEmpty());
    }

    void everyMenuEntryDispatches()
    {
        // Each entry of the menu bar and the toolbar reaches the dispatcher: the
        // windows each opens are recorded, the editor's commands too.
        ComposerWindow w;
        w.fillAccount();
        const QList<QAction *> actions = w.form->findChildren<QAction *>();
        int triggered = 0;
        for (QAction *action : actions) {
            // An action without data, such as a separator, converts to 0 and is skipped by the
            // first condition below.
            const int id = action->data().toInt();
            if (!id || id == 1026 || id == 1079 || id == 1085 || id == 1057 || id == 1058
                || (id >= 1020 && id <= 1024) || (id >= 1102 && id <= 1105) || id == 1037
                || id == 1038)
                continue;   // file, exit, help, web, preview, send: tested on their own
            // One window serves all the actions and its records keep growing, so each action is
            // judged by the change it causes. A prompt counts as a reaction, so a command that
            // refuses with a message still passes. Merge tokens add to none of the three lists,
            // which is why the text is compared as well.
            const qsizetype before = w.opened.size() + w.editor().commands.size()
                                     + w.f.prompts.asked().size();
            const QString text = w.editor().toPlainText();
            action->trigger();
            ++triggered;
            const bool acted = w.opened.size() + w.editor().commands.size()
                                       + w.f.prompts.asked().size()
                                   > before
                               || w.editor().toPlainText() != text;
            QVERIFY2(acted, qPrintable(action->objectName()));
        }
        // Guards against an empty success: if the actions weren't found or had lost their ids, the
        // loop would check nothing and still pass.
        QVERIFY(triggered > 70);
    }

    void keyBindings_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("id");
        const struct
        {
            const char *keys;
            int id;
        } rows[] = {
            {"Ctrl+N", 1020},  {"Ctrl+O", 1021},  {"Ctrl+S", 1022},  {"Ctrl+P", 1024},
            {"Ctrl+Z", 1027},  {"Ctrl+Y", 1028},  {"Ctrl+X", 1029},  {"Ctrl+C", 1030},
            {"Ctrl+V", 1031},  {"Del", 1032},     {"Ctrl+A", 1033},  {"Ctrl+F", 1034},
            {"Ctrl+F1", 1039}, {"Ctrl+F2", 1040}, {"Ctrl+F3", 1041}, {"Ctrl+F4", 1042},
            {"Ctrl+F5", 1043}, {"Ctrl+F6", 1044}, {"Ctrl+F7", 1045}, {"Ctrl+F8", 1046},
            {"F5", 1059},      {"F6", 1060},      {"F7", 1061},      {"F8", 1062},
            {"F3", 1063},      {"F4", 1064},      {"F1", 1079},      {"F2", 1080},
        };
        for (const auto &r : rows)
            QTest::newRow(r.keys) << QString::fromLatin1(r.keys) << r.id;
    }

    void keyBindings()
    {
        QFETCH(QString, keys);
        QFETCH(int, id);
        int bound = 0;
        // Counts the entries whose key string isn't empty by looking at its first character. The
        // total must equal the number of rows in keyBindings_data(), so a new shortcut in the
        // table fails here until it has a row and the number is raised.
        for (const CommandEntry &entry : CommandTable::menuEntries())
            bound += *entry.keys ? 1 : 0;
        QCOMPARE(bound, 28);

        ComposerWindow w;
        // F1 is among the keys, and the empty opener keeps that row from starting the help.
        w.form->dispatcher().setHelpOpener([](const QString &) {});
        QSignalSpy commands(w.form.get(), &MainForm::commandExecuted);
        // Anywhere in the window outside the editor and the text boxes.
        QPushButton *send = w.button("SendButton");
        w.showAndFocus(send);
        const QKeySequence sequence(keys);
        QTest::keySequence(send, sequence);
        // Exactly one signal is required: a key bound twice would be ambiguous or run the command
        // again. This check also makes at(0) valid in the next line.
        QCOMPARE(commands.count(), 1);
        QCOMPARE(commands.at(0).at(0).toInt(), id);
    }

    // The steps share one window and build on each other. The home page is first taken from the
    // default, then from the stored option, and the failing open comes last because until then no
    // message may have been shown.
    void helpHomePageExitAndPreview()
    {
        ComposerWindow w;
        QStringList topics;
        int previews = 0;
        w.form->dispatcher().setHelpOpener([&](const QString &topic) { topics << topic; });
        w.form->dispatcher().setPreview([&] { ++previews; });
        w.dispatch(1079);
        QCOMPARE(topics, QStringList{"Welcome.htm"});
        w.dispatch(1057);
        QCOMPARE(previews, 1);

        w.dispatch(1085);
        QCOMPARE(w.f.prompts.opened(), QStringList{"https://www.brisvane.example/"});
        w.f.settings.SaveSetting(QStringLiteral("Options"), QStringLiteral("HomePage"),
                                 QStringLiteral("https://example.org/brisvane"));
        w.dispatch(1085);
        QCOMPARE(w.f.prompts.opened().last(), QStringLiteral("https://example.org/brisvane"));
        QVERIFY(w.f.prompts.messages().isEmpty());
        // A desktop that cannot open it says so, naming the address.
        w.f.prompts.setOpenResult(false);
        w.dispatch(1085);
        QCOMPARE(w.f.prompts.messages().size(), 1);
        QVERIFY(w.f.prompts.messages().at(0).contains("https://example.org/brisvane"));

        // The window has to be visible first, or the hidden state checked after the exit command
        // would prove nothing.
        w.form->show();
        QSignalSpy closed(w.form.get(), &MainForm::closed);
        w.dispatch(1026);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w.form->isVisible());
    }

    // No preview hook is set here, unlike in the test above, so 1057 runs the built-in preview.
    // That one writes the message to a file and asks for it to be opened; the recorded target is
    // used as a local path to read the file back.
    void previewBuildsTheMessage()
    {
        ComposerWindow w;
        w.form->SubjectTextBox()->setText(QStringLiteral("Spring news"));
        w.dispatch(1057);
        const QStringList opened = w.f.prompts.opened();
        QCOMPARE(opened.size(), 1);
        QFile preview(opened.at(0));
        QVERIFY(preview.open(QIODevice::ReadOnly));
        const QByteArray message = preview.readAll();
        QVERIFY(message.contains("Subject:"));
        QVERIFY(message.contains("To:"));
    }
};

// QTEST_MAIN supplies main() with the application object that widgets need. Because the Q_OBJECT
// class is defined in a .cpp file, the moc output must be included after it.
QTEST_MAIN(DispatcherTest)
#include "tst_dispatcher.moc"
