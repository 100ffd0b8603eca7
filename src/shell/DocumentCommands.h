#pragma once

#include <QString>

class EditorCommands;
class EditorDocument;

// The File menu's document commands on the message editor: New, Open, Save,
// Save As and Print, with their questions and file dialogs. They touch the editor's
// document only: the sender, group, subject, format and attachments stay.
class DocumentCommands
{
public:
    DocumentCommands(EditorDocument &document, EditorCommands &commands);

    void newDocument();
    void openDocument();
    void save();
    void saveAs();
    void print();

    // The save question before the document is replaced or the window closes, when it
    // has unsaved changes; Yes saves as Save does. False when the command is to end
    // there (Cancel, dialog cancelled, lock kept, the save failed).
    static bool settleChanges(EditorDocument &document);

    static constexpr char SaveQuestion[] = "Do you want to save the changes?";
    static constexpr char PrintQuestion[] =
        "Please consider your environmental responsibility before printing.\r\n"
        "Do you still want to print this document?";

private:
    // The save dialog and the lock question: the path to write, empty when abandoned.
    static QString chooseSaveFile();
    // A failed write is reported; the document keeps its path and its changes.
    static bool saveTo(EditorDocument &document, const QString &path);
    // Save: to the document's own file, or to one the user chooses. False when
    // nothing was written.
    static bool saveToItsFile(EditorDocument &document);

    EditorDocument &m_document;
    EditorCommands &m_commands;
};
