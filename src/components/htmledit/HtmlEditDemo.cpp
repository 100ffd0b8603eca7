/*
 * Builds a small window around an HtmlEditor, with a row of buttons above it and a status line
 * below. Each button runs a lambda that calls the editor directly, after asking for a file or a
 * printer where one is needed. The context menu takes two steps: the editor asks for entries
 * through one signal and reports the picked index through another. The status line is polled from
 * the editor by a timer, and also refreshed right after opening or saving.
 */
#include "components/htmledit/HtmlEditDemo.h"

#include "components/htmledit/HtmlEditor.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

FileDialogRequest htmlFiles(const QString &title)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = QStringLiteral("HTML Files (*.html *.htm);;All Files (*)");
    request.defaultSuffix = QStringLiteral("htm");
    return request;
}

} // namespace

HtmlEditDemo::HtmlEditDemo(QWidget *parent)
    : QWidget(parent)
    , m_editor(new HtmlEditor)
    , m_status(new QLabel)
{
    setWindowTitle(QStringLiteral("HTML editor"));
    // As the main window does at its load.
    m_editor->setShowBorders(false);
    // Like the call before it, this returns without waiting for the engine: the first document is
    // still queued, and gets both settings as it arrives.
    m_editor->setShowDetails(false);

    auto *buttons = new QHBoxLayout;
    auto add = [&](const QString &caption, auto action) {
        auto *button = new QPushButton(caption);
        // The caption doubles as the object name, which is how button() finds the widget, so
        // captions must stay unique.
        button->setObjectName(caption);
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
    };
    add(QStringLiteral("Open"), [this] {
        const QString path = Platform::prompts().openFileName(htmlFiles(QStringLiteral("Open")));
        // An empty path means no file was chosen, and the current document stays.
        if (!path.isEmpty())
            m_editor->LoadDocument(path);
        updateStatus();
    });
    add(QStringLiteral("Save"), [this] {
        const QString path = Platform::prompts().saveFileName(htmlFiles(QStringLiteral("Save")));
        if (!path.isEmpty())
            m_editor->SaveDocument(path);
        updateStatus();
    });
    add(QStringLiteral("Print"), [this] {
        QPrinter printer;
        if (Platform::prompts().printDialog(&printer))
            m_editor->PrintDocument(&printer);
    });
    add(QStringLiteral("Bold"), [this] { m_editor->ExecCommand(DECMD_BOLD); });
    add(QStringLiteral("Bullets"),
        [this] { m_editor->ExecCommand(DECMD_UNORDERLIST, OLECMDEXECOPT_PROMPTUSER); });
    add(QStringLiteral("Font"),
        [this] { m_editor->ExecCommand(DECMD_FONT, OLECMDEXECOPT_PROMPTUSER); });
    add(QStringLiteral("Picture"),
        [this] { m_editor->ExecCommand(DECMD_IMAGE, OLECMDEXECOPT_PROMPTUSER); });
    add(QStringLiteral("Hyperlink"),
        [this] { m_editor->ExecCommand(DECMD_HYPERLINK, OLECMDEXECOPT_PROMPTUSER); });
    add(QStringLiteral("Find"), [this] { m_editor->ExecCommand(DECMD_FINDTEXT); });
    add(QStringLiteral("Merge"),
        [this] { m_editor->pasteHTML(QStringLiteral("$*MergeFirstName*$")); });

    connect(m_editor, &HtmlEditor::ShowContextMenu, this, [this] {
        // The editor clears its entries before this signal and builds the menu right after it, so
        // they must be set during the call. An empty string becomes a separator.
        m_editor->SetContextMenu({QStringLiteral("Undo"), QString(), QStringLiteral("Cut"),
                                  QStringLiteral("Copy"), QStringLiteral("Paste"),
                                  QStringLiteral("Delete"), QString(),
                                  QStringLiteral("Select All")});
    });
    connect(m_editor, &HtmlEditor::ContextMenuAction, this, [this](int index) {
        // Parallel to the menu texts above, separators included as 0: picking "Cut" reports index
        // 2, which gives DECMD_CUT. Change both lists together.
        static const int commands[] = {DECMD_UNDO, 0, DECMD_CUT, DECMD_COPY,
                                       DECMD_PASTE, DECMD_DELETE, 0, DECMD_SELECTALL};
        if (index >= 0 && index < 8 && commands[index])
            m_editor->ExecCommand(commands[index]);
    });

    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &HtmlEditDemo::updateStatus);
    timer->start(1000);

    auto *layout = new QVBoxLayout(this);
    // Adding to this layout also gives the buttons, the editor and the label their parent, so the
    // window deletes them.
    layout->addLayout(buttons);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_status);
    resize(800, 600);
    // IsDirty() runs a script, so this first call waits for the queued empty document to load.
    updateStatus();
}

// Returns null when no button has this caption.
QPushButton *HtmlEditDemo::button(const QString &caption) const
{
    return findChild<QPushButton *>(caption);
}

void HtmlEditDemo::updateStatus()
{
    const QString path = m_editor->CurrentDocumentPath();
    m_status->setText((path.isEmpty() ? QStringLiteral("(no file)") : path)
                      + (m_editor->IsDirty() ? QStringLiteral(" - changed") : QString()));
}

QString HtmlEditDemo::statusText() const
{
    return m_status->text();
}
