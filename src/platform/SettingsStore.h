#pragma once

#include <QString>

// The per-user settings store: text values under application, section and key.
// Every window reads its settings at the moment of use through this seam.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    virtual QString GetSetting(const QString &section, const QString &key,
                               const QString &defaultValue = QString()) const = 0;
    virtual void SaveSetting(const QString &section, const QString &key,
                             const QString &value) = 0;
    virtual void DeleteSection(const QString &section) = 0;
    // True when the key holds a value (even an empty one).
    virtual bool HasSetting(const QString &section, const QString &key) const = 0;
};

// The application name under which the settings are kept.
inline constexpr char SettingsApplication[] = "Postrider Lindel";

// Reads a text "as a number" the way the program always has: leading blanks are
// skipped, then the longest leading decimal number counts; a text without one is 0.
double SettingAsNumber(const QString &text);
