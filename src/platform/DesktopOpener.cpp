#include "platform/DesktopOpener.h"

#include "platform/Hourglass.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {

// xdg-open gives up within a second or so when nothing can open the file; a program
// it found keeps it running for as long as that program runs.
constexpr int OpenerVerdictMs = 4000;

} // namespace

namespace DesktopOpener {

bool open(const QString &pathOrUrl)
{
    const bool isFile = QFileInfo::exists(pathOrUrl);
    const QUrl url = isFile ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                            : QUrl(pathOrUrl, QUrl::StrictMode);
    if (pathOrUrl.isEmpty() || !url.isValid())
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);

    // Left alone once it has started a program: it must outlive this call, and the
    // program it runs must outlive ours.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({isFile ? url.toLocalFile() : url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }

    // The window keeps painting meanwhile; the busy pointer says why clicks wait.
    QEventLoop loop;
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(OpenerVerdictMs, &loop, &QEventLoop::quit);
    Hourglass::show();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    Hourglass::restore();
    if (process->state() != QProcess::NotRunning)
        return true;
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

} // namespace DesktopOpener

void OpenWithDefaultProgram(const QString &pathOrUrl)
{
    if (Platform::prompts().openWithDefaultProgram(pathOrUrl))
        return;
    Platform::prompts().messageBox(
        QStringLiteral("No program could be found to open \"%1\".\n"
                       "Please open it with a program of your choice.")
            .arg(pathOrUrl),
        MessageIcon::Exclamation);
}
