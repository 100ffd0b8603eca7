/*
 * Maps four form names to functions that build the form for a given owner, so nothing is
 * constructed until such a function is called.
 */
#include "tools/ToolForms.h"

#include "platform/FormRegistry.h"
#include "tools/AddressConverterForm.h"
#include "tools/DomainToolsForm.h"
#include "tools/MXLookupForm.h"

void RegisterToolForms()
{
    FormRegistry::registerForm(QStringLiteral("DomainToolsForm"),
                               [](QWidget *owner) { return new DomainToolsForm(owner); });
    // One class serves both directions of lookup; the mode bound here is the sole difference
    // between this name and the next.
    FormRegistry::registerForm(QStringLiteral("DomainIPForm"), [](QWidget *owner) {
        return new AddressConverterForm(AddressConverterForm::Mode::NameToAddress, owner);
    });
    FormRegistry::registerForm(QStringLiteral("IPDomainForm"), [](QWidget *owner) {
        return new AddressConverterForm(AddressConverterForm::Mode::AddressToName, owner);
    });
    FormRegistry::registerForm(QStringLiteral("MXLookupForm"),
                               [](QWidget *owner) { return new MXLookupForm(owner); });
}
