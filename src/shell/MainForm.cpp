/*
 * Builds the main window, fills it and routes its input. The constructor makes the bars and
 * controls, takes the editor from a factory, creates the helper objects and connects the signals
 * last, because each step uses what the earlier ones set. `load()` then fills the controls from
 * the settings and the group database and publishes the composer and the group list, which the
 * destructor withdraws. Menu and toolbar entries emit `commandExecuted`, which leads to the
 * dispatcher. Each resize runs `layoutControls()`, and an application-wide event filter settles
 * who gets the editing keys.
 */
#include "shell/MainForm.h"

#include "components/htmledit/EditorDocument.h"
#include "platform/DialogStyle.h"
#include "platform/KeyboardLocks.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/UserPrompts.h"
#include "platform/WindowsVersion.h"
#include "recipients/GroupDatabase.h"
#include "shell/CleanUp.h"
#include "shell/CloseQuestion.h"
#include "shell/CommandIcons.h"
#include "platform/FormRegistry.h"
#include "recipients/ToGroupList.h"
#include "shell/CommandDispatcher.h"
#include "shell/CommandTable.h"
#include "platform/Composer.h"
#include "shell/ComposerControls.h"
#include "shell/DocumentCommands.h"
#include "shell/EditingKeys.h"
#include "shell/EditorCommands.h"
#include "shell/MainFormToGroupList.h"
#include "shell/MainFormComposer.h"
#include "shell/MainFormSettings.h"
#include "shell/ProgramState.h"
#include "shell/StatusPanes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QToolBar>

namespace {

// A static inside the function exists from its first use, so the factory can be set at any point
// of start-up. It is empty until then.
MainForm::EditorFactory &defaultFactory()
{
    static MainForm::EditorFactory factory;
    return factory;
}

// A label may use the gap up to the control beside it (`nextLeft`, twips): the
// fonts here are a little wider than the ones the window was drawn with.
QLabel *addLabel(QWidget *parent, const QString &text, const QRect &twips, int nextLeft)
{
    auto *label = new QLabel(text, parent);
    QRect r = MainFormLayout::fromTwips(twips.x(), twips.y(), twips.width(), twips.height());
    // The room runs from the label's left edge to one pixel short of the next control. For "From
    // :" that is 270 to 960 twips, 690 in all, for a label drawn 630 wide.
    const int room = MainFormLayout::pixels(nextLeft) - r.x() - 1;
    // The label takes the width its text wants, but no less than drawn and no more than the room.
    // `qBound` needs its lower limit below the upper one, so `nextLeft` must leave space for at
    // least the drawn width.
    r.setWidth(qBound(r.width(), label->sizeHint().width(), room));
    r.setHeight(qMax(r.height(), label->sizeHint().height()));
    label->setGeometry(r);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QComboBox *addCombo(QWidget *parent, const QString &name, const QRect &twips)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(MainFormLayout::fromTwips(twips.x(), twips.y(), twips.width(),
                                               twips.height()));
    return box;
}

// An editor slot without editing commands: they do nothing.
class NoEditorCommands : public EditorCommands
{
public:
    bool ExecCommand(int, int) override { return false; }
    bool PrintDocument(QPrinter *) override { return false; }
};

} // namespace

void MainForm::setDefaultEditorFactory(const EditorFactory &factory)
{
    // Has to happen before a `MainForm` is built without a factory of its own; the constructor
    // reads it once.
    defaultFactory() = factory;
}

