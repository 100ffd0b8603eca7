#include "tools/ToolForms.h"

#include "platform/FormRegistry.h"
#include "tools/UpdateMainForm.h"

void RegisterToolForms()
{
    FormRegistry::registerForm(QStringLiteral("UpdateMainForm"),
                               [](QWidget *owner) { return new UpdateMainForm(owner); });
}
