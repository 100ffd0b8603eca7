/*
 * Builds a fixed-size, frameless start window from absolutely placed children and fills its
 * progress bar in one blocking loop. The labels and the bar belong to the group box, so Qt deletes
 * them with the window. The system's name stays blank until setWinVer() is called, and
 * runProgress() paints the bar directly, without needing the event loop.
 */
#include "shell/SplashForm.h"

#include "platform/DialogStyle.h"
#include "shell/ProductPicture.h"
#include "shell/ProgramVersion.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>

SplashForm::SplashForm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("Postrider"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WindowBackground);
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(420, 260);

    auto *frame = new QGroupBox(this);
    frame->setGeometry(8, 4, 404, 248);

    auto *picture = new ProductPicture(frame);
    picture->move(12, 16);

    auto *product = new QLabel(QStringLiteral("Postrider Lindel Edition"), frame);
    product->setGeometry(100, 18, 290, 30);
    product->setStyleSheet(QStringLiteral("font: bold 17px 'DejaVu Sans';"));
    auto *maker = new QLabel(QStringLiteral("Brisvane"), frame);
    maker->setGeometry(100, 50, 290, 20);

    auto *versionCaption = new QLabel(QStringLiteral("Version"), frame);
    versionCaption->setGeometry(100, 78, 60, 20);
    m_version = new QLabel(ProgramVersion::majorMinor(), frame);
    m_version->setObjectName(QStringLiteral("VersionNumber"));
    m_version->setGeometry(160, 78, 100, 20);
    m_winVer = new QLabel(frame);
    // The system's name comes from its own files: shown as text.
    m_winVer->setTextFormat(Qt::PlainText);
    m_winVer->setObjectName(QStringLiteral("WinVer"));
    m_winVer->setGeometry(100, 100, 290, 20);

    auto *warning = new QLabel(
        QStringLiteral("Warning: this computer program is protected by copyright law and "
                       "international treaties. Unauthorized reproduction or distribution of "
                       "this program, or any portion of it, may result in severe civil and "
                       "criminal penalties."),
        frame);
    warning->setWordWrap(true);
    warning->setGeometry(12, 132, 380, 72);
    warning->setStyleSheet(QStringLiteral("font-size: 10px;"));

    m_progress = new QProgressBar(frame);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    // The upper end matches the last value set in runProgress(), so the bar ends exactly full.
    m_progress->setRange(0, 500);
    m_progress->setTextVisible(false);
    m_progress->setGeometry(12, 214, 380, 18);
}

void SplashForm::setWinVer(const QString &name)
{
    m_winVer->setText(name);
}

void SplashForm::runProgress()
{
    // Every value is set in turn; the bar is painted at most once a frame and at the
    // end. Left to itself it painted nearly every value, at once, one by one, which
    // took longer than anything the splash waits for.
    constexpr qint64 FrameMs = 16;
    // With updates off, setValue() stores the value without painting it.
    m_progress->setUpdatesEnabled(false);
    QElapsedTimer frame;
    frame.start();
    for (int value = 1; value <= 500; ++value) {
        m_progress->setValue(value);
        // A loop lasting 50 ms paints about three times on the way. The test for 500 adds the
        // final paint, so even a loop shorter than one frame shows the full bar.
        if (frame.elapsed() >= FrameMs || value == 500) {
            // repaint() does nothing while updates are off, so they are switched on around it.
            m_progress->setUpdatesEnabled(true);
            m_progress->repaint();
            // After the last value updates stay on, and the bar paints normally from then on.
            if (value < 500)
                m_progress->setUpdatesEnabled(false);
            // Restarted after the paint, so the time spent painting does not count towards the
            // next frame.
            frame.restart();
        }
    }
}
