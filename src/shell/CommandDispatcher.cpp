/*
 * Turns a command id from a menu or the toolbar into its action. dispatch() is the entry: it drops
 * ids out of range, translates a toolbar id into the command it runs, puts a merge token into the
 * subject when that has the focus, and otherwise calls run(). run() tries the editor table, the
 * merge ids and the window table, then a switch. For commands that worksOnMessage() accepts,
 * dispatch() finally returns the focus to the editor.
 */
#include "shell/CommandDispatcher.h"

#include "components/htmledit/EditCommands.h"
#include "components/htmledit/EditorDocument.h"
#include "platform/DesktopOpener.h"
#include "platform/HelpWindow.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/UserPrompts.h"
#include "shell/CommandTable.h"
#include "shell/ComposerControls.h"
#include "shell/DocumentCommands.h"
#include "shell/EditorCommands.h"
#include "shell/MainForm.h"
#include "shell/MessagePreview.h"
#include "shell/ProgramState.h"
#include "shell/SendChecks.h"
#include "sending/MergeTokens.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Ties a command id to the two values that run() passes to ExecCommand() unchanged.
struct EditorRow
{
    int id;
    int command;
    int option;
};

// 1055 is the one row that prompts the user. The ids missing between 1034 and 1045 are not editor
// commands: 1035 and 1036 open windows, and 1037 to 1044 have cases in run().
constexpr EditorRow EditorRows[] = {
    {1027, DECMD_UNDO, OLECMDEXECOPT_DODEFAULT},
    {1028, DECMD_REDO, OLECMDEXECOPT_DODEFAULT},
    {1029, DECMD_CUT, OLECMDEXECOPT_DODEFAULT},
    {1030, DECMD_COPY, OLECMDEXECOPT_DODEFAULT},
    {1031, DECMD_PASTE, OLECMDEXECOPT_DODEFAULT},
    {1032, DECMD_DELETE, OLECMDEXECOPT_DODEFAULT},
    {1033, DECMD_SELECTALL, OLECMDEXECOPT_DODEFAULT},
    {1034, DECMD_FINDTEXT, OLECMDEXECOPT_DODEFAULT},
    {1045, DECMD_UNLINK, OLECMDEXECOPT_DODEFAULT},
    {1046, DECMD_REMOVEFORMAT, OLECMDEXECOPT_DODEFAULT},
    {1047, DECMD_BOLD, OLECMDEXECOPT_DODEFAULT},
    {1048, DECMD_ITALIC, OLECMDEXECOPT_DODEFAULT},
    {1049, DECMD_UNDERLINE, OLECMDEXECOPT_DODEFAULT},
    {1050, DECMD_JUSTIFYLEFT, OLECMDEXECOPT_DODEFAULT},
    {1051, DECMD_JUSTIFYCENTER, OLECMDEXECOPT_DODEFAULT},
    {1052, DECMD_JUSTIFYRIGHT, OLECMDEXECOPT_DODEFAULT},
    {1053, DECMD_INDENT, OLECMDEXECOPT_DODEFAULT},
    {1054, DECMD_OUTDENT, OLECMDEXECOPT_DODEFAULT},
    {1055, DECMD_UNORDERLIST, OLECMDEXECOPT_PROMPTUSER},
    {1056, DECMD_ORDERLIST, OLECMDEXECOPT_DODEFAULT},
};

// The Merge menu's ids in the column order of the recipient record, the order of
// the tokens: "&Address 1" came late and has 1124, the additional fields 1125 to 1127.
constexpr int MergeIds[] = {1087, 1088, 1089, 1090, 1091, 1092, 1093, 1124, 1094,
                            1095, 1096, 1097, 1098, 1099, 1100, 1125, 1126, 1127};

// The form is named by text, which goes to the window opener as it stands.
struct WindowRow
{
    int id;
    const char *form;
};

