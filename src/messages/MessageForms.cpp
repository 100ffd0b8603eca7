/*
 * Ties each form name to a function that creates the window for a given owner. The import and
 * export windows also need the main composer, which is looked up at creation.
 */
#include "messages/MessageForms.h"

#include "messages/ExtraForm1.h"
#include "messages/ExtraForm2.h"
#include "messages/ExtraForm3.h"
#include "messages/ExtraForm4.h"
#include "messages/ExtraForm5.h"
#include "platform/Composer.h"
#include "platform/FormRegistry.h"

void RegisterMessageForms()
{
    FormRegistry::registerForm(QStringLiteral("ExtraForm1"),
                               [](QWidget *owner) { return new ExtraForm1(owner); });
    FormRegistry::registerForm(QStringLiteral("ExtraForm2"), [](QWidget *owner) -> QDialog * {
        // Asked for when the window is created, so registration may run before a composer exists.
        // The form takes a reference, so without a composer the result is null.
        Composer *composer = mainComposer();
        return composer ? new ExtraForm2(*composer, owner) : nullptr;
    });
    FormRegistry::registerForm(QStringLiteral("ExtraForm3"), [](QWidget *owner) -> QDialog * {
        Composer *composer = mainComposer();
        return composer ? new ExtraForm3(*composer, owner) : nullptr;
    });
    FormRegistry::registerForm(QStringLiteral("ExtraForm4"),
                               [](QWidget *owner) { return new ExtraForm4(owner); });
    FormRegistry::registerForm(QStringLiteral("ExtraForm5"),
                               [](QWidget *owner) { return new ExtraForm5(owner); });
}
