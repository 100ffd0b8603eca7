#include "platform/FirstPaintReport.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <ctime>

FirstPaintReport::FirstPaintReport(QWidget *window)
    : QObject(window), m_window(window)
{
}

void FirstPaintReport::watch(QWidget *window)
{
    if (!window || !qApp || qEnvironmentVariableIsEmpty("POSTRIDER_FIRST_PAINT_REPORT"))
        return;
    // A window wholly covered by its children gets no paint of its own: every
    // widget's paint is watched, the first one inside the window counts.
    qApp->installEventFilter(new FirstPaintReport(window));
}

bool FirstPaintReport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == m_window) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        std::printf("painted %lld\n", ns);
        std::fflush(stdout);
        qApp->removeEventFilter(this);
        deleteLater();
    }
    return false;
}
