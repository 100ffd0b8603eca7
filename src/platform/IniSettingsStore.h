#pragma once

#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QMap>

#include <functional>

// The real store: an INI file "Postrider Lindel.ini" in the user's configuration
// folder, or in a folder of the caller's choice (tests). It is read with Qt's own
// INI reader, so that what an earlier installation stored stays readable, and
// every change is written whole through the one save routine: on disk before it
// replaces the old file, or not at all and said why. The texts in memory are
// those of the file: a change that could not be written is dropped. The file is
// read once, when the store is made (the program makes one): Qt's reader keeps
// what it read of a file until the file's size or time changes.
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
    void beginBatch() override;
    bool commitBatch() override;
    QString location() const override;

    QString fileName() const { return m_fileName; }

    // Section, then key, then text; keys outside any section under "General".
    using Sections = QMap<QString, QMap<QString, QString>>;
    // The file's bytes for these texts, in the form Qt's INI reader reads back.
    static QByteArray iniBytes(const Sections &sections);

private:
    void change(const std::function<void(Sections &)> &edit);
    bool write(const Sections &sections);

    QString m_fileName;
    Sections m_values;       // what the file holds
    Sections m_batch;        // the file as the open batch leaves it
    int m_batchDepth = 0;
    bool m_batchChanged = false;
};
