#include "messages/MessageDialogFrame.h"

#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
#include "platform/UserPrompts.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace MessageDialogFrame {

void setUp(QDialog *dialog, const QString &helpTopic)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ApplyDialogStyle(dialog);
    InstallHelpKey(dialog, helpTopic);
}

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit *pathBox(const char *name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setMinimumWidth(300);
    return box;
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