MainForm::MainForm(const EditorFactory &editorFactory, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromLatin1(Caption));
    // The layout was drawn for a small dialog font; a larger one cuts the labels off.
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(11);
    setFont(small);
    ApplyDialogStyle(this);
    buildCommandBars();
    buildControls();

    // A factory passed to the constructor wins over the default one.
    const EditorFactory &factory = editorFactory ? editorFactory : defaultFactory();
    EditorParts parts;
    if (factory)
        parts = factory(this);
    m_editor = parts.widget;
    m_document = parts.document;
    // The window cannot work without the widget and the document, so their absence ends the
    // program. Missing commands are tolerated and replaced by the do-nothing set below.
    if (!m_editor || !m_document)
        qFatal("MainForm: no editor for the editor slot");
    m_editor->setParent(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    // Only the position lasts: `layoutControls()` sets the editor's width and height anew on every
    // resize.
    m_editor->setGeometry(MainFormLayout::fromTwips(960, 1860, 8415, 3225));
    // The editor follows the subject box in the tab order, as the user writes.
    setTabOrder(m_subject, m_editor);

    // `m_commands` is never null after this block, which lets the helpers below take it by
    // reference. Commands from the factory are not owned here; the substitute is, through
    // `m_noCommands`.
    m_commands = parts.commands;
    if (!m_commands) {
        m_noCommands = std::make_unique<NoEditorCommands>();
        m_commands = m_noCommands.get();
    }

    m_composer = std::make_unique<MainFormComposer>(*this);
    m_toGroups = std::make_unique<MainFormToGroupList>(m_to);
    auto openWindow = [this](const QString &name) { return FormRegistry::showModal(name, this); };
    // The dispatcher comes last of the three, as it holds references to the other two. Each object
    // that opens windows gets its own copy of `openWindow`, which captures this form and must not
    // be used after it.
    m_documents = std::make_unique<DocumentCommands>(*m_document, *m_commands);
    m_controls = std::make_unique<ComposerControls>(*this, *m_commands, openWindow);
    m_dispatcher = std::make_unique<CommandDispatcher>(*this, *m_commands, *m_documents,
                                                       *m_controls, openWindow);
    connectControls();
    resize(MainFormLayout::DesignedClientSize);
}

MainForm::~MainForm()
{
    // Each pointer is cleared only if it is still this window's, so another window that has
    // published its own keeps it.
    if (mainComposer() == m_composer.get())
        mainComposer() = nullptr;
    if (mainToGroupList() == m_toGroups.get())
        mainToGroupList() = nullptr;
    // The application object may already be gone at this point. If `load()` never ran, removing
    // the filter does nothing.
    if (qApp)
        qApp->removeEventFilter(this);
}

Composer &MainForm::composer()
{
    return *m_composer;
}

