#pragma once

#include "platform/SettingsStore.h"

#include <QSettings>

// The real store: an INI file "Postrider Lindel.ini" in the user's configuration
// folder, or in a folder of the caller's choice (tests).
class IniSettingsStore : public SettingsStore
{
public:
    IniSettingsStore();
    explicit IniSettingsStore(const QString &folder);

    QString GetSetting(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const override;
    void SaveSetting(const QString &section, const QString &key, const QString &value) override;
    void DeleteSection(const QString &section) override;
    bool HasSetting(const QString &section, const QString &key) const override;

    QString fileName() const { return m_settings.fileName(); }

private:
    mutable QSettings m_settings;
};
