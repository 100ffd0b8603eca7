#pragma once

#include <QList>
#include <QString>

#include <array>

class QDialog;
class QHBoxLayout;
class QRadioButton;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
struct FileDialogRequest;

// What the message tools' windows share besides the dialog frame: the read-only path
// boxes that only their "..." button fills, the format group and the button row.
namespace MessageDialogFrame {

// A read-only box, kept out of the tab order's typing but selectable.
QLineEdit *pathBox(const char *name, QWidget *parent);

// A group box holding a path box and its "..." button in one row.
QGroupBox *pathGroup(const QString &title, const char *boxName, const char *buttonName,
                     QWidget *parent, QLineEdit *&box, QPushButton *&chooser);

// The "Message Format" group: TEXT, HTML, RTF and XML, TEXT selected; `buttons` gets
// them in format order (0 to 3).
QGroupBox *formatGroup(const std::array<const char *, 4> &names, QWidget *parent,
                       QList<QRadioButton *> &buttons);
// The format code of the selected button.
int checkedFormat(const QList<QRadioButton *> &buttons);

// The window's push buttons at the right of one row.
QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons);

// "Email Files (*.eml)", then "All Files": the open dialog of every tool.
FileDialogRequest messageFileRequest(const QString &title);

// The filter of a text output of the given format (0 TEXT, 1 HTML, 2 RTF, 3 XML).
QString outputFilter(int format);

} // namespace MessageDialogFrame
