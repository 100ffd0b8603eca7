#include "tools/ToolForms.h"

#include "platform/FormRegistry.h"
#include "tools/AddressConverterForm.h"
#include "tools/DomainToolsForm.h"
#include "tools/MXLookupForm.h"
#include "tools/SupportForm.h"
#include "tools/UpdateMainForm.h"

void RegisterToolForms()
{
    FormRegistry::registerForm(QStringLiteral("DomainToolsForm"),
                               [](QWidget *owner) { return new DomainToolsForm(owner); });
    FormRegistry::registerForm(QStringLiteral("DomainIPForm"), [](QWidget *owner) {
        return new AddressConverterForm(AddressConverterForm::Mode::NameToAddress, owner);
    });
    FormRegistry::registerForm(QStringLiteral("IPDomainForm"), [](QWidget *owner) {
        return new AddressConverterForm(AddressConverterForm::Mode::AddressToName, owner);
    });
    FormRegistry::registerForm(QStringLiteral("MXLookupForm"),
                               [](QWidget *owner) { return new MXLookupForm(owner); });
    FormRegistry::registerForm(QStringLiteral("UpdateMainForm"),
                               [](QWidget *owner) { return new UpdateMainForm(owner); });
    FormRegistry::registerForm(QStringLiteral("SupportForm"),
                               [](QWidget *owner) { return new SupportForm(owner); });
}
