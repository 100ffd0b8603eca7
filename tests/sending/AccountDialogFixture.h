#pragma once

#include "FixtureComposer.h"

#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ProtectedData.h"
#include "platform/ScriptedPrompts.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A settings store that also keeps the order of its writes.
class RecordingSettingsStore : public MemorySettingsStore
{
public:
    QStringList writes;   // "Section\Key"

    void SaveSetting(const QString &section, const QString &key, const QString &value) override
    {
        writes.append(section + QLatin1Char('\\') + key);
        MemorySettingsStore::SaveSetting(section, key, value);
    }
};

// The main window's composer, keeping the sending method it is given.
class AccountComposer : public FixtureComposer
{
public:
    QString method = QStringLiteral("Personal Sending");
    void setSendingMethod(const QString &text) override { method = text; }
};

// Fresh settings, scripted prompts, a key of its own and the main window's
// composer for every test of the account windows.
class AccountDialogFixture
{
public:
    AccountDialogFixture()
        : protectedData(std::make_unique<ProtectedData>(keyFolder.filePath(QStringLiteral("key"))))
    {
        Platform::setProtectedData(protectedData.get());
        reset();
    }

    ~AccountDialogFixture()
    {
        Platform::setSettings(nullptr);
        Platform::setPrompts(nullptr);
        Platform::setProtectedData(nullptr);
        mainComposer() = nullptr;
    }

    void reset()
    {
        store = std::make_unique<RecordingSettingsStore>();
        prompts = std::make_unique<ScriptedPrompts>();
        composer = std::make_unique<AccountComposer>();
        Platform::setSettings(store.get());
        Platform::setPrompts(prompts.get());
        mainComposer() = composer.get();
    }

    QString account(const char *key) const
    {
        return store->GetSetting(QStringLiteral("Account"), QLatin1String(key));
    }

    QTemporaryDir keyFolder;
    std::unique_ptr<ProtectedData> protectedData;
    std::unique_ptr<RecordingSettingsStore> store;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<AccountComposer> composer;
};
