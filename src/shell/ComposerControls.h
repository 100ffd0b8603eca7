#pragma once

#include <QString>

#include <functional>

class EditorCommands;
class MainForm;

// The handlers of the main window's composer controls: the editing buttons, the
// format guard, the attachment list, the setup buttons and Send. Each is written
// once; the button and its menu command both run it.
class ComposerControls
{
public:
    // Shows a window by its form name modally over the main window.
    using WindowOpener = std::function<int(const QString &formName)>;

    ComposerControls(MainForm &form, EditorCommands &commands, WindowOpener openWindow);

    void font();
    void body();
    void line();
    void table();
    void picture();
    void hyperlink();

    void formatChosen();

    void addAttachments();
    void deleteAttachment();
    bool AttachmentExists(const QString &path) const;

    void emailManager();
    void groupManager();
    void historyManager();
    void signatureManager();

    void send();

    // The keyboard focus to the editor; the editor keeps its caret and selection.
    void returnToEditor();

    static constexpr char FormatRefusal[] =
        "You cannot send an HTML message using UUencoding.\r\n"
        "First change the encoding format in the advanced window.";
    static constexpr char NoAttachmentMessage[] = "There is no file to delete.";
    static constexpr char NoAttachmentChosenMessage[] = "Please specify a file to delete.";

private:
    void focus(const QString &controlName);
    void insertWhenReady(const QString &formName, bool &ready, const QString &html);

    MainForm &m_form;
    EditorCommands &m_commands;
    WindowOpener m_openWindow;
};
