#include "content/ContentDialog.h"

#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QDialog>
#include <QPushButton>

void SetUpContentDialog(QDialog *dialog, const char *formName, const QString &caption,
                        const QString &helpTopic)
{
    ApplyDialogStyle(dialog);
    dialog->setObjectName(QString::fromLatin1(formName));
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
    InstallHelpKey(dialog, helpTopic);
}

QPushButton *ContentButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

void FocusControl(QDialog *dialog, const QString &control)
{
    if (auto *widget = dialog->findChild<QWidget *>(control))
        widget->setFocus(Qt::OtherFocusReason);
}

void RefuseAndFocus(QDialog *dialog, const QString &message, const QString &control)
{
    Platform::prompts().messageBox(message, MessageIcon::Exclamation);
    FocusControl(dialog, control);
}
