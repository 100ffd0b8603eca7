/*
 * Reads single account and sending options through Platform on each call and keeps no copy. The
 * yes-or-no answers (accountGate, accountComplete) are built on the same account read.
 */
#include "sending/AccountSettings.h"

#include "platform/Platform.h"
#include "platform/SettingsStore.h"

QString AccountSettings::account(const QString &key, const QString &defaultValue)
{
    return Platform::settings().GetSetting(QLatin1String(AccountSection), key, defaultValue);
}

QString AccountSettings::advanced(const QString &key, const QString &defaultValue)
{
    return Platform::settings().GetSetting(QLatin1String(AdvancedSection), key, defaultValue);
}

QString AccountSettings::smtpThreadMode()
{
    return Platform::settings().GetSetting(QLatin1String(SmtpThreadSection), QStringLiteral("Mode"),
                                           QStringLiteral("Second"));
}

QString AccountSettings::password()
{
    return Platform::protectedSetting(QLatin1String(AccountSection), QStringLiteral("Password"));
}

bool AccountSettings::accountGate(const QString &key, const QString &defaultValue)
{
    // Only 1 is on; a numeric value of 2 counts as off.
    return SettingAsNumber(account(key, defaultValue)) == 1;
}

std::optional<int> AccountSettings::portNumber(const QString &text)
{
    bool ok = false;
    // Empty text, "25x" and a number too large for qlonglong clear ok; "70000" parses and fails
    // the range; " 587 " gives 587.
    const qlonglong port = text.trimmed().toLongLong(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return int(port);
}

bool AccountSettings::accountComplete()
{
    // Read without a default, so an unset key counts as missing. Only emptiness is tested here,
    // not whether the port is valid.
    for (const char *key : {"Name", "Email", "Server", "Port"}) {
        if (account(QLatin1String(key)).isEmpty())
            return false;
    }
    return true;
}
