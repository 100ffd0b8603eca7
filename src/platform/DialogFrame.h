#pragma once

class QDialog;
class QString;

// The frame of a modal dialog: named for the form registry, a fixed dialog
// without minimise or maximise box, and F1 for the window's help topic.
void SetUpDialogFrame(QDialog *dialog, const char *formName, const QString &caption,
                      const QString &helpTopic);
