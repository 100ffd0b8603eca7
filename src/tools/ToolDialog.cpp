#include "tools/ToolDialog.h"

#include "platform/DialogFrame.h"
#include "platform/DialogStyle.h"

#include <QDialog>
#include <QPushButton>

void setUpToolDialog(QDialog *dialog, const char *formName, const QString &caption,
                     const QString &helpTopic)
{
    SetUpDialogFrame(dialog, formName, caption, helpTopic);
    ApplyDialogStyle(dialog);
}

QPushButton *toolButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}
