/*
 * Shows local HTML topics in a single reusable window. The shortcuts set by InstallHelpKey() call
 * ShowHelpTopic(), which checks the topic, then reuses the open window or builds one under the
 * active modal dialog, places it and loads the page.
 */
#include "platform/HelpWindow.h"

#include "platform/Folders.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The window deletes itself on closing, which clears this pointer, so the next topic builds a new
// window instead of touching a dead one.
QPointer<HelpWindow> &theWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Postrider Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // The pages are local; links to the web open in the desktop's browser.
    m_browser->setOpenExternalLinks(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 480);
}

void HelpWindow::showTopic(const QString &path)
{
    m_browser->setSource(QUrl::fromLocalFile(path));
}

QUrl HelpWindow::currentTopic() const
{
    return m_browser->source();
}

HelpWindow *HelpWindow::instance()
{
    return theWindow();
}

QString HelpFolder()
{
    return Folders::programFolder() + QStringLiteral("help/");
}

void ShowHelpTopic(const QString &topic)
{
    const QString path = HelpFolder() + topic;
    // A topic is a bare file name: refusing "/" keeps the path from leading out of the help
    // folder.
    if (topic.isEmpty() || topic.contains(u'/') || !QFileInfo(path).isFile())
        return;
    // Over a modal dialog the help window must belong to it, or the dialog's
    // modality would keep the help from being read.
    QWidget *owner = QApplication::activeModalWidget();
    HelpWindow *window = theWindow();
    // A window with another owner cannot be reused. close() deletes it only later, from the event
    // loop, so the local pointer is cleared by hand to force a new window.
    if (window && window->parentWidget() != owner) {
        window->close();
        window = nullptr;
    }
    if (!window) {
        window = new HelpWindow(owner);
        theWindow() = window;
        // Over the window that asked for it, as the program's dialogs open.
        QWidget *asking = owner ? owner : QApplication::activeWindow();
        if (asking) {
            QRect place(QPoint(), window->size());
            place.moveCenter(asking->frameGeometry().center());
            if (const QScreen *screen = asking->screen()) {
                const QRect room = screen->availableGeometry();
                // Keeps the window on the asking window's screen. With a room from 0 to 1919 and a
                // width of 640, the left edge is held between 0 and 1279.
                place.moveLeft(qBound(room.left(), place.left(), room.right() - place.width()));
                place.moveTop(qBound(room.top(), place.top(), room.bottom() - place.height()));
            }
            window->move(place.topLeft());
        }
    }
    window->showTopic(path);
    window->show();
    window->raise();
    window->activateWindow();
}

void InstallHelpKey(QWidget *window, const QString &topic)
{
    // F1 whatever shift keys are held with it.
    const Qt::KeyboardModifier shifts[] = {Qt::ShiftModifier, Qt::ControlModifier,
                                           Qt::AltModifier};
    // Each value of held is one set of modifiers, a bit per key: 0 is plain F1, and 5 (binary 101)
    // is Shift and Alt with F1. A key sequence matches its modifiers exactly, hence the eight
    // shortcuts.
    for (int held = 0; held < 8; ++held) {
        Qt::KeyboardModifiers modifiers;
        for (int k = 0; k < 3; ++k)
            if (held & (1 << k))
                modifiers |= shifts[k];
        auto *shortcut = new QShortcut(QKeySequence(QKeyCombination(modifiers, Qt::Key_F1)),
                                       window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window,
                         [topic] { ShowHelpTopic(topic); });
    }
}
