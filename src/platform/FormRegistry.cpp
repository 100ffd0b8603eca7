#include "platform/FormRegistry.h"

#include "platform/StandInForm.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

namespace {

struct Registry
{
    QHash<QString, FormRegistry::Factory> factories;
    FormRegistry::Runner runner;
};

Registry &registry()
{
    // Built at the first call, so a registration made during static initialisation finds it ready.
    static Registry r;
    return r;
}

struct Known
{
    const char *name;
    const char *caption;
};

// The windows of the other subsystems the main window opens, with their captions.
constexpr Known KnownForms[] = {
    {"EmailManagerForm", "Email Manager"},
    {"OutlookExpressForm", "Import Outlook Express Account"},
    {"HistoryManagerForm", "History Manager"},
    {"SendMailForm1", "Personal Email Sending"},
    {"ThreadForm", "Thread Options"},
    {"BodyForm", "Body"},
    {"LineForm", "Line"},
    {"TableForm", "Table"},
    {"SignatureManagerForm", "Signature Manager"},
    {"PropertiesForm", "Properties"},
    {"DateTimeForm", "Insert Date and Time"},
    {"TemplateForm", "Insert Email Template"},
    {"RecipientImportForm", "Import Recipients"},
    {"RecipientExportForm", "Export Recipients"},
    {"ExtraForm1", "Print Mail Message"},
    {"ExtraForm2", "Import Mail Message"},
    {"ExtraForm3", "Export Mail Message"},
    {"ExtraForm4", "Extract Mail Message"},
    {"ExtraForm5", "SMTP Server Information"},
    {"DomainToolsForm", "Domain Tools"},
    {"SupportForm", "Technical Support"},
    {"UpdateMainForm", "Check for Updates"},
    {"GroupManagerForm", "Group Manager"},
};

} // namespace

void FormRegistry::registerForm(const QString &name, Factory factory)
{
    // A second registration under the same name replaces the first.
    registry().factories.insert(name, std::move(factory));
}

bool FormRegistry::isRegistered(const QString &name)
{
    return registry().factories.contains(name);
}

void FormRegistry::setRunner(Runner runner)
{
    registry().runner = std::move(runner);
}

QString FormRegistry::caption(const QString &name)
{
    for (const Known &k : KnownForms)
        if (name == QLatin1String(k.name))
            return QString::fromLatin1(k.caption);
    return {};
}

QStringList FormRegistry::knownNames()
{
    QStringList names;
    for (const Known &k : KnownForms)
        names << QString::fromLatin1(k.name);
    return names;
}

int FormRegistry::showModal(const QString &name, QWidget *owner)
{
    QDialog *window = nullptr;
    if (const auto it = registry().factories.constFind(name); it != registry().factories.cend())
        window = (*it)(owner);
    else if (const QString title = caption(name); !title.isEmpty())
        window = new StandInForm(name, title, owner);
    if (!window)
        return QDialog::Rejected;
    if (window->objectName().isEmpty())
        window->setObjectName(name);
    // The window may be destroyed while it runs, by its owner for example. The guard is then null
    // and the delete does nothing, where a plain pointer would be deleted twice.
    QPointer<QDialog> guard(window);
    const int result = registry().runner ? registry().runner(name, window) : window->exec();
    delete guard.data();
    return result;
}
