#pragma once

// The editing command ids and execution options that the main window's
// dispatcher and context menu pass to `HtmlEditor::ExecCommand`. The numbers are
// the ones the editing control has always published, so command tables written
// against it keep working unchanged.
enum EditCommand : int {
    DECMD_BOLD = 5000,
    DECMD_COPY = 5002,
    DECMD_CUT = 5003,
    DECMD_DELETE = 5004,
    DECMD_FINDTEXT = 5008,
    DECMD_FONT = 5009,
    DECMD_HYPERLINK = 5016,
    DECMD_IMAGE = 5017,
    DECMD_INDENT = 5018,
    DECMD_ITALIC = 5023,
    DECMD_JUSTIFYCENTER = 5024,
    DECMD_JUSTIFYLEFT = 5025,
    DECMD_JUSTIFYRIGHT = 5026,
    DECMD_ORDERLIST = 5030,
    DECMD_OUTDENT = 5031,
    DECMD_PASTE = 5032,
    DECMD_REDO = 5033,
    DECMD_REMOVEFORMAT = 5034,
    DECMD_SELECTALL = 5035,
    DECMD_UNDERLINE = 5048,
    DECMD_UNDO = 5049,
    DECMD_UNLINK = 5050,
    DECMD_UNORDERLIST = 5051,
};

enum ExecOption : int {
    OLECMDEXECOPT_DODEFAULT = 0,
    // The font, picture, hyperlink and find commands ask the user through the
    // editor's own small dialogs.
    OLECMDEXECOPT_PROMPTUSER = 1,
    // They take their value from the call's input instead.
    OLECMDEXECOPT_DONTPROMPTUSER = 2,
};
