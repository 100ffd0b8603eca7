#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The steps every content dialog takes at load: the program's look, its caption
// and F1 at its help topic.
void SetUpContentDialog(QDialog *dialog, const char *formName, const QString &caption,
                        const QString &helpTopic);

// The row of "OK" (the default button) and "Cancel" at the foot of a dialog, wired to
// its accept and reject.
QHBoxLayout *OkCancelRow(QDialog *dialog);

// Tells the user why OK was refused and puts the focus on the control named.
void RefuseAndFocus(QDialog *dialog, const QString &message, const QString &control);
// Puts the focus on the control named (a check that has told the user itself).
void FocusControl(QDialog *dialog, const QString &control);
