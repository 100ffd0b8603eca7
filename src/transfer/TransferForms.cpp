#include "transfer/TransferForms.h"

#include "platform/FormRegistry.h"
#include "transfer/RecipientImportForm.h"

void RegisterTransferForms()
{
    FormRegistry::registerForm(QStringLiteral("RecipientImportForm"),
                               [](QWidget *owner) { return new RecipientImportForm(owner); });
}
