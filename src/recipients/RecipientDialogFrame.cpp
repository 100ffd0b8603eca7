#include "recipients/RecipientDialogFrame.h"

#include "recipients/HelpTopic.h"

#include <QDialog>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>

void setUpRecipientDialog(QDialog *dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette p = dialog->palette();
    p.setColor(QPalette::Window, QColor(194, 217, 247));
    dialog->setPalette(p);
    dialog->setAutoFillBackground(true);
    // F1 with any shift state, whichever control has the focus.
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_F1), QKeyCombination(Qt::ShiftModifier, Qt::Key_F1),
          QKeyCombination(Qt::ControlModifier, Qt::Key_F1),
          QKeyCombination(Qt::AltModifier, Qt::Key_F1)}) {
        auto *help = new QShortcut(QKeySequence(key), dialog);
        help->setContext(Qt::WindowShortcut);
        QObject::connect(help, &QShortcut::activated, dialog,
                         [] { showHelpTopic(GroupManagerHelpTopic); });
    }
}
