#pragma once

#include <QString>

#include <functional>

class ComposerControls;
class DocumentCommands;
class EditorCommands;
class MainForm;

// Every menu, toolbar and key command of the main window arrives here by its id.
// Editing commands go to the editor, file commands to the document, the buttons'
// commands to their handlers, and the rest open their windows modally. Keeps no
// state between commands.
class CommandDispatcher
{
public:
    using WindowOpener = std::function<int(const QString &formName)>;
    using HelpOpener = std::function<void(const QString &topic)>;

    CommandDispatcher(MainForm &form, EditorCommands &commands, DocumentCommands &documents,
                      ComposerControls &controls, WindowOpener openWindow);

    void dispatch(int id);

    // The help viewer; the program's own unless a test records the topics.
    void setHelpOpener(HelpOpener opener) { m_openHelp = std::move(opener); }
    // The preview; the program builds and opens the message unless a test says otherwise.
    void setPreview(std::function<void()> preview) { m_preview = std::move(preview); }

    // The merge token a Merge menu id inserts; empty for any other id.
    static QString mergeToken(int id);
    // The editing command and option of an Edit or Message menu id; false for others.
    static bool editorCommand(int id, int *command, int *option);
    // A command that works on the message at its caret (Find, the Insert and Message
    // dialogs, the merge tokens): when it is done the user goes on typing there.
    static bool worksOnMessage(int id);

    static constexpr char NoImportGroupMessage[] = "There is no group to import the data to.";
    static constexpr char NoExportGroupMessage[] = "There is no group to export the data from.";
    static constexpr char HomePageSection[] = "Options";
    static constexpr char HomePageKey[] = "HomePage";
    static constexpr char DefaultHomePage[] = "https://www.brisvane.example/";

private:
    void run(int id);
    void openWhenGroupsExist(const QString &formName, const char *refusal);

    MainForm &m_form;
    EditorCommands &m_commands;
    DocumentCommands &m_documents;
    ComposerControls &m_controls;
    WindowOpener m_openWindow;
    HelpOpener m_openHelp;
    std::function<void()> m_preview;
};
