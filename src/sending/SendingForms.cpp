#include "sending/SendingForms.h"

#include "platform/Composer.h"
#include "platform/FormRegistry.h"
#include "sending/HistoryManagerForm.h"
#include "sending/SendMailForm1.h"
#include "sending/ShutDownForm.h"

void RegisterSendingForms()
{
    FormRegistry::registerForm(QStringLiteral("SendMailForm1"), [](QWidget *owner) -> QDialog * {
        if (!mainComposer())
            return nullptr;
        return new SendMailForm1(*mainComposer(), owner);
    });
    FormRegistry::registerForm(QStringLiteral("HistoryManagerForm"),
                               [](QWidget *owner) { return new HistoryManagerForm(owner); });
    FormRegistry::registerForm(QStringLiteral("ShutDownForm"),
                               [](QWidget *owner) { return new ShutDownForm(owner); });
}
