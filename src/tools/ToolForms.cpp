#include "tools/ToolForms.h"

#include "platform/FormRegistry.h"

void RegisterToolForms()
{
}
