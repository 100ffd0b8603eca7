#include "platform/SettingsStore.h"
#include "platform/IniSettingsStore.h"
#include "platform/MemorySettingsStore.h"

#include <QDir>
#include <QStandardPaths>

double SettingAsNumber(const QString &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool digits = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    int end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        bool expDigits = false;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            ++j;
            expDigits = true;
        }
        if (expDigits)
            end = j;
    }
    return text.mid(start, end - start).toDouble();
}

static QString defaultSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

IniSettingsStore::IniSettingsStore()
    : IniSettingsStore(defaultSettingsFolder())
{
}

IniSettingsStore::IniSettingsStore(const QString &folder)
    : m_settings(QDir(folder).filePath(QStringLiteral("%1.ini").arg(SettingsApplication)),
                 QSettings::IniFormat)
{
}

static QString settingsKey(const QString &section, const QString &key)
{
    return section + u'/' + key;
}

QString IniSettingsStore::GetSetting(const QString &section, const QString &key,
                                     const QString &defaultValue) const
{
    return m_settings.value(settingsKey(section, key), defaultValue).toString();
}

void IniSettingsStore::SaveSetting(const QString &section, const QString &key,
                                   const QString &value)
{
    m_settings.setValue(settingsKey(section, key), value);
    m_settings.sync();
}

void IniSettingsStore::DeleteSection(const QString &section)
{
    m_settings.remove(section);
    m_settings.sync();
}

bool IniSettingsStore::HasSetting(const QString &section, const QString &key) const
{
    return m_settings.contains(settingsKey(section, key));
}

QString MemorySettingsStore::GetSetting(const QString &section, const QString &key,
                                        const QString &defaultValue) const
{
    return m_values.value({section.toLower(), key.toLower()}, defaultValue);
}

void MemorySettingsStore::SaveSetting(const QString &section, const QString &key,
                                      const QString &value)
{
    m_values.insert({section.toLower(), key.toLower()}, value);
}

void MemorySettingsStore::DeleteSection(const QString &section)
{
    const QString s = section.toLower();
    for (auto it = m_values.begin(); it != m_values.end();) {
        if (it.key().first == s)
            it = m_values.erase(it);
        else
            ++it;
    }
}

bool MemorySettingsStore::HasSetting(const QString &section, const QString &key) const
{
    return m_values.contains({section.toLower(), key.toLower()});
}
