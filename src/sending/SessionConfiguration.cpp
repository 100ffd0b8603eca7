/*
 * Copies stored account settings, plus the composer's priority and read receipt choice, onto an
 * SMTP component. The functions keep no state of their own: each reads texts from the settings,
 * turns them into the component's numbers or strings and calls its setters. Choices are matched by
 * exact text, so a changed spelling in the settings counts as no choice. configureRun chains the
 * steps for a sending run, which opens the session only after it returns.
 */
#include "sending/SessionConfiguration.h"

#include "components/smtp/HeaderEncoder.h"
#include "components/smtp/SmtpComponent.h"
#include "platform/Composer.h"
#include "sending/AccountSettings.h"
#include "sending/CharacterSettings.h"
#include "sending/GetBoundaryMarkPrefix.h"

#include <optional>

namespace {

// The default goes with each call, so steps that read the same key must pass the same one:
// "Encoding" falls back to "Quoted Printable" both in applyContentEncoding and in applyWrapLength.
QString account(const char *key, const char *defaultValue = "")
{
    return AccountSettings::account(QLatin1String(key), QLatin1String(defaultValue));
}

// Spaces around the number are accepted, so " 76 " gives 76; an empty text, "76 chars" or a number
// too large for an int gives nothing.
std::optional<int> asInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Nothing is kept apart from 0, since 0 is the real value for "None" and must still reach the
// setters.
std::optional<int> encodingValue(const QString &text)
{
    if (text == QLatin1String("None"))
        return 0;
    if (text == QLatin1String("Quoted Printable"))
        return 1;
    if (text == QLatin1String("Base 64"))
        return 2;
    return std::nullopt;
}

// Shared by the two cases of applyWrapLength in which the body is not encoded. With the gate off,
// or a text that is no number, the wrap length is not touched.
void applyStoredWrap(SmtpComponent &smtp)
{
    if (!AccountSettings::accountGate(QStringLiteral("AutoWrap"), QStringLiteral("0")))
        return;
    if (const std::optional<int> wrap = asInteger(account("Wrap", "76")))
        smtp.setWrapLength(*wrap);
}

} // namespace

void SessionConfiguration::applyThreadMode(SmtpComponent &smtp)
{
    const QString mode = AccountSettings::smtpThreadMode();
    if (mode == QLatin1String("No"))
        smtp.setThreadMode(2);
    else if (mode == QLatin1String("Single"))
        smtp.setThreadMode(0);
    else if (mode == QLatin1String("Second"))
        smtp.setThreadMode(1);
}

void SessionConfiguration::applyOptionFlags(SmtpComponent &smtp)
{
    const QString noAuth = account("NoAuth", "0");
    const QString extended = account("Extended", "0");
    const bool noAuthOn = noAuth == QLatin1String("1");
    const bool extendedOn = extended == QLatin1String("1");
    // The flags are separate bits, 0x100 for NoAuth and 0x10 for Extended, and 0x110 is both. Two
    // "0" texts make no call, and neither does a "1" beside a text that is neither "0" nor "1".
    if (noAuthOn && extendedOn)
        smtp.setOptionFlags(0x110);
    else if (noAuthOn && extended == QLatin1String("0"))
        smtp.setOptionFlags(0x100);
    else if (noAuth == QLatin1String("0") && extendedOn)
        smtp.setOptionFlags(0x10);
}

void SessionConfiguration::applySender(SmtpComponent &smtp)
{
    // Nothing bounds the name in the settings file, and every message carries
    // it: a name longer than a header line may be is cut to that length.
    smtp.setFromName(HeaderEncoder::leftCharacters(account("Name"), HeaderEncoder::MaxLineLength));
    smtp.setFromAddress(account("Email"));
}

void SessionConfiguration::applyServer(SmtpComponent &smtp)
{
    smtp.setMailServer(account("Server"));
    // As written: a text that is no port is refused by its own words, never
    // taken for the default port.
    smtp.setPort(account("Port", "25"));
}

void SessionConfiguration::applyAuthentication(SmtpComponent &smtp)
{
    // The gate covers more than the log-in: when it is off, pipelining and both DSN settings stay
    // unset too. SendingRun::stopAfterRefusedSender looks for a missing user name to tell that the
    // account sends without a log-in.
    if (!AccountSettings::accountGate(QStringLiteral("Auth"), QStringLiteral("0")))
        return;
    smtp.setUserName(account("Username"));
    smtp.setPassword(AccountSettings::password());

    const QString mode = account("AuthMode", "AUTH LOGIN");
    if (mode == QLatin1String("AUTH LOGIN"))
        smtp.setAuthMode(1);
    else if (mode == QLatin1String("CRAM MD5"))
        smtp.setAuthMode(2);
    else if (mode == QLatin1String("NTLM"))
        smtp.setAuthMode(4);

    const QString pipeline = account("Pipeline", "0");
    if (pipeline == QLatin1String("0"))
        smtp.setPipelining(0);
    else if (pipeline == QLatin1String("1"))
        smtp.setPipelining(1);

    // The values add up as bits: failure 1, sent 2 and delayed 4 make 7 for all conditions, while
    // 8 stands apart for no notice.
    static const QList<QPair<QString, int>> notify = {
        {QStringLiteral("Do whatever the server default is"), 0},
        {QStringLiteral("Notify me in all conditions"), 7},
        {QStringLiteral("Notify me if message fails"), 1},
        {QStringLiteral("Notify me if message is sent"), 2},
        {QStringLiteral("Notify me if message is delayed"), 4},
        {QStringLiteral("Do not notify me"), 8},
    };
    // This default is deliberately in no row, so the setter is not called; that differs from the
    // server default row, which calls it with 0. DSNReturn below works the same way.
    const QString dsnNotify = account("DSNNotify", "Do not send command to server");
    for (const auto &row : notify) {
        if (row.first == dsnNotify)
            smtp.setDsnNotify(row.second);
    }
    static const QList<QPair<QString, int>> giveBack = {
        {QStringLiteral("Return whatever the server default is"), 0},
        {QStringLiteral("Return only the header of the message"), 1},
        {QStringLiteral("Return the full message"), 2},
    };
    const QString dsnReturn = account("DSNReturn", "Do not send command to server");
    for (const auto &row : giveBack) {
        if (row.first == dsnReturn)
            smtp.setDsnReturn(row.second);
    }
}

