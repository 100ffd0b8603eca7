/*
 * Registers the recipient export and import dialogs with FormRegistry under their class names,
 * each with a factory that creates the form for the owner handed in.
 */
#include "transfer/TransferForms.h"

#include "platform/FormRegistry.h"
#include "transfer/RecipientExportForm.h"
#include "transfer/RecipientImportForm.h"

void RegisterTransferForms()
{
    FormRegistry::registerForm(QStringLiteral("RecipientExportForm"),
                               [](QWidget *owner) { return new RecipientExportForm(owner); });
    FormRegistry::registerForm(QStringLiteral("RecipientImportForm"),
                               [](QWidget *owner) { return new RecipientImportForm(owner); });
}
