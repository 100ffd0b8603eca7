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

    // The save question's Yes before the document is replaced or the window closes:
    // saves to the document's own file, or to one the user chooses. False when the
    // command is to end there (dialog cancelled, lock kept, the save failed).
    static bool saveBeforeReplacing(EditorDocument &document);

    static constexpr char SaveQuestion[] = "Do you want to save the changes?";
    static constexpr char PrintQuestion[] =
        "Please consider your environmental responsibility before printing.\r\n"
        "Do you still want to print this document?";

private:
    // The save dialog and the lock question: the path to write, empty when abandoned.
    static QString chooseSaveFile();
    // A failed write is reported; the document keeps its path and its changes.
    static bool saveTo(EditorDocument &document, const QString &path);
    // The save question; false when the command is to end.
    bool settleChanges();

    EditorDocument &m_document;
    EditorCommands &m_commands;
};
