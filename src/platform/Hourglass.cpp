/*
 * Pushes and pops a wait cursor on Qt's stack, one restore() per show().
 */
#include "platform/Hourglass.h"

#include <QApplication>
#include <QCursor>

void Hourglass::show()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void Hourglass::restore()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}