void MainForm::buildCommandBars()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MenuBar"));
    // The bar stays a widget inside this window on every platform, because `layoutControls()`
    // places it and puts the toolbar under it.
    m_menuBar->setNativeMenuBar(false);
    // Maps a menu path to its menu. The top menus go in first, in title order; sub-menus join when
    // their first entry turns up.
    QHash<QString, QMenu *> menus;
    for (const char *const *title = CommandTable::menuTitles(); *title; ++title)
        menus.insert(QString::fromLatin1(*title),
                     m_menuBar->addMenu(QString::fromLatin1(*title)));

    // Kept so that the toolbar loop can find the menu action a button duplicates.
    QHash<int, QAction *> actions;
    QHash<QMenu *, QList<QPair<QAction *, int>>> unpainted;
    for (const CommandEntry &entry : CommandTable::menuEntries()) {
        const QString path = QString::fromLatin1(entry.menu);
        QMenu *menu = menus.value(path);
        if (!menu) {
            // "Messa&ge/&Insert" splits into the parent "Messa&ge" and the new menu "&Insert". The
            // part before the slash must be spelled exactly as in `menuTitles()`, ampersand
            // included, or no parent is found.
            const QString top = path.section(u'/', 0, 0);
            QMenu *parentMenu = menus.value(top);
            const QString sub = path.section(u'/', 1);
            // The first sub-menu of Message has a separator before it.
            if (sub == QLatin1String("&Insert"))
                parentMenu->addSeparator();
            menu = parentMenu->addMenu(sub);
            menus.insert(path, menu);
        }
        if (entry.separator)
            menu->addSeparator();
        QAction *action = menu->addAction(QString::fromLatin1(entry.caption));
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setData(entry.id);
        action->setStatusTip(QString::fromLatin1(entry.description));
        // An empty string means no shortcut. The test reads the first character, so the table must
        // hold "" and not a null pointer.
        if (*entry.keys) {
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.keys)));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // The Merge menu and entry 1045 get no pictures; all other entries are noted here for
        // drawing later.
        if (path != QLatin1String("&Merge") && entry.id != 1045)
            unpainted[menu].append({action, entry.id});
        // A signal is emitted because the dispatcher does not exist yet while the bars are built;
        // `connectControls()` joins the two. The id is captured by value, as `entry` is gone after
        // its turn of the loop.
        connect(action, &QAction::triggered, this, [this, id = entry.id] {
            emit commandExecuted(id);
        });
        actions.insert(entry.id, action);
    }

    // A menu's pictures are drawn when it first opens: nobody sees them before, and
    // drawing them all held the window back at start-up.
    for (auto it = unpainted.cbegin(); it != unpainted.cend(); ++it) {
        // The lambda carries its own copy of the list, since `unpainted` ends with this method.
        // The single-shot connection drops itself after the first opening, so each picture is
        // drawn once.
        connect(it.key(), &QMenu::aboutToShow, it.key(), [entries = it.value()] {
            for (const auto &[action, id] : entries)
                action->setIcon(CommandIcons::icon(id));
        }, Qt::SingleShotConnection);
    }

    m_toolBar = new QToolBar(QStringLiteral("Tool Bar"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(false);
    for (const ToolbarEntry &entry : CommandTable::toolbarEntries()) {
        if (entry.separator)
            m_toolBar->addSeparator();
        // A button wears the picture of the menu command it duplicates, drawn at once because the
        // toolbar is in view from the start.
        QAction *button = m_toolBar->addAction(CommandIcons::icon(entry.runs),
                                               QString::fromLatin1(entry.caption));
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setData(entry.id);
        button->setToolTip(QString::fromLatin1(entry.caption));
        // The description is borrowed from the duplicated command. If `runs` names no menu entry,
        // the button simply has no status text.
        if (const QAction *menuAction = actions.value(entry.runs))
            button->setStatusTip(menuAction->statusTip());
        // The button sends its own id, not that of the command in `runs`, so the dispatcher has to
        // know both kinds.
        connect(button, &QAction::triggered, this, [this, id = entry.id] {
            emit commandExecuted(id);
        });
    }

    m_status = new StatusPanes(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
}

QPushButton *MainForm::addButton(QWidget *parent, const QString &name, const QString &caption,
                                 const QRect &twips)
{
    auto *button = new QPushButton(caption, parent);
    // The object name is the key by which `button()` finds the control again, and so do the focus
    // calls in `ComposerControls`.
    button->setObjectName(name);
    button->setGeometry(MainFormLayout::fromTwips(twips.x(), twips.y(), twips.width(),
                                                  twips.height()));
    return button;
}

QPushButton *MainForm::button(const QString &name) const
{
    // Searches all levels below the window, so the buttons inside the frame are found too. An
    // unknown name gives null.
    return findChild<QPushButton *>(name);
}

void MainForm::buildControls()
{
    addLabel(this, QStringLiteral("From :"), {270, 840, 630, 195}, 960);
    m_from = addCombo(this, QStringLiteral("FromComboBox"), {960, 780, 8415, 315});
    // Display only: the account dialog sets the sender.
    m_from->setFocusPolicy(Qt::NoFocus);
    m_from->setEditable(false);
    addLabel(this, QStringLiteral("To :"), {270, 1200, 630, 195}, 960);
    m_to = addCombo(this, QStringLiteral("ToComboBox"), {960, 1140, 8415, 315});
    addLabel(this, QStringLiteral("Subject :"), {270, 1560, 630, 195}, 960);
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("SubjectTextBox"));
    m_subject->setGeometry(MainFormLayout::fromTwips(960, 1500, 8415, 315));

    const char *const editButtons[][2] = {{"FontButton", "Font"},   {"BodyButton", "Body"},
                                          {"LineButton", "Line"},   {"TableButton", "Table"},
                                          {"PictureButton", "Picture"},
                                          {"HyperlinkButton", "Hyperlink"}};
    // The six buttons start 540 twips apart, from 1860 to 4560. The last one ends at 4935, clear
    // of the frame at 5160.
    int top = 1860;
    for (const auto &b : editButtons) {
        addButton(this, QString::fromLatin1(b[0]), QString::fromLatin1(b[1]),
                  {60, top, 855, 375});
        top += 540;
    }

    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("Frame"));
    // Controls made with `m_frame` as parent are placed relative to the frame, so they move with
    // it when the window is resized.
    m_frame->setGeometry(MainFormLayout::fromTwips(45, 5160, 9405, 1515));
    addLabel(m_frame, QStringLiteral("Sending Method :"), {90, 210, 1260, 195}, 1440);
    m_method = addCombo(m_frame, QStringLiteral("SendingMethodComboBox"), {1440, 150, 2280, 315});
    // Display only: it shows the method the account dialog stored.
    m_method->setFocusPolicy(Qt::NoFocus);
    // Refusing the focus keeps the keyboard out; this keeps the mouse from opening the list.
    m_method->setAttribute(Qt::WA_TransparentForMouseEvents);
    addLabel(m_frame, QStringLiteral("Priority :"), {3810, 210, 555, 195}, 4440);
    m_priority = addCombo(m_frame, QStringLiteral("PriorityComboBox"), {4440, 150, 1140, 315});
    addLabel(m_frame, QStringLiteral("Format :"), {5670, 210, 570, 195}, 6330);
    m_format = addCombo(m_frame, QStringLiteral("FormatComboBox"), {6330, 150, 1110, 315});
    m_rrr = new QCheckBox(QStringLiteral("Request read receipt"), m_frame);
    m_rrr->setObjectName(QStringLiteral("RRRCheckBox"));
    // The box keeps clear of the group box's edge: where the fonts make it wider
    // than drawn, it moves left into the gap after the format box.
    m_rrr->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; }"));
    QRect rrr = MainFormLayout::fromTwips(7530, 210, 1740, 195);
    const int rrrEnd = MainFormLayout::pixels(9405) - 6;
    const int formatEnd = MainFormLayout::pixels(6330 + 1110);
    // The steps build on each other: widen the box to fit its text, slide it left if it passes the
    // frame's inner edge, then stop it 4 pixels after the format box.
    rrr.setWidth(qMax(rrr.width(), m_rrr->sizeHint().width()));
    if (rrr.right() > rrrEnd)
        rrr.moveRight(rrrEnd);
    // `setLeft` keeps the right edge and gives up width, so a box that fits nowhere is narrowed
    // and does not cover the format box.
    if (rrr.left() < formatEnd + 4)
        rrr.setLeft(formatEnd + 4);
    rrr.setRight(qMin(rrr.right(), rrrEnd));
    rrr.setHeight(qMax(rrr.height(), m_rrr->sizeHint().height()));
    // Level with the combo boxes of its row.
    const int rowMiddle = MainFormLayout::fromTwips(0, 150, 0, 315).center().y();
    rrr.moveCenter(QPoint(rrr.center().x(), rowMiddle));
    m_rrr->setGeometry(rrr);
    addButton(m_frame, QStringLiteral("FileAttachmentButton"), QStringLiteral("File Attachment"),
              {90, 570, 1775, 375});
    m_attachments = addCombo(m_frame, QStringLiteral("AttachmentComboBox"), {1950, 600, 5490, 315});
    addButton(m_frame, QStringLiteral("DeleteAttachmentButton"),
              QStringLiteral("Delete Attachment"), {7530, 570, 1775, 375});
    const char *const rowButtons[][2] = {{"EmailButton", "Email Manager"},
                                         {"GroupButton", "Group Manager"},
                                         {"HistoryButton", "History Manager"},
                                         {"SignatureButton", "Signature Manager"},
                                         {"SendButton", "Send"}};
    // The positions pair with `rowButtons` by index, and the loop's 5 must match both arrays. They
    // are 1860 twips apart for buttons 1775 wide, which leaves gaps of 85.
    const int lefts[] = {90, 1950, 3810, 5670, 7530};
    for (int i = 0; i < 5; ++i)
        addButton(m_frame, QString::fromLatin1(rowButtons[i][0]),
                  QString::fromLatin1(rowButtons[i][1]), {lefts[i], 1050, 1775, 375});
}

