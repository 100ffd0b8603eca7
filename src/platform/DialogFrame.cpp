/*
 * Gives dialogs their shared window flags, colour, help key and names, and makes their buttons.
 */
#include "platform/DialogFrame.h"

#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"

#include <QDialog>
#include <QPushButton>

void SetUpFixedDialog(QDialog *dialog, const QString &helpTopic)
{
    // Setting the flags hides a window that is already shown, so this belongs before the dialog is
    // shown.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ApplyDialogStyle(dialog);
    InstallHelpKey(dialog, helpTopic);
}

void SetUpDialogFrame(QDialog *dialog, const char *formName, const QString &caption,
                      const QString &helpTopic)
{
    dialog->setObjectName(QString::fromLatin1(formName));
    dialog->setWindowTitle(caption);
    SetUpFixedDialog(dialog, helpTopic);
}

QPushButton *DialogButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Qt makes push buttons in a dialog auto-default, so Enter would press whichever has the
    // focus.
    button->setAutoDefault(false);
    return button;
}
