#include "transfer/TransferForms.h"

#include "platform/FormRegistry.h"
#include "transfer/RecipientExportForm.h"

void RegisterTransferForms()
{
    FormRegistry::registerForm(QStringLiteral("RecipientExportForm"),
                               [](QWidget *owner) { return new RecipientExportForm(owner); });
}
