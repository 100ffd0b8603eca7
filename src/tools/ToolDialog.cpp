/*
 * Gives the tools' dialogs a common frame, style and help key, and makes their buttons; the dialog
 * passed in is changed in place.
 */
#include "tools/ToolDialog.h"

#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"

#include <QDialog>
#include <QPushButton>

void setUpToolDialog(QDialog *dialog, const char *formName, const QString &caption,
                     const QString &helpTopic)
{
    dialog->setObjectName(QString::fromLatin1(formName));
    dialog->setWindowTitle(caption);
    // CustomizeWindowHint drops the default title bar buttons, so only those listed here are asked
    // for.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ApplyDialogStyle(dialog);
    InstallHelpKey(dialog, helpTopic);
}

QPushButton *toolButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog a push button is auto-default, and Enter would press it while it has the focus.
    button->setAutoDefault(false);
    return button;
}
