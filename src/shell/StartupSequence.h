#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class MainForm;

// Everything between the program's start and the main window in use: the refusals,
// the data folder, the splash with its progress run, the main window's load and
// show, the tip of the day and the minimum size.
class StartupSequence
{
public:
    StartupSequence();
    ~StartupSequence();

    // How long the splash stays after the main window's load (1000 ms).
    void setSplashHold(int milliseconds) { m_holdMs = milliseconds; }
    // The screen size to check; defaults to the primary screen's.
    void setScreenSize(const QSize &size) { m_screen = size; }
    // Claims the data folder for this copy once the checks have passed and the folder
    // is made; false ends the start without a message (another copy runs on it).
    void setDataFolderClaim(std::function<bool(const QString &dataFolder)> claim)
    {
        m_claim = std::move(claim);
    }

    // False when the program refused to start (its message has been shown).
    bool run();

    MainForm *mainForm() const { return m_main.get(); }
    std::unique_ptr<MainForm> takeMainForm();

private:
    int m_holdMs = 1000;
    QSize m_screen;
    std::function<bool(const QString &)> m_claim;
    std::unique_ptr<MainForm> m_main;
};
