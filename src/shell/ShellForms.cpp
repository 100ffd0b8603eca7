#include "shell/ShellForms.h"

#include "shell/AboutForm.h"
#include "platform/FormRegistry.h"
#include "shell/TipForm.h"
#include "shell/TutorialForm.h"

void RegisterShellForms()
{
    FormRegistry::registerForm(QStringLiteral("TipForm"),
                               [](QWidget *owner) { return new TipForm(owner); });
    FormRegistry::registerForm(QStringLiteral("AboutForm"),
                               [](QWidget *owner) { return new AboutForm(owner); });
    FormRegistry::registerForm(QStringLiteral("TutorialForm"),
                               [](QWidget *owner) { return new TutorialForm(owner); });
}
