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

    // False when the program refused to start (its message has been shown).
    bool run();

    MainForm *mainForm() const { return m_main.get(); }
    std::unique_ptr<MainForm> takeMainForm();

private:
    int m_holdMs = 1000;
    QSize m_screen;
    std::unique_ptr<MainForm> m_main;
};