void SessionConfiguration::applyTimeout(SmtpComponent &smtp)
{
    // Only the plain texts "1" to "10" match: "3" sets 180, while "0", "11" or "03" sets nothing.
    const QString minutes = account("Timeout", "1");
    for (int m = 1; m <= 10; ++m) {
        if (minutes == QString::number(m))
            smtp.setTimeout(60 * m);
    }
}

void SessionConfiguration::applyContentEncoding(SmtpComponent &smtp)
{
    if (const std::optional<int> value = encodingValue(account("Encoding", "Quoted Printable"))) {
        smtp.setContentEncoding(*value);
        smtp.setContentEncoding2(*value);
    }
}

void SessionConfiguration::applyCharSet(SmtpComponent &smtp)
{
    smtp.setCharSet(CharacterSettings::GetCharSet());
}

void SessionConfiguration::applyWrapLength(SmtpComponent &smtp)
{
    // This "Encoding" is the advanced setting that picks MIME or plain; the account's key of the
    // same name, read below, picks the body encoding.
    const QString mode = AccountSettings::advanced(QStringLiteral("Encoding"), QStringLiteral("MIME"));
    if (mode == QLatin1String("MIME")) {
        const QString encoding = account("Encoding", "Quoted Printable");
        // Encoded bodies carry their own line lengths.
        if (encoding == QLatin1String("Quoted Printable") || encoding == QLatin1String("Base 64"))
            smtp.setWrapLength(0);
        else if (encoding == QLatin1String("None"))
            applyStoredWrap(smtp);
    } else if (mode == QLatin1String("Plain")) {
        // The same setting makes the message a plain, non-MIME one.
        smtp.setPlainMessage(true);
        // The account's encoding is not looked at here, so the stored wrap applies whatever it
        // says.
        applyStoredWrap(smtp);
    }
}

QString SessionConfiguration::mailerName()
{
    return QStringLiteral("Brisvane Postrider Lindel %1.%2")
        .arg(POSTRIDER_VERSION_MAJOR).arg(POSTRIDER_VERSION_MINOR);
}

void SessionConfiguration::applyMailer(SmtpComponent &smtp)
{
    smtp.AddHeader(QStringLiteral("X-Mailer"), mailerName());
}

void SessionConfiguration::applyBoundary(SmtpComponent &smtp)
{
    if (AccountSettings::accountGate(QStringLiteral("Boundary"), QStringLiteral("0")))
        smtp.setBoundaryPrefix(GetBoundaryMarkPrefix::NewBoundaryMarkPrefix());
}

void SessionConfiguration::applyPriority(SmtpComponent &smtp, const QString &priorityText)
{
    // The scale runs downwards: the highest priority has the lowest number.
    if (priorityText == QLatin1String("Low"))
        smtp.setPriority(QStringLiteral("5"));
    else if (priorityText == QLatin1String("Normal"))
        smtp.setPriority(QStringLiteral("3"));
    else if (priorityText == QLatin1String("High"))
        smtp.setPriority(QStringLiteral("1"));
}

void SessionConfiguration::applyReadReceipt(SmtpComponent &smtp, bool requested)
{
    // The receipt goes to the same account address that applySender sets as the sender.
    if (requested)
        smtp.AddHeader(QStringLiteral("Disposition-Notification-To"), account("Email"));
}

// Expects a fresh component, as SendingRun makes for each run: a skipped setter would leave an
// earlier run's value in place.
void SessionConfiguration::configureRun(SmtpComponent &smtp, const Composer &composer,
                                        const std::function<void()> &fixHistoryBase)
{
    applyThreadMode(smtp);
    applyOptionFlags(smtp);
    // The callback is optional, and calling an empty std::function would throw. SendingRun uses it
    // to open the report file, so the file is opened before the remaining steps and before the
    // session.
    if (fixHistoryBase)
        fixHistoryBase();
    applySender(smtp);
    applyServer(smtp);
    applyAuthentication(smtp);
    applyTimeout(smtp);
    applyContentEncoding(smtp);
    applyCharSet(smtp);
    applyWrapLength(smtp);
    applyMailer(smtp);
    applyBoundary(smtp);
    applyPriority(smtp, composer.priority());
    applyReadReceipt(smtp, composer.readReceipt());
}
