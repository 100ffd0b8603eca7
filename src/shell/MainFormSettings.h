#pragma once

#include <QString>
#include <optional>

class SettingsStore;

// What the main window's load takes from the settings.
class MainFormSettings
{
public:
    // "Name <address>" when Account\Name and Account\Email are both set, else empty.
    static QString senderEntry(const SettingsStore &settings);
    // The SendingMethodComboBox entry for a stored Account\Method, empty for none.
    static QString sendingMethodText(const QString &method);
    // The entry for Account\Method (default "Personal").
    static QString sendingMethodText(const SettingsStore &settings);
    // "HTML" for Advanced\Encoding "MIME" (the default), "Text" for "Plain", else empty.
    static QString formatText(const SettingsStore &settings);
    // The signature HTML a new document starts with when Signature\Status is 1.
    static std::optional<QString> startupSignature(const SettingsStore &settings);
};
