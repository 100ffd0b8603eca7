#pragma once

#include "platform/SettingsStore.h"

#include <QMap>
#include <QPair>

// Test double: settings kept in memory.
class MemorySettingsStore : public SettingsStore
{
public:
    QString GetSetting(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const override;
    void SaveSetting(const QString &section, const QString &key, const QString &value) override;
    void DeleteSection(const QString &section) override;
    bool HasSetting(const QString &section, const QString &key) const override;

    // From now on every write fails for this reason, as on a full disk, and
    // changes nothing; an empty reason lets them through again.
    void failWrites(const QString &reason) { m_failure = reason; }

private:
    bool refused();

    QString m_failure;
    QMap<QPair<QString, QString>, QString> m_values;
};
