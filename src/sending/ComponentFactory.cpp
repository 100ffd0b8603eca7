/*
 * Keeps one replaceable factory for the SMTP component; an emptied std::function yields null
 * instead of throwing std::bad_function_call.
 */
#include "sending/ComponentFactory.h"

#include "components/smtp/SmtpComponent.h"

ComponentFactory &smtpComponentFactory()
{
    static ComponentFactory factory = [] { return std::make_unique<SmtpComponent>(); };
    return factory;
}

std::unique_ptr<SmtpComponent> makeSmtpComponent()
{
    const ComponentFactory &make = smtpComponentFactory();
    return make ? make() : nullptr;
}
