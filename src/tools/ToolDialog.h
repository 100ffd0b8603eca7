#pragma once

#include <QString>

class QDialog;
class QPushButton;
class QWidget;

// The frame of the tools' dialogs: fixed, without minimise or maximise box, the
// program's colours, and F1 for the window's help topic.
void setUpToolDialog(QDialog *dialog, const char *formName, const QString &caption,
                     const QString &helpTopic);

// A push button named for the tests.
QPushButton *toolButton(const char *name, const QString &caption, QWidget *parent);
