#include "tools/ToolForms.h"

#include "platform/FormRegistry.h"
#include "tools/SupportForm.h"
#include "tools/UpdateMainForm.h"

void RegisterToolForms()
{
    FormRegistry::registerForm(QStringLiteral("UpdateMainForm"),
                               [](QWidget *owner) { return new UpdateMainForm(owner); });
    FormRegistry::registerForm(QStringLiteral("SupportForm"),
                               [](QWidget *owner) { return new SupportForm(owner); });
}
