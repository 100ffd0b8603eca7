#include "components/htmledit/EditorPage.h"

#include "platform/FileRead.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

namespace {

// The engine opens a file: address as it finds it: a picture naming a pipe kept
// one of its threads in open() for ever, and with it the editor's load wait and
// the program's exit; a device would never end. Only regular files load.
class RegularFilesOnly : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.isLocalFile() && !FileRead::isRegularFile(url.toLocalFile()))
            info.block(true);
    }
};

// Every file: request of a page showing a document from outside, whatever its
// text made the engine read (a picture, a style sheet, a "srcset", a "<base>"
// pointing elsewhere): only what the page's confinement allows is opened.
class ConfinedFiles : public QWebEngineUrlRequestInterceptor
{
public:
    explicit ConfinedFiles(EditorPage *page) : QWebEngineUrlRequestInterceptor(page), m_page(page)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.isLocalFile() && !m_page->confinement().allows(url.toLocalFile()))
            info.block(true);
    }

private:
    EditorPage *m_page;
};

} // namespace

EditorPage::EditorPage(QObject *parent)
    : QWebEnginePage(parent)
{
    // One guard for the profile that every editor's page shares.
    QWebEngineProfile *shared = profile();
    if (!shared->findChild<RegularFilesOnly *>())
        shared->setUrlRequestInterceptor(new RegularFilesOnly(shared));
    setUrlRequestInterceptor(new ConfinedFiles(this));

    QWebEngineSettings *s = settings();
    // The document's own scripts and plug-ins never run; the editing glue runs in
    // the application's script world, which this switch does not reach.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Cut, copy and paste are run by the glue on the user's command.
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
}

bool EditorPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    Q_UNUSED(type);
    // A frame of the document never shows a file of the user's: what the editor
    // shows is what goes out.
    if (!isMainFrame)
        return !url.isLocalFile();
    return m_ownNavigations > 0;
}

QWebEnginePage *EditorPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type);
    return nullptr;
}

void EditorPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                          const QString &message, int lineNumber,
                                          const QString &sourceId)
{
    Q_UNUSED(level);
    Q_UNUSED(message);
    Q_UNUSED(lineNumber);
    Q_UNUSED(sourceId);
}