void MainForm::connectControls()
{
    // Menu entries and toolbar buttons all arrive here, whichever was used.
    connect(this, &MainForm::commandExecuted, this, [this](int id) { m_dispatcher->dispatch(id); });
    // The editing buttons run their Message menu commands, so that they end as the
    // commands do: with the keyboard back in the message.
    const std::pair<const char *, int> editing[] = {
        {"FontButton", 1039},  {"BodyButton", 1040},    {"LineButton", 1041},
        {"TableButton", 1042}, {"PictureButton", 1043}, {"HyperlinkButton", 1044},
    };
    // The names must match those given in `buildControls()`, since `button()` returns null for any
    // other and nothing would be connected.
    for (const auto &[name, id] : editing)
        connect(button(QString::fromLatin1(name)), &QPushButton::clicked, this,
                [this, id = id] { m_dispatcher->dispatch(id); });
    // These buttons call `ComposerControls` directly, without the dispatcher. The plain pointer is
    // good for as long as the form, which owns the object.
    ComposerControls *c = m_controls.get();
    const std::pair<const char *, void (ComposerControls::*)()> handlers[] = {
        {"FileAttachmentButton", &ComposerControls::addAttachments},
        {"DeleteAttachmentButton", &ComposerControls::deleteAttachment},
        {"EmailButton", &ComposerControls::emailManager},
        {"GroupButton", &ComposerControls::groupManager},
        {"HistoryButton", &ComposerControls::historyManager},
        {"SignatureButton", &ComposerControls::signatureManager},
        {"SendButton", &ComposerControls::send},
    };
    for (const auto &[name, handler] : handlers)
        connect(button(QString::fromLatin1(name)), &QPushButton::clicked, this,
                [c, handler] { (c->*handler)(); });
    // The user's choice only: the load and the message import set the format freely.
    connect(m_format, &QComboBox::activated, this, [c] { c->formatChosen(); });
}

