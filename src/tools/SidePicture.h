#pragma once

#include <QPixmap>
#include <QString>

// The decorative picture along the left edge of the update and support windows.
QPixmap SidePicture(int width, int height, const QString &caption);
