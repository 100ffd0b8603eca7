#include "shell/StartupSequence.h"

#include "platform/FirstPaintReport.h"
#include "platform/Folders.h"
#include "platform/Hourglass.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "platform/WindowsVersion.h"
#include "platform/FormRegistry.h"
#include "recipients/GroupDatabase.h"
#include "shell/CommandIcons.h"
#include "shell/MainForm.h"
#include "shell/ProgramState.h"
#include "shell/SplashForm.h"
#include "shell/StartupChecks.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <future>

namespace {

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - window->rect().center());
    }
}

// Ends a loop at the first exposure of the window it watches.
class ExposureWatch : public QObject
{
public:
    explicit ExposureWatch(QEventLoop &loop) : m_loop(loop) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The window paints as this event is handled; the loop ends after that.
        if (event->type() == QEvent::Expose)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop &m_loop;
};

// Lets the event loop run, user input held back, until `window` is first on the
// screen (painted), or for `boundMs` at most.
void waitUntilOnScreen(QWidget *window, int boundMs)
{
    QWindow *handle = window->windowHandle();
    if (!handle || handle->isExposed())
        return;
    QEventLoop loop;
    ExposureWatch watch(loop);
    handle->installEventFilter(&watch);
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    handle->removeEventFilter(&watch);
}

// Closing the main window is the one thing the user can do that does not wait with
// the input: while the window's load ends, a close is held and remembered.
class CloseHold : public QObject
{
public:
    explicit CloseHold(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    ~CloseHold() override { release(); }

    void release()
    {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = nullptr;
    }
    bool asked() const { return m_asked; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        m_asked = true;
        return true;
    }

private:
    QWidget *m_window;
    bool m_asked = false;
};

// The data folder made (on a first start: the folders, the database's first copy
// and "History") and the recipient database opened, whose key derivation is a
// CPU-bound tenth of a second or so: both on a thread of their own, while this
// thread keeps the window painted with user input held back. Their failures are
// what they always were: the folder's and the copy's are not reported, and an
// operation that then finds no database tells the user so. The open bounds its
// own waits (the engine's busy timeout), so the wait here ends.
GroupDatabase prepareAndOpenDatabase(const QString &programFolder, const QString &dataFolder,
                                     const QString &databaseFile,
                                     const QString &databasePassword)
{
    QEventLoop loop;
    std::future<GroupDatabase> opened = std::async(std::launch::async, [&] {
        // The loop ends however the work ends.
        const auto done = qScopeGuard(
            [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
        StartupChecks::prepareDataFolder(programFolder, dataFolder);
        return OpenGroupDatabase(databaseFile, databasePassword);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return opened.get();
}

} // namespace

StartupSequence::StartupSequence() = default;
StartupSequence::~StartupSequence() = default;

std::unique_ptr<MainForm> StartupSequence::takeMainForm()
{
    return std::move(m_main);
}

bool StartupSequence::run()
{
    QSize screen = m_screen;
    if (!screen.isValid())
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            screen = primary->size();

    // Every window of the program, a refusal's message box too, carries its icon.
    QApplication::setWindowIcon(CommandIcons::applicationIcon());

    // Nothing is written before every check has passed: a refused start leaves no trace.
    const QString programFolder = Folders::programFolder();
    const QString system = GetWindowsVersionName();
    const QString refusal = StartupChecks::refusal(system, screen, programFolder);
    if (!refusal.isEmpty()) {
        Platform::prompts().messageBox(refusal, MessageIcon::Critical);
        return false;
    }

    // Where the data folder lies is settled now; making it, the first copy of the
    // database and the database's opening come once the main window is on the screen
    // (prepareAndOpenDatabase). The settings are read here, on this thread.
    const QString dataFolder = Folders::dataFolderLocation();
    Folders::setDataFolder(dataFolder);
    // One copy per data folder: its lock lives in the folder, so the folder is made
    // now, the first thing written and only once every check has passed.
    if (m_claim) {
        Folders::createDataFolderAt(dataFolder);
        if (!m_claim(dataFolder))
            return false;
    }
    const QString databaseFile = GroupDatabase::fileName();
    const QString databasePassword = GroupDatabase::password();

    SplashForm splash;
    splash.setWinVer(system);
    Hourglass::show();
    centreOnScreen(&splash);
    splash.show();
    splash.repaint();
    splash.runProgress();

    m_main = std::make_unique<MainForm>();
    m_main->load(MainForm::ToList::Later);

    // The splash stays up a moment longer; the main window is not shown yet, so
    // nothing the user does can reach it meanwhile.
    const QDeadlineTimer hold(m_holdMs);
    while (!hold.hasExpired()) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(10);
    }
    splash.close();

    centreOnScreen(m_main.get());
    FirstPaintReport::watch(m_main.get());
    CloseHold closeHold(m_main.get());
    m_main->show();
    // The tip of the day, with what it reads and writes, comes after the main
    // window is on the screen: the window is what the user waits for.
    waitUntilOnScreen(m_main.get(), 1000);
    // The rest of the load, held back from the first paint. User input waits until
    // it is done, under the busy pointer, so the window is never used half loaded.
    GroupDatabase database = prepareAndOpenDatabase(programFolder, dataFolder, databaseFile,
                                                    databasePassword);
    m_main->loadToList(database);
    database.Close();
    closeHold.release();
    Hourglass::restore();

    if (closeHold.asked()) {
        // The user closed the window before it was whole: no tip then, and the
        // close goes through as the first thing the running program does.
        m_main->hookMinimumSize();
        QTimer::singleShot(0, m_main.get(), &QWidget::close);
        return true;
    }

    TipsFromMenu = false;
    FormRegistry::showModal(QStringLiteral("TipForm"), m_main.get());
    m_main->hookMinimumSize();
    return true;
}
