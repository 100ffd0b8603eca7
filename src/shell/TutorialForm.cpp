/*
 * Shows the tutorial in an embedded browser with Home, Previous, Next and Close buttons.
 * TutorialPages holds the current page, the button states and the HTML; a click changes that state
 * first, then showPage() hands the page to the browser and updateButtons() copies the states to
 * the buttons. The browser has its own profile, whose interceptor stops requests that are not
 * local. When a load ends, pageShown() tells listeners the current page.
 */
#include "shell/TutorialForm.h"

#include "platform/DialogStyle.h"
#include "platform/Folders.h"
#include "platform/HelpWindow.h"

#include <QPushButton>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>

namespace {

// Offline: the pages are built in and their pictures are files; nothing else loads.
class LocalOnly : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // Decides by scheme alone, so an http or https request is blocked wherever it comes from. The
    // data scheme has to pass because setHtml() delivers the page itself as a data URL, and file
    // has to pass for the pictures.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("file") && scheme != QLatin1String("data")
            && scheme != QLatin1String("about"))
            info.block(true);
    }
};

} // namespace

TutorialForm::TutorialForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TutorialForm"));
    setWindowTitle(QStringLiteral("Brisvane Postrider Tutorial"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(560, 520);

    auto *profile = new QWebEngineProfile(this);   // off the record, nothing kept
    // The profile does not take ownership of an interceptor, so making it the parent ties the two
    // lifetimes together.
    profile->setUrlRequestInterceptor(new LocalOnly(profile));
    auto *page = new QWebEnginePage(profile, this);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser"));
    m_browser->setPage(page);
    m_browser->setContextMenuPolicy(Qt::NoContextMenu);
    m_browser->setGeometry(12, 12, 536, 452);

    const auto addButton = [this](const QString &name, const QString &caption, int left) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setGeometry(left, 478, 96, 28);
        return button;
    };
    m_home = addButton(QStringLiteral("HomeButton"), QStringLiteral("Home"), 12);
    m_previous = addButton(QStringLiteral("PreviousButton"), QStringLiteral("Previous"), 236);
    m_next = addButton(QStringLiteral("NextButton"), QStringLiteral("Next"), 340);
    QPushButton *close = addButton(QStringLiteral("CloseButton"), QStringLiteral("Close"), 452);
    // Buttons in a QDialog are auto-default unless told otherwise; with this off, Enter is not
    // taken as a press of Close.
    close->setAutoDefault(false);

    // The success flag is ignored, so the signal also follows a failed load. The page number is
    // read when the load ends, not when it began.
    connect(m_browser, &QWebEngineView::loadFinished, this, [this](bool) {
        emit pageShown(m_pages.currentPage());
    });
    connect(m_home, &QPushButton::clicked, this, [this] {
        m_pages.home();
        showPage(m_pages.currentPage());
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        const int before = m_pages.currentPage();
        m_pages.next();
        // On the last page next() leaves the number alone, and the browser is then not reloaded.
        // The buttons are refreshed either way, since next() sets their states even when the page
        // stays.
        if (m_pages.currentPage() != before)
            showPage(m_pages.currentPage());
        updateButtons();
    });
    connect(m_previous, &QPushButton::clicked, this, [this] {
        const int before = m_pages.currentPage();
        m_pages.previous();
        if (m_pages.currentPage() != before)
            showPage(m_pages.currentPage());
        updateButtons();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    InstallHelpKey(this, QStringLiteral("Welcome.htm"));

    // Load.
    ApplyDialogStyle(this);
    m_pages.home();
    showPage(1);
}

// Does not move m_pages, so callers change the page there first; otherwise the buttons and
// pageShown() would speak of a different page from the one displayed.
void TutorialForm::showPage(int page)
{
    // The pictures are found beside the program, whatever its folder is called.
    const QString folder = TutorialPages::pictureFolder();
    m_browser->setHtml(TutorialPages::pageHtml(page, folder), QUrl::fromLocalFile(folder));
    updateButtons();
}

void TutorialForm::updateButtons()
{
    m_home->setEnabled(m_pages.homeEnabled());
    m_previous->setEnabled(m_pages.previousEnabled());
    m_next->setEnabled(m_pages.nextEnabled());
}
