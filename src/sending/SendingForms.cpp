/*
 * Ties the names of the sending windows to functions that build them, so that a window can be
 * opened by name without its header. Each function makes a new dialog for the given owner, and two
 * of them can return null instead.
 */
#include "sending/SendingForms.h"

#include "platform/Composer.h"
#include "platform/FormRegistry.h"

#include "sending/EmailManagerForm.h"
#include "sending/HistoryManagerForm.h"
#include "sending/OutlookExpressForm.h"
#include "sending/SendMailForm1.h"
#include "sending/ShutDownForm.h"
#include "sending/ThreadForm.h"

// The lambdas capture nothing, so they stay valid after this function returns.
void RegisterSendingForms()
{
    FormRegistry::registerForm(QStringLiteral("EmailManagerForm"),
                               [](QWidget *owner) { return new EmailManagerForm(owner); });
    // The import window closes itself while loading when it finds no account:
    // it is then never shown and the account dialog follows at once.
    FormRegistry::registerForm(QStringLiteral("OutlookExpressForm"),
                               [](QWidget *owner) -> QDialog * {
                                   auto *form = new OutlookExpressForm(owner);
                                   if (form->hasAccounts())
                                       return form;
                                   // The caller gets only null and could not free the form, so it
                                   // is deleted here.
                                   delete form;
                                   return nullptr;
                               });
    FormRegistry::registerForm(QStringLiteral("ThreadForm"),
                               [](QWidget *owner) { return new ThreadForm(owner); });
    FormRegistry::registerForm(QStringLiteral("SendMailForm1"), [](QWidget *owner) -> QDialog * {
        // The constructor takes the composer by reference, so the pointer must be tested before it
        // is dereferenced.
        if (!mainComposer())
            return nullptr;
        return new SendMailForm1(*mainComposer(), owner);
    });
    FormRegistry::registerForm(QStringLiteral("HistoryManagerForm"),
                               [](QWidget *owner) { return new HistoryManagerForm(owner); });
    // SendMailForm1 passes this exact name to showModal after a normal run; change both together.
    FormRegistry::registerForm(QStringLiteral("ShutDownForm"),
                               [](QWidget *owner) { return new ShutDownForm(owner); });
}
