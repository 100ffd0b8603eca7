#include "content/ContentForms.h"

#include "platform/FormRegistry.h"

void RegisterContentForms()
{
}
