#pragma once

class QDialog;
class QPushButton;
class QString;
class QWidget;

// The frame of a modal dialog: a fixed dialog without minimise or maximise box, the
// program's window colour, and F1 for the window's help topic.
void SetUpFixedDialog(QDialog *dialog, const QString &helpTopic);

// The same, with the dialog named for the form registry and its caption set.
void SetUpDialogFrame(QDialog *dialog, const char *formName, const QString &caption,
                      const QString &helpTopic);

// A push button of a dialog, named for the tests; Enter leaves it alone unless the
// dialog makes it the default.
QPushButton *DialogButton(const char *name, const QString &caption, QWidget *parent);