// Commands that only open a window and read nothing back.
constexpr WindowRow WindowRows[] = {
    {1025, "PropertiesForm"},  {1035, "DateTimeForm"},    {1036, "TemplateForm"},
    {1072, "ThreadForm"},      {1073, "DomainToolsForm"}, {1074, "ExtraForm1"},
    {1075, "ExtraForm2"},      {1076, "ExtraForm3"},      {1077, "ExtraForm4"},
    {1078, "ExtraForm5"},      {1080, "TutorialForm"},    {1084, "UpdateMainForm"},
    {1086, "AboutForm"},
};

} // namespace

// Help goes to ShowHelpTopic from the start. m_preview is not set here, and while it is empty
// run() builds a MessagePreview itself.
CommandDispatcher::CommandDispatcher(MainForm &form, EditorCommands &commands,
                                     DocumentCommands &documents, ComposerControls &controls,
                                     WindowOpener openWindow)
    : m_form(form),
      m_commands(commands),
      m_documents(documents),
      m_controls(controls),
      m_openWindow(std::move(openWindow)),
      m_openHelp(ShowHelpTopic)
{
}

QString CommandDispatcher::mergeToken(int id)
{
    // The id's position in MergeIds picks the token at the same position: 1087 gives the first,
    // 1124 at index 7 the eighth, 1094 the ninth. The loop ends with the shorter of the two lists.
    // Callers take an empty result to mean that the id is no merge command, so a token must not be
    // empty.
    const auto &tokens = MergeTokens::tokens();
    for (qsizetype i = 0; i < qsizetype(std::size(MergeIds)) && i < tokens.size(); ++i)
        if (MergeIds[i] == id)
            return tokens.at(i).first;
    return QString();
}

bool CommandDispatcher::editorCommand(int id, int *command, int *option)
{
    // The outputs are written only on a match; after a false result they still hold what the
    // caller put in.
    for (const EditorRow &row : EditorRows) {
        if (row.id == id) {
            *command = row.command;
            *option = row.option;
            return true;
        }
    }
    return false;
}

bool CommandDispatcher::worksOnMessage(int id)
{
    // Expects a command id, not a toolbar id; dispatch() has translated it by then. Listed are
    // find, the date and template windows and the dialogs from font to hyperlink; merge ids are
    // recognised by their token. The attachment commands 1037 and 1038 are left out, so they do
    // not move the focus to the message.
    switch (id) {
    case 1034: case 1035: case 1036:
    case 1039: case 1040: case 1041: case 1042: case 1043: case 1044:
        return true;
    default:
        return !mergeToken(id).isEmpty();
    }
}

// The range check works by wrap-around: 1019 - 1020 becomes a huge unsigned number and 1128 gives
// 108, so both are refused, while 1127 gives 107 and passes.
void CommandDispatcher::dispatch(int id)
{
    // One unsigned comparison keeps every id outside 1020 to 1127 out; the
    // subtraction is unsigned too, so an id near the lowest int cannot overflow.
    if (static_cast<unsigned>(id) - 1020u > 107u)
        return;
    // From here on id is the command to run. The loop has to stop at the first match, because the
    // changed id could otherwise match a later entry and be translated twice.
    for (const ToolbarEntry &button : CommandTable::toolbarEntries()) {
        if (button.id == id) {
            id = button.runs;
            break;
        }
    }
    // A merge token goes where the caret is: the subject takes merge fields too.
    QLineEdit *subject = m_form.SubjectTextBox();
    // insert() replaces selected text in the subject. The early return keeps the focus there; with
    // the focus anywhere else the token goes through run() into the message.
    if (const QString token = mergeToken(id); !token.isEmpty() && subject->hasFocus()) {
        subject->insert(token);
        return;
    }
    run(id);
    // A dialog hands the focus back to whatever opened it, a button most often,
    // where the next Space or Enter would run the command again over the user's
    // text. The keyboard goes back to the message, at its caret.
    if (worksOnMessage(id))
        m_controls.returnToEditor();
}

