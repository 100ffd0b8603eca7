#pragma once

class ProtectedData;
class SettingsStore;
class UserPrompts;

#include <QString>

// The program-wide seams. Each starts as the real implementation on first use;
// tests install their doubles (and keep ownership of them).
namespace Platform {

SettingsStore &settings();
UserPrompts &prompts();
ProtectedData &protectedData();

void setSettings(SettingsStore *store);
void setPrompts(UserPrompts *prompts);
void setProtectedData(ProtectedData *data);

// A setting kept in protected form (the account and database passwords): the
// plain text, or the default when the key is absent.
QString protectedSetting(const QString &section, const QString &key,
                         const QString &defaultValue = QString());
// False when the value cannot be protected: then nothing is stored (an empty
// value would lose the secret without a word) and the user has been told.
bool saveProtectedSetting(const QString &section, const QString &key, const QString &plain);

} // namespace Platform
