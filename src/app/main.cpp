#include "components/htmledit/HtmlEditor.h"
#include "shell/HtmlEditorSlot.h"
#include "platform/PowerOff.h"
#include "platform/SingleInstance.h"
#include "platform/StartupWarmUp.h"
#include "platform/WindowAttention.h"
#include "shell/MainForm.h"
#include "shell/ShellForms.h"
#include "shell/StartupSequence.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    const std::jthread fontConfiguration = StartupWarmUp::readFontConfiguration();
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    // Ends before the application object does.
    const std::jthread applicationTables = StartupWarmUp::fillApplicationTables();
    QApplication::setApplicationName(QStringLiteral("Postrider"));
    QApplication::setApplicationVersion(QStringLiteral(POSTRIDER_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    RegisterShellForms();
    MainForm::setDefaultEditorFactory(HtmlEditorSlot::make);

    StartupSequence startup;
    // A second start on the same data folder, from any session, brings the running
    // copy's window to the front and ends.
    SingleInstance instance;
    bool otherCopyRuns = false;
    startup.setDataFolderClaim([&](const QString &dataFolder) {
        otherCopyRuns = !instance.acquire(dataFolder);
        return !otherCopyRuns;
    });
    // Timing runs leave the splash's hold out; the user always gets it whole.
    if (const QByteArray hold = qgetenv("POSTRIDER_SPLASH_HOLD_MS"); !hold.isEmpty())
        startup.setSplashHold(qBound(0, hold.toInt(), 1000));
    if (!startup.run())
        return otherCopyRuns ? 0 : 1;
    MainForm *main = startup.mainForm();
    QObject::connect(&instance, &SingleInstance::flashRequested, main, [main] {
        BringToFront(main);
    });
    // The system going down closes the main window as the shut-down after a run
    // does: no question about saving, clean-up included.
    SystemShutdownWatch shutdownWatch;
    QObject::connect(&shutdownWatch, &SystemShutdownWatch::shutdownRequested, main, [main] {
        ShuttingDown = true;
        main->close();
    });
    QObject::connect(main, &MainForm::closed, &app, [] {
        // Every other window goes with the main window.
        QTimer::singleShot(0, qApp, [] {
            QApplication::closeAllWindows();
            QApplication::quit();
        });
    });
    return QApplication::exec();
}
