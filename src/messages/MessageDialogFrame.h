#pragma once

#include <QString>

class QDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
struct FileDialogRequest;

// What the message tools' windows share: the fixed dialog frame with the program's
// colour and F1 for the window's help topic, named push buttons, and the read-only
// path boxes that only their "..." button fills.
namespace MessageDialogFrame {

void setUp(QDialog *dialog, const QString &helpTopic);

QPushButton *button(const char *name, const QString &caption, QWidget *parent);

// A read-only box, kept out of the tab order's typing but selectable.
QLineEdit *pathBox(const char *name, QWidget *parent);

// "Email Files (*.eml)", then "All Files": the open dialog of every tool.
FileDialogRequest messageFileRequest(const QString &title);

// The filter of a text output of the given format (0 TEXT, 1 HTML, 2 RTF, 3 XML).
QString outputFilter(int format);

} // namespace MessageDialogFrame
