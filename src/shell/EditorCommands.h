#pragma once

class QPrinter;

// What the main window's commands ask of its editor beyond the document itself:
// the editing commands by their published ids and printing. `HtmlEditorSlot` gives
// the program's editor; tests give a recording one.
class EditorCommands
{
public:
    virtual ~EditorCommands() = default;

    // One editing command (`DECMD_*`) with its execution option; false when the
    // editor refuses it or the user cancels its dialog.
    virtual bool ExecCommand(int command, int option) = 0;
    // Prints the document on a printer the caller has set up, without a dialog.
    virtual bool PrintDocument(QPrinter *printer) = 0;
};
