#pragma once

class QDialog;
class QString;

// The frame of the account windows: named for the form registry, a fixed dialog
// without minimise or maximise box, and F1 for the window's help topic.
void setUpAccountDialog(QDialog *dialog, const char *formName, const QString &caption,
                        const QString &helpTopic);
