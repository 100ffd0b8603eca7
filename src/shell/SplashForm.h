#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The window shown while the program starts: product, maker, version, the
// system's name and a progress bar.
class SplashForm : public QWidget
{
    Q_OBJECT

public:
    explicit SplashForm(QWidget *parent = nullptr);

    void setWinVer(const QString &name);
    QLabel *WinVer() const { return m_winVer; }
    QLabel *VersionNumber() const { return m_version; }
    QProgressBar *ProgressBar() const { return m_progress; }

    // Steps the bar through 1 to 500.
    void runProgress();

private:
    QLabel *m_version = nullptr;
    QLabel *m_winVer = nullptr;
    QProgressBar *m_progress = nullptr;
};
