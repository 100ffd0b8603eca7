/*
 * Restores, raises and activates a window, then checks a little later whether it really became
 * active and asks for attention if not.
 */
#include "platform/WindowAttention.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Long enough for the window manager to have answered the activation.
constexpr int ActivationCheckMs = 300;
constexpr int AttentionMs = 1000;

} // namespace

void BringToFront(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized)
                               | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    // Activation is answered asynchronously, so testing at once would be too early. With the
    // window as context, the timer's call is dropped if the window is destroyed first.
    QTimer::singleShot(ActivationCheckMs, window, [target = QPointer<QWidget>(window)] {
        if (target && !target->isActiveWindow())
            QApplication::alert(target, AttentionMs);
    });
}
