#include "content/ContentForms.h"

#include "content/LineForm.h"
#include "content/TableForm.h"
#include "platform/FormRegistry.h"

void RegisterContentForms()
{
    FormRegistry::registerForm(QStringLiteral("TableForm"),
                               [](QWidget *owner) { return new TableForm(owner); });
    FormRegistry::registerForm(QStringLiteral("LineForm"),
                               [](QWidget *owner) { return new LineForm(owner); });
}
