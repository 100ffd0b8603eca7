/*
 * Hands out the program's settings store, prompts and secret protection through one shared Seams
 * object. Each accessor returns the installed pointer, or builds the real implementation the first
 * time it finds none. The two protected-setting functions work through these accessors, so they
 * use whatever doubles are installed at the time of the call.
 */
#include "platform/Platform.h"

#include "platform/IniSettingsStore.h"
#include "platform/ProtectedData.h"
#include "platform/QtUserPrompts.h"
#include "platform/SettingsStore.h"

#include <memory>

namespace {

// The raw pointers are what callers get; the unique_ptrs own only what the accessors built, so an
// installed double is not deleted here.
struct Seams
{
    std::unique_ptr<SettingsStore> ownSettings;
    std::unique_ptr<UserPrompts> ownPrompts;
    std::unique_ptr<ProtectedData> ownProtected;
    SettingsStore *settings = nullptr;
    UserPrompts *prompts = nullptr;
    ProtectedData *protectedData = nullptr;
};

Seams &seams()
{
    static Seams s;
    return s;
}

} // namespace

namespace Platform {

SettingsStore &settings()
{
    Seams &s = seams();
    if (!s.settings) {
        s.ownSettings = std::make_unique<IniSettingsStore>();
        s.settings = s.ownSettings.get();
    }
    return *s.settings;
}

UserPrompts &prompts()
{
    Seams &s = seams();
    if (!s.prompts) {
        s.ownPrompts = std::make_unique<QtUserPrompts>();
        s.prompts = s.ownPrompts.get();
    }
    return *s.prompts;
}

ProtectedData &protectedData()
{
    Seams &s = seams();
    if (!s.protectedData) {
        s.ownProtected = std::make_unique<ProtectedData>();
        s.protectedData = s.ownProtected.get();
    }
    return *s.protectedData;
}

// Passing null to a setter makes the next call of its accessor build a new real implementation.
void setSettings(SettingsStore *store) { seams().settings = store; }
void setPrompts(UserPrompts *prompts) { seams().prompts = prompts; }
void setProtectedData(ProtectedData *data) { seams().protectedData = data; }

QString protectedSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    // Asks for presence, not for text: a key stored with an empty value gives "", not the default.
    if (!settings().HasSetting(section, key))
        return defaultValue;
    return protectedData().unprotect(settings().GetSetting(section, key));
}

bool saveProtectedSetting(const QString &section, const QString &key, const QString &plain)
{
    // An empty secret comes back as an engaged, empty optional, so it is saved as "" and not
    // reported as a failure.
    const std::optional<QString> stored = protectedData().tryProtect(plain);
    if (!stored) {
        prompts().messageBox(QStringLiteral("The %1 could not be stored in protected form: %2. "
                                            "It has not been saved.")
                                 .arg(key.toLower(), protectedData().errorString()),
                             MessageIcon::Exclamation);
        return false;
    }
    settings().SaveSetting(section, key, *stored);
    return true;
}

} // namespace Platform
