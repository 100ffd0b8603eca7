#pragma once

#include <QColor>

class QWidget;

// Every window of the program but the splash has this background, its labels too.
inline constexpr QColor WindowBackground(194, 217, 247);

// The common look: the first step of every window's load.
void ApplyDialogStyle(QWidget *window);
