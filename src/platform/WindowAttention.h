#pragma once

class QWidget;

// A later start of the program shows the running window to the user: restored
// when minimised, raised and given the focus. Where the window manager refuses
// the focus, the window is marked as wanting attention for about a second.
void BringToFront(QWidget *window);
