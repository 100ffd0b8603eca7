#include "shell/ShellForms.h"

#include "platform/FormRegistry.h"
#include "platform/HelpWindow.h"
#include "recipients/GroupManagerForm.h"
#include "recipients/HelpTopic.h"
#include "recipients/ModalRecipientDialogs.h"
#include "sending/SendingForms.h"
#include "content/ContentForms.h"
#include "content/TemplateInsertion.h"
#include "transfer/TransferForms.h"
#include "messages/MessageForms.h"
#include "messages/MessageImport.h"
#include "tools/ToolForms.h"
#include "shell/AboutForm.h"
#include "shell/DocumentCommands.h"
#include "shell/TipForm.h"
#include "shell/TutorialForm.h"

#include <QApplication>

void RegisterShellForms()
{
    FormRegistry::registerForm(QStringLiteral("TipForm"),
                               [](QWidget *owner) { return new TipForm(owner); });
    FormRegistry::registerForm(QStringLiteral("AboutForm"),
                               [](QWidget *owner) { return new AboutForm(owner); });
    FormRegistry::registerForm(QStringLiteral("TutorialForm"),
                               [](QWidget *owner) { return new TutorialForm(owner); });
    FormRegistry::registerForm(QStringLiteral("GroupManagerForm"), [](QWidget *owner) {
        return new GroupManagerForm(nullptr, owner);
    });

    // Each subsystem registers its own windows.
    RegisterSendingForms();
    RegisterContentForms();
    RegisterTransferForms();
    RegisterMessageForms();
    RegisterToolForms();

    // The recipient windows show their help and open the transfer windows through
    // the program's own viewer and registry.
    helpTopicHook() = ShowHelpTopic;
    ModalRecipientDialogs::transferWindowOpener() = [](const QString &formName) {
        QWidget *owner = QApplication::activeModalWidget();
        FormRegistry::showModal(formName, owner ? owner : QApplication::activeWindow());
    };
    // A template replaces the document only after the File menu's save question.
    TemplateInsertion::saveChangesFirst() = DocumentCommands::settleChanges;
    // So does an imported mail message.
    MessageImport::saveChangesFirst() = DocumentCommands::settleChanges;
}
