#include "platform/DesktopOpener.h"

#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace DesktopOpener {

void open(const QString &pathOrUrl, std::function<void()> failed)
{
    const auto fail = [&failed] {
        if (failed)
            failed();
    };
    const bool isFile = QFileInfo::exists(pathOrUrl);
    const QUrl url = isFile ? QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath())
                            : QUrl(pathOrUrl, QUrl::StrictMode);
    if (pathOrUrl.isEmpty() || !url.isValid())
        return fail();
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            fail();
        return;
    }

    // No parent and no deadline: it must outlive this call and any window, and a
    // program it started may keep it running for as long as that program runs.
    // Its verdict comes only with its exit; xdg-open's own fallbacks can take
    // seconds before they give up.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({isFile ? url.toLocalFile() : url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         if (failed)
                             failed();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || exitCode != 0) && failed)
                             failed();
                     });
    process->start();
}

} // namespace DesktopOpener

void OpenWithDefaultProgram(const QString &pathOrUrl)
{
    Platform::prompts().openWithDefaultProgram(pathOrUrl, [pathOrUrl] {
        Platform::prompts().messageBox(
            QStringLiteral("No program could be found to open \"%1\".\n"
                           "Please open it with a program of your choice.")
                .arg(pathOrUrl),
            MessageIcon::Exclamation);
    });
}
