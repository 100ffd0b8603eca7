#include "transfer/TransferForms.h"

#include "platform/FormRegistry.h"

void RegisterTransferForms()
{
}
