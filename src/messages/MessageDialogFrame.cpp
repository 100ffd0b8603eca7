/*
 * Builds the widgets that the message tools' windows have in common and maps the format buttons to
 * a format code. The code is a button's position in the list that formatGroup fills, checkedFormat
 * reads it back, and outputFilter turns it into a file filter, so all three depend on one order.
 * Nothing is kept here between calls.
 */
#include "messages/MessageDialogFrame.h"

#include "platform/DialogFrame.h"
#include "platform/UserPrompts.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace MessageDialogFrame {


QLineEdit *pathBox(const char *name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setMinimumWidth(300);
    return box;
}

// Both widgets are children of the group and go with it; box and chooser only lend the caller
// pointers to them.
QGroupBox *pathGroup(const QString &title, const char *boxName, const char *buttonName,
                     QWidget *parent, QLineEdit *&box, QPushButton *&chooser)
{
    auto *group = new QGroupBox(title, parent);
    box = pathBox(boxName, group);
    chooser = DialogButton(buttonName, QStringLiteral("..."), group);
    chooser->setFixedWidth(32);
    auto *row = new QHBoxLayout(group);
    row->addWidget(box);
    row->addWidget(chooser);
    return group;
}

// The names must be in the order of the texts below. The list has to come in empty: buttons are
// appended, and a position is later read as the format code.
QGroupBox *formatGroup(const std::array<const char *, 4> &names, QWidget *parent,
                       QList<QRadioButton *> &buttons)
{
    auto *group = new QGroupBox(QStringLiteral("Message Format"), parent);
    auto *row = new QHBoxLayout(group);
    const char *texts[] = {"TEXT", "HTML", "RTF", "XML"};
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(QString::fromLatin1(texts[i]), group);
        radio->setObjectName(QString::fromLatin1(names[i]));
        row->addWidget(radio);
        buttons.append(radio);
    }
    buttons.first()->setChecked(true);
    return group;
}

int checkedFormat(const QList<QRadioButton *> &buttons)
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            return i;
    }
    // With no button checked, or an empty list, the answer is TEXT.
    return 0;
}

// The row has no parent yet, so the caller must put it into a layout or widget that takes it over.
QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

FileDialogRequest messageFileRequest(const QString &title)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = QStringLiteral("Email Files (*.eml);;All Files (*)");
    return request;
}

QString outputFilter(int format)
{
    switch (format) {
    case 1:
        return QStringLiteral("HTML Files (*.html *.htm);;All Files (*)");
    case 2:
        return QStringLiteral("RTF Files (*.rtf);;All Files (*)");
    case 3:
        return QStringLiteral("XML Files (*.xml);;All Files (*)");
    default:
        return QStringLiteral("Text Files (*.txt);;All Files (*)");
    }
}

} // namespace MessageDialogFrame
