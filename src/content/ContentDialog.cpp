/*
 * Gives content dialogs their common frame, their button row and their way of refusing input.
 * Controls are looked up by object name, so a dialog must name those it wants focused.
 */
#include "content/ContentDialog.h"

#include "platform/DialogFrame.h"
#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QDialog>
#include <QHBoxLayout>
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

QHBoxLayout *OkCancelRow(QDialog *dialog)
{
    auto *ok = DialogButton("OKButton", QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    auto *cancel = DialogButton("CancelButton", QStringLiteral("Cancel"), dialog);
    // Has no parent yet: the caller must add the row to a layout of the dialog, which then owns
    // it.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    // accept is virtual, so a dialog's own override runs and can store its results before closing.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

void FocusControl(QDialog *dialog, const QString &control)
{
    // The search includes nested children; an unknown name leaves the focus where it was.
    if (auto *widget = dialog->findChild<QWidget *>(control))
        widget->setFocus(Qt::OtherFocusReason);
}

void RefuseAndFocus(QDialog *dialog, const QString &message, const QString &control)
{
    Platform::prompts().messageBox(message, MessageIcon::Exclamation);
    FocusControl(dialog, control);
}
