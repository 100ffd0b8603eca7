#include "messages/MessageForms.h"

#include "messages/ExtraForm3.h"
#include "messages/ExtraForm5.h"
#include "platform/FormRegistry.h"

void RegisterMessageForms()
{
    FormRegistry::registerForm(QStringLiteral("ExtraForm3"),
                               [](QWidget *owner) { return new ExtraForm3(owner); });
    FormRegistry::registerForm(QStringLiteral("ExtraForm5"),
                               [](QWidget *owner) { return new ExtraForm5(owner); });
}