void CommandDispatcher::openWhenGroupsExist(const QString &formName, const char *refusal)
{
    // Without a single group the window does not open. The user gets the refusal text, and the
    // focus then moves to the button for groups.
    if (m_form.ToComboBox()->count() == 0) {
        Platform::prompts().messageBox(QString::fromLatin1(refusal), MessageIcon::Exclamation);
        m_form.button(QStringLiteral("GroupButton"))->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_openWindow(formName);
}

void CommandDispatcher::run(int id)
{
    int command = 0;
    int option = 0;
    // The tables and the switch have no id in common, so the order of these look-ups decides
    // nothing. An id added to a table as well as the switch would never reach its case.
    if (editorCommand(id, &command, &option)) {
        // Find starts with the editor focused, even when the command came from a button or another
        // field.
        if (id == 1034)
            m_form.Editor()->setFocus(Qt::OtherFocusReason);
        m_commands.ExecCommand(command, option);
        return;
    }
    // Reached when the subject does not have the focus. The token is pasted as HTML at the
    // message's caret.
    if (const QString token = mergeToken(id); !token.isEmpty()) {
        m_form.editorDocument().pasteHTML(token);
        return;
    }
    for (const WindowRow &row : WindowRows) {
        if (row.id == id) {
            m_openWindow(QString::fromLatin1(row.form));
            return;
        }
    }

    // An id within the range but without a row or case, such as 1082, ends in the default and does
    // nothing.
    switch (id) {
    case 1020: m_documents.newDocument(); break;
    case 1021: m_documents.openDocument(); break;
    case 1022: m_documents.save(); break;
    case 1023: m_documents.saveAs(); break;
    case 1024: m_documents.print(); break;
    case 1026: m_form.close(); break;
    case 1037: m_controls.addAttachments(); break;
    case 1038: m_controls.deleteAttachment(); break;
    case 1039: m_controls.font(); break;
    case 1040: m_controls.body(); break;
    case 1041: m_controls.line(); break;
    case 1042: m_controls.table(); break;
    case 1043: m_controls.picture(); break;
    case 1044: m_controls.hyperlink(); break;
    // A preview function, when set, runs in place of the real preview.
    case 1057:
        if (m_preview)
            m_preview();
        else
            MessagePreview(m_form.composer()).run();
        break;
    case 1058: m_controls.send(); break;
    case 1059: m_controls.emailManager(); break;
    case 1060: m_controls.groupManager(); break;
    case 1061: m_controls.historyManager(); break;
    case 1062: m_controls.signatureManager(); break;
    case 1063:
        openWhenGroupsExist(QStringLiteral("RecipientImportForm"), NoImportGroupMessage);
        break;
    case 1064:
        openWhenGroupsExist(QStringLiteral("RecipientExportForm"), NoExportGroupMessage);
        break;
    case 1079: m_openHelp(QStringLiteral("Welcome.htm")); break;
    case 1081:
        // Raised just around the opener call, so the tip window can tell that the menu opened it.
        // This works only for what reads the flag before the opener returns.
        TipsFromMenu = true;
        m_openWindow(QStringLiteral("TipForm"));
        TipsFromMenu = false;
        break;
    case 1083:
        // Checked before the window opens: with an incomplete account the user gets a message, and
        // the focus goes to the button for the e-mail account.
        if (!SendChecks::accountComplete()) {
            Platform::prompts().messageBox(QString::fromLatin1(SendChecks::AccountMessage),
                                           MessageIcon::Exclamation);
            m_form.button(QStringLiteral("EmailButton"))->setFocus(Qt::OtherFocusReason);
            break;
        }
        m_openWindow(QStringLiteral("SupportForm"));
        break;
    case 1085:
        // The address is read from the settings at each call, with DefaultHomePage passed as the
        // fallback.
        OpenWithDefaultProgram(Platform::settings().GetSetting(
            QString::fromLatin1(HomePageSection), QString::fromLatin1(HomePageKey),
            QString::fromLatin1(DefaultHomePage)));
        break;
    default:
        break;
    }
}
