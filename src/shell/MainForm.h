#pragma once

#include "shell/MainFormLayout.h"

#include <QWidget>

#include <functional>
#include <memory>

class CommandDispatcher;
class Composer;
class ComposerControls;
class DocumentCommands;
class EditorCommands;
class EditorDocument;
class GroupDatabase;
class MainFormToGroupList;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QToolBar;
class StatusPanes;

// The program's main window: the message's controls, the command bars and the
// status bar. Its controls are the message; other windows reach them through
// `composer()` (and `mainComposer()`), or by the accessors below.
class MainForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr char Caption[] = "Brisvane Postrider Lindel Edition";

    // The editor in the editor's slot: the widget shown, the document it holds and
    // its editing commands (none: the commands do nothing).
    struct EditorParts
    {
        QWidget *widget = nullptr;
        EditorDocument *document = nullptr;
        EditorCommands *commands = nullptr;
    };
    using EditorFactory = std::function<EditorParts(QWidget *parent)>;

    // Without a factory the default one fills the slot (the program sets it to its
    // HTML editor).
    explicit MainForm(const EditorFactory &editorFactory = {}, QWidget *parent = nullptr);
    static void setDefaultEditorFactory(const EditorFactory &factory);
    ~MainForm() override;

    // The load handler: controls from the settings and the recipient database.
    // Start-up asks for the To list later (ToList::Later): opening the database
    // waits for its key, which the window's first paint does not need; it then hands
    // the open connection to loadToList before anything the user does reaches the
    // window.
    enum class ToList { Now, Later };
    void load(ToList toList = ToList::Now);
    // The load's To list: the group names of `database` in its order, the first one
    // chosen; empty when the database is not open.
    void loadToList(GroupDatabase &database);
    // The last step of start-up: from now on the window keeps its minimum size.
    void hookMinimumSize();
    // Lays the controls out for the current size (the resize handler).
    void layoutControls();

    Composer &composer();
    EditorDocument &editorDocument() { return *m_document; }
    EditorCommands &editorCommands() { return *m_commands; }
    CommandDispatcher &dispatcher() { return *m_dispatcher; }
    ComposerControls &controls() { return *m_controls; }

    QComboBox *FromComboBox() const { return m_from; }
    QComboBox *ToComboBox() const { return m_to; }
    QLineEdit *SubjectTextBox() const { return m_subject; }
    QWidget *Editor() const { return m_editor; }
    QComboBox *SendingMethodComboBox() const { return m_method; }
    QComboBox *PriorityComboBox() const { return m_priority; }
    QComboBox *FormatComboBox() const { return m_format; }
    QCheckBox *RRRCheckBox() const { return m_rrr; }
    QComboBox *AttachmentComboBox() const { return m_attachments; }
    QGroupBox *Frame() const { return m_frame; }
    QPushButton *button(const QString &name) const;
    StatusPanes *statusBar() const { return m_status; }
    QMenuBar *menuBar() const { return m_menuBar; }
    QToolBar *toolBar() const { return m_toolBar; }

    // CAPS and NUM follow the keyboard where the window system tells its state.
    void updateLockPanes();

signals:
    // A menu entry, toolbar button or key binding was chosen: its command id.
    void commandExecuted(int id);
    // The close went through: clean-up done, every window is to go.
    void closed();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildCommandBars();
    void buildControls();
    void connectControls();
    QPushButton *addButton(QWidget *parent, const QString &name, const QString &caption,
                           const QRect &twips);

    QMenuBar *m_menuBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    StatusPanes *m_status = nullptr;
    QComboBox *m_from = nullptr;
    QComboBox *m_to = nullptr;
    QLineEdit *m_subject = nullptr;
    QWidget *m_editor = nullptr;
    EditorDocument *m_document = nullptr;
    QGroupBox *m_frame = nullptr;
    QComboBox *m_method = nullptr;
    QComboBox *m_priority = nullptr;
    QComboBox *m_format = nullptr;
    QCheckBox *m_rrr = nullptr;
    QComboBox *m_attachments = nullptr;
    MainFormLayout::Geometry m_geometry;
    std::unique_ptr<Composer> m_composer;
    EditorCommands *m_commands = nullptr;
    std::unique_ptr<EditorCommands> m_noCommands;
    std::unique_ptr<DocumentCommands> m_documents;
    std::unique_ptr<ComposerControls> m_controls;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    std::unique_ptr<MainFormToGroupList> m_toGroups;
};
