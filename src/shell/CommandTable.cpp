/*
 * Holds the fixed tables from which the main window's menus and toolbar can be built, and looks up
 * a command by id. A menu row carries its id, name, menu path, caption, hint and shortcut; a
 * toolbar row carries its own id and, in fourth place, the id of the menu command it stands for,
 * which is the link between the tables. The accessors give out views of these arrays, and find()
 * searches the menu rows. The tables are compile-time constants, so they need no setting up, and
 * the pointers and spans handed out stay valid for as long as the program runs.
 */
#include "shell/CommandTable.h"

namespace {

// The top-level menus in order, closed by a null pointer, as no count is passed along with them; a
// title placed after the null would not be reached. The ampersand marks the letter used with Alt,
// and no two of the titles share one, so a new title needs a letter still free.
constexpr const char *MenuTitles[] = {"&File", "&Edit", "&Insert", "&Merge", "Messa&ge",
                                      "&Setup", "&Tools", "E&xtras", "&Help", nullptr};

// The first part of a menu path is spelt exactly as in MenuTitles, ampersand included, and a slash
// leads on to a submenu: "Messa&ge/&Align" is Align inside Message. Rows stand in menu order, not
// in order of id: 1124 comes between 1093 and 1094, so the table cannot be searched by halving. An
// id may appear once, since find() stops at the first match. The same ids select the pictures in
// CommandIcons::icon(), so renumbering a row means changing the case there too. No key combination
// is written twice.
constexpr CommandEntry MenuEntries[] = {
    {1020, "FileNew", "&File", "&New", "Creates a new document", "Ctrl+N", false},
    {1021, "FileOpen", "&File", "&Open", "Opens an existing document", "Ctrl+O", false},
    {1022, "FileSave", "&File", "&Save", "Saves the active document", "Ctrl+S", false},
    {1023, "FileSaveAs", "&File", "Save &As", "Saves the active document with a new name", "",
     false},
    {1024, "FilePrint", "&File", "&Print", "Prints the active document", "Ctrl+P", true},
    {1025, "FileProperties", "&File", "P&roperties", "Displays properties of the active document",
     "", true},
    {1026, "FileExit", "&File", "E&xit", "Quits the application", "", true},

    {1027, "EditUndo", "&Edit", "&Undo", "Undo the last action", "Ctrl+Z", false},
    {1028, "EditRedo", "&Edit", "&Redo", "Redo the previously undone action", "Ctrl+Y", false},
    {1029, "EditCut", "&Edit", "Cu&t", "Cuts the selection and puts it on the Clipboard",
     "Ctrl+X", true},
    {1030, "EditCopy", "&Edit", "&Copy", "Copies the selection and puts it on the Clipboard",
     "Ctrl+C", false},
    {1031, "EditPaste", "&Edit", "&Paste", "Inserts Clipboard contents", "Ctrl+V", false},
    {1032, "EditDelete", "&Edit", "&Delete", "Erases the selection", "Delete", false},
    {1033, "EditSelectAll", "&Edit", "Select &All", "Selects the entire document", "Ctrl+A",
     true},
    {1034, "EditFind", "&Edit", "&Find", "Finds the specified text", "Ctrl+F", true},

    {1035, "InsertDateTime", "&Insert", "&Insert Date and Time", "Inserts today's date and time",
     "", false},
    {1036, "InsertEmailTemplate", "&Insert", "Insert &Email Template",
     "Inserts a predesigned message", "", false},
    {1037, "InsertFileAttachment", "&Insert", "&File Attachment",
     "Inserts File(s) to include as an attachment to the message", "", true},
    {1038, "InsertDeleteAttachment", "&Insert", "&Delete Attachment",
     "Removes File from the message", "", false},

    {1087, "MergeEmail", "&Merge", "&Email", "Inserts Email Macro", "", false},
    {1088, "MergeTitle", "&Merge", "&Title", "Inserts Title Macro", "", false},
    {1089, "MergeFirstName", "&Merge", "&First Name", "Inserts First Name Macro", "", false},
    {1090, "MergeLastName", "&Merge", "&Last Name", "Inserts Last Name Macro", "", false},
    {1091, "MergeCountry", "&Merge", "&Country", "Inserts Country Macro", "", false},
    {1092, "MergeState", "&Merge", "&State", "Inserts State Macro", "", false},
    {1093, "MergeCity", "&Merge", "C&ity", "Inserts City Macro", "", false},
    {1124, "MergeAddress1", "&Merge", "&Address 1", "Inserts Address 1 Macro", "", false},
    {1094, "MergeAddress2", "&Merge", "A&ddress 2", "Inserts Address 2 Macro", "", false},
    {1095, "MergeZIPCode", "&Merge", "&ZIP Code", "Inserts ZIP Code Macro", "", false},
    {1096, "MergePhone", "&Merge", "&Phone", "Inserts Phone Macro", "", false},
    {1097, "MergeFax", "&Merge", "Fa&x", "Inserts Fax Macro", "", false},
    {1098, "MergeCompany", "&Merge", "C&ompany", "Inserts Company Macro", "", false},
    {1099, "MergeJobTitle", "&Merge", "&Job Title", "Inserts Job Title Macro", "", false},
    {1100, "MergeWebSite", "&Merge", "&Web Site", "Inserts Web Site Macro", "", false},
    {1125, "MergeAdditional1", "&Merge", "Additional Field &1",
     "Inserts Additional Field 1 Macro", "", false},
    {1126, "MergeAdditional2", "&Merge", "Additional Field &2",
     "Inserts Additional Field 2 Macro", "", false},
    {1127, "MergeAdditional3", "&Merge", "Additional Field &3",
     "Inserts Additional Field 3 Macro", "", false},

    {1039, "MessageFont", "Messa&ge", "&Font", "Selects font for current selection", "Ctrl+F1",
     false},
    {1040, "MessageBody", "Messa&ge", "&Body", "Formats the message body", "Ctrl+F2", false},
    {1041, "MessageLine", "Messa&ge/&Insert", "&Line",
     "Inserts a horizontal line into the message", "Ctrl+F3", false},
    {1042, "MessageTable", "Messa&ge/&Insert", "&Table", "Inserts a table into the message",
     "Ctrl+F4", false},
    {1043, "MessagePicture", "Messa&ge/&Insert", "&Picture",
     "Inserts a picture into the message", "Ctrl+F5", false},
    {1044, "MessageHyperlink", "Messa&ge/&Insert", "&Hyperlink",
     "Modifies the selected item to associate it as a hyperlink", "Ctrl+F6", false},
    {1045, "MessageRemoveHyperlink", "Messa&ge/&Insert", "&Remove Hyperlink",
     "Removes the hyperlink from the selected item", "Ctrl+F7", false},
    {1046, "MessageRemoveFormatting", "Messa&ge/&Insert", "Remove &Formatting",
     "Removes the text formatting", "Ctrl+F8", false},
    {1047, "MessageBold", "Messa&ge/Styl&e", "&Bold", "Makes the selection bold (toggle)", "",
     false},
    {1048, "MessageItalic", "Messa&ge/Styl&e", "&Italic", "Makes the selection italic (toggle)",
     "", false},
    {1049, "MessageUnderline", "Messa&ge/Styl&e", "&Underline",
     "Formats the selection with a continuous underline (toggle)", "", false},
    {1050, "MessageLeft", "Messa&ge/&Align", "&Left", "Left-justifies paragraph", "", false},
    {1051, "MessageCenter", "Messa&ge/&Align", "&Center", "Center-justifies paragraph", "",
     false},
    {1052, "MessageRight", "Messa&ge/&Align", "&Right", "Right-justifies paragraph", "", false},
    {1053, "MessageIncrease", "Messa&ge/In&dentation", "&Increase",
     "Increases the indent of the selected paragraph", "", false},
    {1054, "MessageDecrease", "Messa&ge/In&dentation", "&Decrease",
     "Decreases the indent of the selected paragraph", "", false},
    {1055, "MessageBullets", "Messa&ge/Bullets and &Numbers", "&Bullets",
     "Adds bullets to existing document", "", false},
    {1056, "MessageNumbers", "Messa&ge/Bullets and &Numbers", "&Numbers",
     "Adds numbers to existing document", "", false},
    {1057, "MessagePreview", "Messa&ge", "&Preview",
     "Previews the message in the default email client", "", true},
    {1058, "MessageSend", "Messa&ge", "&Send", "Sends the document through electronic mail", "",
     false},

    {1059, "SetupEmailManager", "&Setup", "&Email Manager", "Displays Email Manager", "F5",
     false},
    {1060, "SetupGroupManager", "&Setup", "&Group Manager", "Displays Group Manager", "F6", true},
    {1061, "SetupHistoryManager", "&Setup", "&History Manager", "Displays History Manager", "F7",
     true},
    {1062, "SetupSignatureManager", "&Setup", "&Signature Manager",
     "Displays Signature Manager", "F8", true},

    {1063, "ToolsImportRecipients", "&Tools", "&Import Recipients",
     "Imports Recipient Information", "F3", false},
    {1064, "ToolsExportRecipients", "&Tools", "&Export Recipients",
     "Exports Recipient Information", "F4", false},
    {1072, "ToolsThreadOptions", "&Tools", "&Thread Options",
     "Allows you to configure thread options", "", true},

    {1073, "ExtrasDomainTools", "E&xtras", "&Domain Tools", "Displays Domain Tools", "", false},
    {1074, "ExtrasPrintMail", "E&xtras", "&Print Mail Message",
     "Sends an email message to a system printer", "", true},
    {1075, "ExtrasImportMail", "E&xtras", "&Import Mail Message", "Imports an email message", "",
     true},
    {1076, "ExtrasExportMail", "E&xtras", "&Export Mail Message", "Exports an email message", "",
     true},
    {1077, "ExtrasExtractMail", "E&xtras", "Extract &Mail Message",
     "Extracts the contents of an email message", "", true},
    {1078, "ExtrasSMTPServer", "E&xtras", "&SMTP Server Information",
     "Retrieves the SMTP server information", "", true},

    {1079, "HelpHelp", "&Help", "Postrider &Help", "Lists Help Topics", "F1", false},
    {1080, "HelpTutorial", "&Help", "Postrider &Tutorial", "Shows Postrider Tutorial", "F2",
     false},
    {1081, "HelpTip", "&Help", "Tip of the &Day", "Displays the Tip of the Day", "", false},
    {1083, "HelpSupport", "&Help", "Technical &Support",
     "Provides support for problems you might be having", "", true},
    {1084, "HelpUpdates", "&Help", "&Check for Updates", "Checks the Internet for Updates", "",
     false},
    {1085, "HelpHomePage", "&Help", "&Visit Brisvane Home Page",
     "Displays the Brisvane Home Page", "", false},
    {1086, "HelpAbout", "&Help", "&About Brisvane Postrider",
     "Displays program information, version number and copyright", "", true},
};

// Button ids run from 1102 to 1123 and do not occur among the menu ids, so the two kinds cannot be
// confused. The command id has to be read from the row and cannot be worked out from the button's:
// 1102 stands for 1020, but 1105 stands for 1024, and Decrease Indentation comes before Increase
// here, the other way round from the menu. Each command named here has a row in MenuEntries, and a
// new button should keep to that.
constexpr ToolbarEntry ToolbarEntries[] = {
    {1102, "ID_NEW", "New", 1020, false},
    {1103, "ID_OPEN", "Open", 1021, false},
    {1104, "ID_SAVE", "Save", 1022, false},
    {1105, "ID_PRINT", "Print", 1024, false},
    {1106, "ID_PROPERTIES", "Properties", 1025, true},
    {1107, "ID_UNDO", "Undo", 1027, true},
    {1108, "ID_REDO", "Redo", 1028, false},
    {1109, "ID_CUT", "Cut", 1029, true},
    {1110, "ID_COPY", "Copy", 1030, false},
    {1111, "ID_PASTE", "Paste", 1031, false},
    {1112, "ID_DELETE", "Delete", 1032, false},
    {1113, "ID_FIND", "Find", 1034, true},
    {1114, "ID_BOLD", "Bold", 1047, true},
    {1115, "ID_ITALIC", "Italic", 1048, false},
    {1116, "ID_UNDERLINE", "Underline", 1049, false},
    {1117, "ID_ALIGNLEFT", "Align Left", 1050, true},
    {1118, "ID_ALIGNCENTER", "Align Center", 1051, false},
    {1119, "ID_ALIGNRIGHT", "Align Right", 1052, false},
    {1120, "ID_DECREASEINDENTATION", "Decrease Indentation", 1054, true},
    {1121, "ID_INCREASEINDENTATION", "Increase Indentation", 1053, false},
    {1122, "ID_FORMATTINGBULLETS", "Formatting Bullets", 1055, true},
    {1123, "ID_FORMATTINGNUMBERS", "Formatting Numbers", 1056, false},
};

} // namespace

// The rows as a read-only view; nothing is copied.
std::span<const CommandEntry> CommandTable::menuEntries()
{
    // The span takes its length from the array, so a row added to the table is included without a
    // count to update.
    return MenuEntries;
}

// To get from a button to its menu text or shortcut, pass the row's command id to find(), not the
// button's own id.
std::span<const ToolbarEntry> CommandTable::toolbarEntries()
{
    return ToolbarEntries;
}

// Unlike the two spans this is a bare pointer, so a caller has to walk it until it meets the null
// entry.
const char *const *CommandTable::menuTitles()
{
    return MenuTitles;
}

// Returns the menu row with this id, or null when there is none, so the result must be checked
// before use. The row belongs to the table and must not be freed.
const CommandEntry *CommandTable::find(int id)
{
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would dangle as soon as the function ended. A plain scan is enough for a table of this size.
    for (const CommandEntry &e : MenuEntries)
        if (e.id == id)
            return &e;
    // Reached for ids that are in no menu row, which includes the toolbar's own: find(1020) gives
    // FileNew, find(1102) gives null.
    return nullptr;
}
