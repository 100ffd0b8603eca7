/*
 * Reads mail accounts from the current user's registry and copies a chosen one into the program's
 * settings. findAccounts() collects the subkey names first, then opens each subkey in turn and
 * drops those that readAccount() finds incomplete. importAccount() is a separate, later step: it
 * takes an account already read, saves it, and refreshes the composer's From entry once the commit
 * has succeeded.
 */
#include "sending/OutlookExpressImport.h"

#include "platform/Composer.h"
#include "platform/Platform.h"
#include "platform/SettingsSave.h"
#include "platform/Registry.h"
#include "platform/SettingsStore.h"
#include "sending/AccountSettings.h"
#include "sending/EmailManager.h"

#include <QStringList>

namespace {

// Buffers of 255, counted with the NUL: names in characters, data in bytes.
constexpr int NameCapacity = 255;
constexpr int DataCapacity = 255;

using Result = RegistryReader::Result;
using Root = RegistryReader::Root;

QStringList accountKeys(RegistryReader &registry)
{
    QStringList names;
    const auto key = registry.openKey(Root::CurrentUser,
                                      QLatin1String(OutlookExpressImport::AccountsKey));
    if (!key)
        return names;
    // The index advances after MoreData as well, so one long name does not hide the keys behind
    // it. Any other failure ends the loop, and the names gathered so far are still returned.
    for (int index = 0;; ++index) {
        QString name;
        const Result result = registry.enumKey(*key, index, NameCapacity, &name);
        if (result == Result::Success)
            names.append(name);
        else if (result != Result::MoreData)   // too long a name is passed over
            break;
    }
    registry.closeKey(*key);
    return names;
}

std::optional<OutlookExpressAccount> readAccount(RegistryReader &registry, const QString &subKey)
{
    const auto key = registry.openKey(
        Root::CurrentUser,
        QLatin1String(OutlookExpressImport::AccountsKey) + QLatin1Char('\\') + subKey);
    if (!key)
        return std::nullopt;
    OutlookExpressAccount account;
    for (int index = 0;; ++index) {
        RegistryReader::Value value;
        const Result result = registry.enumValue(*key, index, NameCapacity, DataCapacity, &value);
        // Skips this value only. With the NUL counted, a name of 254 characters fits and one of
        // 255 does not.
        if (result == Result::MoreData)
            continue;
        if (result != Result::Success)
            break;
        if (value.data.isEmpty())
            continue;
        // Value names are matched exactly, letter case included.
        const QString text = RegistryReader::text(value.data);
        if (value.name == QLatin1String("Account Name"))
            account.accountName = text;
        else if (value.name == QLatin1String("SMTP Display Name"))
            account.displayName = text;
        else if (value.name == QLatin1String("SMTP Email Address"))
            account.emailAddress = text;
        else if (value.name == QLatin1String("SMTP Server"))
            account.server = text;
    }
    registry.closeKey(*key);
    // Only these three are required. An account without an account name is still returned, and its
    // list entry is then blank.
    if (account.displayName.isEmpty() || account.emailAddress.isEmpty()
        || account.server.isEmpty())
        return std::nullopt;
    return account;
}

} // namespace

QList<OutlookExpressAccount> OutlookExpressImport::findAccounts(RegistryReader &registry)
{
    QList<OutlookExpressAccount> accounts;
    for (const QString &subKey : accountKeys(registry)) {
        if (const auto account = readAccount(registry, subKey))
            accounts.append(*account);
    }
    return accounts;
}

bool OutlookExpressImport::importAccount(const OutlookExpressAccount &account, Composer *composer)
{
    SettingsSave saving;
    const QString section = QLatin1String(AccountSettings::AccountSection);
    SettingsStore &store = Platform::settings();
    store.SaveSetting(section, QStringLiteral("Name"), account.displayName);
    store.SaveSetting(section, QStringLiteral("Email"), account.emailAddress);
    store.SaveSetting(section, QStringLiteral("Server"), account.server);
    store.SaveSetting(section, QStringLiteral("Port"), QStringLiteral("25"));
    if (!saving.commit())
        return false;
    // This has to follow the commit, because the entry is built from the stored settings and not
    // from `account`. Without a composer the settings are still written and the import counts as
    // successful.
    if (composer)
        composer->setFromEntry(EmailManager::storedFromEntry());
    return true;
}
