#pragma once

class QWidget;

// Text boxes that show no context menu (neither on a right click nor on the menu
// key). A dialog hooks its boxes at load and unhooks at close; unhooking gives the
// box back the menu policy it had before.
void HookTextBox(QWidget *box);
void UnhookTextBox(QWidget *box);
bool IsTextBoxHooked(const QWidget *box);
