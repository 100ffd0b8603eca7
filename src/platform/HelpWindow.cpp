#include "platform/HelpWindow.h"

#include "platform/Folders.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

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
    if (topic.isEmpty() || topic.contains(u'/') || !QFileInfo(path).isFile())
        return;
    // Over a modal dialog the help window must belong to it, or the dialog's
    // modality would keep the help from being read.
    QWidget *owner = QApplication::activeModalWidget();
    HelpWindow *window = theWindow();
    if (window && window->parentWidget() != owner) {
        window->close();
        window = nullptr;
    }
    if (!window) {
        window = new HelpWindow(owner);
        theWindow() = window;
    }
    window->showTopic(path);
    window->show();
    window->raise();
    window->activateWindow();
}

void InstallHelpKey(QWidget *window, const QString &topic)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [topic] { ShowHelpTopic(topic); });
}
