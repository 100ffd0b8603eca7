#include "platform/DialogFrame.h"

#include "platform/HelpWindow.h"

#include <QDialog>

void SetUpDialogFrame(QDialog *dialog, const char *formName, const QString &caption,
                      const QString &helpTopic)
{
    dialog->setObjectName(QString::fromLatin1(formName));
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    InstallHelpKey(dialog, helpTopic);
}
