/*
 * Sets the window's background through its palette, leaving the other colour roles alone; a null
 * window is ignored.
 */
#include "platform/DialogStyle.h"

#include <QPalette>
#include <QWidget>

void ApplyDialogStyle(QWidget *window)
{
    if (!window)
        return;
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, WindowBackground);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}
