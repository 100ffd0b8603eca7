#include "sending/SendingForms.h"

#include "platform/FormRegistry.h"

void RegisterSendingForms()
{
}
