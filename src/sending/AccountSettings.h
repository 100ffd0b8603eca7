#pragma once

#include <QString>

#include <optional>

// The account and sending options as the settings store keeps them. There is no
// settings object: every operation reads the keys it needs at the moment it runs,
// each with its own default, so a saved change applies to the next operation.
class AccountSettings
{
public:
    static constexpr char AccountSection[] = "Account";
    static constexpr char AdvancedSection[] = "Advanced";
    static constexpr char SmtpThreadSection[] = "SMTP-Thread";

    // Account\<key>, Advanced\<key>, SMTP-Thread\Mode (default "Second").
    static QString account(const QString &key, const QString &defaultValue = QString());
    static QString advanced(const QString &key, const QString &defaultValue = QString());
    static QString smtpThreadMode();

    // Account\Password in plain text, from its protected form.
    static QString password();

    // On/off settings that gate a step count as on when their numeric value is 1.
    static bool accountGate(const QString &key, const QString &defaultValue);

    // A port as a box or the settings hold it: a decimal number from 1 to 65535,
    // blanks around it aside. Nothing for the empty text or any other.
    static std::optional<int> portNumber(const QString &text);

    // Account\Name, Email, Server and Port all hold a text: what every operation
    // that reaches the mail server with the account needs (a run, the support
    // request). An empty port is none, never the default port.
    static bool accountComplete();
    static constexpr char IncompleteMessage[] =
        "Please fill out the Mail Account section in Email Manager.";
};