void MainForm::load(ToList toList)
{
    ApplyDialogStyle(this);
    SettingsStore &settings = Platform::settings();

    m_status->addPane(StatusPanes::HelpPane, QStringLiteral("For Help Press F1"));
    m_status->addPane(StatusPanes::InsertPane, QStringLiteral("INS"));
    m_status->addPane(StatusPanes::CapsPane, QStringLiteral("CAPS"));
    m_status->addPane(StatusPanes::NumPane, QStringLiteral("NUM"));
    m_status->setIdleText(QStringLiteral("For Help Press F1"));
    m_status->show();
    updateLockPanes();
    // The filter sits on the application, not on the window, because key events go to whichever
    // child has the focus.
    qApp->installEventFilter(this);

    m_composer->setFromEntry(MainFormSettings::senderEntry(settings));

    m_to->clear();
    // For any other value the list stays empty here, and it is up to the caller to run
    // `loadToList()` later.
    if (toList == ToList::Now) {
        GroupDatabase database = OpenGroupDatabase();
        loadToList(database);
        database.Close();
    }

    // There are three cases: no value leaves the editor's document as it is, an empty one starts a
    // new blank document, and a text is put into that new document.
    if (const auto signature = MainFormSettings::startupSignature(settings)) {
        m_document->NewDocument();
        if (!signature->isEmpty())
            m_document->setDocumentHTML(*signature);
    }

    m_method->clear();
    m_method->addItems({QStringLiteral("Personal Sending"), QStringLiteral("Bulk Sending"),
                        QStringLiteral("3rd Party Sending")});
    // A stored text that matches no entry gives -1, which shows the box with nothing selected. The
    // format box below behaves the same way.
    m_method->setCurrentIndex(m_method->findText(MainFormSettings::sendingMethodText(settings)));

    m_priority->clear();
    m_priority->addItems({QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")});
    // Index 1 is Normal; the priority starts there on every load and is not read from the
    // settings.
    m_priority->setCurrentIndex(1);

    m_format->clear();
    m_format->addItems({QStringLiteral("HTML"), QStringLiteral("Text")});
    m_format->setCurrentIndex(m_format->findText(MainFormSettings::formatText(settings)));

    // Published only now, when the controls behind both objects have their first values.
    mainComposer() = m_composer.get();
    mainToGroupList() = m_toGroups.get();
    layoutControls();
}

void MainForm::loadToList(GroupDatabase &database)
{
    m_to->clear();
    RecordSet groups = database.ListGroupNames();
    while (!groups.Eof()) {
        m_to->addItem(groups.Fields(QStringLiteral("GroupName")).toString());
        groups.MoveNext();
    }
    groups.Close();
    // The first group is preselected; an empty list gets no selection.
    m_to->setCurrentIndex(m_to->count() > 0 ? 0 : -1);
    // A list cut short by a failed read must not pass for all the groups. A database
    // that did not open is told by the send checks.
    if (database.isOpen() && groups.failed())
        Platform::prompts().messageBox(
            database.ReadFailureMessage(groups.failure(),
                                        QStringLiteral("Not every group can be listed.")),
            MessageIcon::Exclamation);
}

void MainForm::hookMinimumSize()
{
    // The fixed positions in `buildControls()` were drawn for this size, so the window may grow
    // but not shrink below it.
    setMinimumSize(MainFormLayout::DesignedClientSize);
}

void MainForm::layoutControls()
{
    const int w = width();
    const int h = height();
    const int menuHeight = m_menuBar->sizeHint().height();
    m_menuBar->setGeometry(0, 0, w, menuHeight);
    const int toolTop = menuHeight;
    // The From box starts at 780 twips. The toolbar is cut, if need be, to end 2 pixels above it,
    // however tall the menu bar turns out.
    const int toolHeight = qMin(m_toolBar->sizeHint().height(),
                                MainFormLayout::pixels(780) - toolTop - 2);
    m_toolBar->setGeometry(0, toolTop, w, toolHeight);
    const int statusHeight = m_status->sizeHint().height();
    m_status->setGeometry(0, h - statusHeight, w, statusHeight);

    // The previous geometry goes in along with the new size, so `m_geometry` has to be kept from
    // one call to the next.
    m_geometry = MainFormLayout::compute(size(), GetWindowsVersionName(), m_geometry);
    // Only the width follows the window here; each control keeps its height. The editor's height
    // is set after the loop for that reason.
    for (QWidget *wide : {static_cast<QWidget *>(m_from), static_cast<QWidget *>(m_to),
                          static_cast<QWidget *>(m_subject), m_editor})
        wide->resize(m_geometry.wideWidth, wide->height());
    m_editor->resize(m_editor->width(), m_geometry.editorHeight);
    m_frame->move(m_geometry.frameLeft, m_geometry.frameTop);
}

bool MainForm::event(QEvent *event)
{
    // The menus and the toolbar send the description of the entry under the
    // pointer, and an empty one when it leaves.
    if (event->type() == QEvent::StatusTip) {
        // Handled here and not passed on to the base class, so the description appears in this
        // window's own status bar.
        m_status->showDescription(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QWidget::event(event);
}

void MainForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void MainForm::updateLockPanes()
{
    // A lock state that cannot be read leaves its pane as it was, rather than showing it as off.
    if (const auto caps = KeyboardLocks::capsLock())
        m_status->setPaneEnabled(StatusPanes::CapsPane, *caps);
    if (const auto num = KeyboardLocks::numLock())
        m_status->setPaneEnabled(StatusPanes::NumPane, *num);
}

bool MainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The editing keys stay with the editor or the text box that has the focus;
    // elsewhere in the window they are the window's commands on the editor.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && isAncestorOf(static_cast<QWidget *>(watched))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (EditingKeys::isEditingKey(*key)
            && EditingKeys::staysWithControl(static_cast<QWidget *>(watched), m_editor)) {
            // Accepting a `ShortcutOverride` tells Qt that the focused control wants the key, so
            // it arrives there as an ordinary key press and fires no shortcut. Ctrl+C in the
            // subject box copies the subject; with the focus on a button it is the window's Copy.
            // Returning false lets the event travel on.
            event->accept();
            return false;
        }
    }
    // A one-line box knows redo only under the platform's own key; Ctrl+Y is the
    // window's redo key, so it redoes there too.
    if (event->type() == QEvent::KeyPress) {
        if (auto *box = qobject_cast<QLineEdit *>(watched); box && isAncestorOf(box)) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier) {
                box->redo();
                // True ends the event here, so the box does not see Ctrl+Y a second time.
                return true;
            }
        }
    }
    // Key events reach the window first and then its widgets; counting them at the
    // window sees each key press once.
    if (watched->isWindowType()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat is left out, so holding Insert down switches the mode once and does not
        // flicker between the two.
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Insert
            && !key->isAutoRepeat()) {
            // The pane keeps its first state until the first Insert press.
            KeyboardLocks::toggleInsertMode();
            m_status->setPaneEnabled(StatusPanes::InsertPane, KeyboardLocks::insertMode());
        }
        // Read on both press and release, so the panes follow whichever of the two changes the
        // lock.
        updateLockPanes();
    }
    return QWidget::eventFilter(watched, event);
}

void MainForm::closeEvent(QCloseEvent *event)
{
    if (CloseQuestion::ask(*m_document, ShuttingDown) == CloseQuestion::Outcome::KeepOpen) {
        // An ignored close event keeps the window open, with the document and its changes still in
        // it.
        event->ignore();
        return;
    }
    // Clean-up waits until closing is settled, so a window that stays open loses nothing it still
    // needs. `closed` goes out last, when the clean-up is done.
    CleanUp::run();
    event->accept();
    emit closed();
}
