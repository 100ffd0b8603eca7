#pragma once

#include "platform/FileConfinement.h"

#include <QWebEnginePage>

// The editor's page: it goes only where the editor sends it. A document cannot
// navigate itself away (a refresh header, a link followed by the engine) nor open
// windows, and its console stays quiet. A document from outside has the engine
// open only the files its confinement allows.
class EditorPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit EditorPage(QObject *parent = nullptr);

    // Set before the document it belongs to starts loading.
    void setConfinement(const FileConfinement &files) { m_confinement = files; }
    const FileConfinement &confinement() const { return m_confinement; }
    // A file the user put into the document himself.
    void allowFile(const QString &path) { m_confinement.allow(path); }

    // While one of these lives, the main frame may navigate: the editor's own loads.
    class OwnNavigation
    {
    public:
        explicit OwnNavigation(EditorPage *page) : m_page(page) { ++m_page->m_ownNavigations; }
        ~OwnNavigation() { --m_page->m_ownNavigations; }
        OwnNavigation(const OwnNavigation &) = delete;
        OwnNavigation &operator=(const OwnNavigation &) = delete;

    private:
        EditorPage *m_page;
    };

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceId) override;

private:
    int m_ownNavigations = 0;
    FileConfinement m_confinement;
};
