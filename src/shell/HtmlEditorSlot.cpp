#include "shell/HtmlEditorSlot.h"

#include "components/htmledit/HtmlEditor.h"
#include "shell/EditorCommands.h"
#include "shell/EditorContextMenu.h"

#include <QObject>

namespace {

// Lives as long as the editor it serves: it is the editor's child.
class HtmlEditorCommands : public QObject, public EditorCommands
{
public:
    explicit HtmlEditorCommands(HtmlEditor *editor) : QObject(editor), m_editor(editor) {}

    bool ExecCommand(int command, int option) override
    {
        return m_editor->ExecCommand(command, option);
    }
    bool PrintDocument(QPrinter *printer) override { return m_editor->PrintDocument(printer); }

private:
    HtmlEditor *m_editor;
};

} // namespace

MainForm::EditorParts HtmlEditorSlot::make(QWidget *parent)
{
    auto *editor = new HtmlEditor(parent);
    // The design-view aids stay off in the message editor: it shows the message as
    // the recipient will see it.
    editor->setShowBorders(false);
    editor->setShowDetails(false);
    auto *commands = new HtmlEditorCommands(editor);
    // The menu is set anew on every right-click; nothing of it is kept.
    QObject::connect(editor, &HtmlEditor::ShowContextMenu, editor, [editor] {
        editor->SetContextMenu(EditorContextMenu::texts(), EditorContextMenu::states());
    });
    QObject::connect(editor, &HtmlEditor::ContextMenuAction, editor, [editor](int index) {
        if (const int command = EditorContextMenu::command(index))
            editor->ExecCommand(command, OLECMDEXECOPT_DODEFAULT);
    });
    return {editor, editor, commands};
}
