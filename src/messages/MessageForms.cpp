#include "messages/MessageForms.h"

#include "platform/FormRegistry.h"

void RegisterMessageForms()
{
}
