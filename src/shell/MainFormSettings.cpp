/*
 * Translates stored settings into the texts the main window's controls show. Values are compared
 * exactly, case included, and one that is not recognised gives an empty string instead of a
 * default. Defaults apply only through the lookup, which is passed the text to use.
 */
#include "shell/MainFormSettings.h"

#include "platform/SettingsStore.h"

QString MainFormSettings::senderEntry(const SettingsStore &settings)
{
    const QString name = settings.GetSetting(QStringLiteral("Account"), QStringLiteral("Name"));
    const QString email = settings.GetSetting(QStringLiteral("Account"), QStringLiteral("Email"));
    // Both parts are needed: with just a name or just an address there is no sender entry at all.
    if (name.isEmpty() || email.isEmpty())
        return {};
    return name + QStringLiteral(" <") + email + QStringLiteral(">");
}

QString MainFormSettings::sendingMethodText(const QString &method)
{
    if (method == QLatin1String("Personal"))
        return QStringLiteral("Personal Sending");
    if (method == QLatin1String("Bulk"))
        return QStringLiteral("Bulk Sending");
    if (method == QLatin1String("Third"))
        return QStringLiteral("3rd Party Sending");
    return {};
}

// Looks the method up and leaves the mapping to the overload above, so a stored "Bulk" gives "Bulk
// Sending".
QString MainFormSettings::sendingMethodText(const SettingsStore &settings)
{
    return sendingMethodText(settings.GetSetting(QStringLiteral("Account"),
                                                 QStringLiteral("Method"),
                                                 QStringLiteral("Personal")));
}

QString MainFormSettings::formatText(const SettingsStore &settings)
{
    const QString encoding = settings.GetSetting(QStringLiteral("Advanced"),
                                                 QStringLiteral("Encoding"),
                                                 QStringLiteral("MIME"));
    if (encoding == QLatin1String("MIME"))
        return QStringLiteral("HTML");
    if (encoding == QLatin1String("Plain"))
        return QStringLiteral("Text");
    return {};
}

std::optional<QString> MainFormSettings::startupSignature(const SettingsStore &settings)
{
    const QString status = settings.GetSetting(QStringLiteral("Signature"),
                                               QStringLiteral("Status"), QStringLiteral("0"));
    // Compared as a number, not as text; the "0" default means no signature.
    if (SettingAsNumber(status) != 1)
        return std::nullopt;
    // An empty message still comes back as a value, distinct from the nullopt of a signature that
    // is switched off.
    return settings.GetSetting(QStringLiteral("Signature"), QStringLiteral("Message"));
}
