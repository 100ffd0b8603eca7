/*
 * Registers a factory under each content dialog's name, so that the dialogs can be opened by name
 * without the opener knowing their classes. Three need just an owner widget; the other four also
 * take the message editor and share one factory template.
 */
#include "content/ContentForms.h"

#include "content/BodyForm.h"
#include "content/DateTimeForm.h"
#include "content/LineForm.h"
#include "content/PropertiesForm.h"
#include "content/SignatureManagerForm.h"
#include "content/TableForm.h"
#include "content/TemplateForm.h"
#include "platform/Composer.h"
#include "platform/FormRegistry.h"

namespace {

// The windows that work on the message document find it through the main
// window's composer; before the main window has loaded they do not open.
template <typename Form>
FormRegistry::Factory onMessageDocument()
{
    // The composer is asked for each time a form is opened, not at registration, so registering
    // may come before the main window exists. A null result means no form was made, and whoever
    // calls the factory must expect it.
    return [](QWidget *owner) -> QDialog * {
        Composer *composer = mainComposer();
        return composer ? new Form(composer->editor(), owner) : nullptr;
    };
}

} // namespace

void RegisterContentForms()
{
    FormRegistry::registerForm(QStringLiteral("TableForm"),
                               [](QWidget *owner) { return new TableForm(owner); });
    FormRegistry::registerForm(QStringLiteral("LineForm"),
                               [](QWidget *owner) { return new LineForm(owner); });
    FormRegistry::registerForm(QStringLiteral("SignatureManagerForm"),
                               [](QWidget *owner) { return new SignatureManagerForm(owner); });
    FormRegistry::registerForm(QStringLiteral("BodyForm"), onMessageDocument<BodyForm>());
    FormRegistry::registerForm(QStringLiteral("DateTimeForm"), onMessageDocument<DateTimeForm>());
    FormRegistry::registerForm(QStringLiteral("TemplateForm"), onMessageDocument<TemplateForm>());
    FormRegistry::registerForm(QStringLiteral("PropertiesForm"),
                               onMessageDocument<PropertiesForm>());
}
