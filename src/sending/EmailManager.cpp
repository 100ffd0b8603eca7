/*
 * Holds the logic of the account dialog apart from its widgets: the choices its lists offer, the
 * values it starts from, the checks on what was entered, and the saving or wiping of the account
 * section. stored supplies a field's value, refuse checks the filled AccountFields, and save
 * writes them. save checks nothing itself, so refuse has to come back empty first. Once their
 * commit succeeds, save and reset also bring the composer, if there is one, in line with the new
 * settings.
 */
#include "sending/EmailManager.h"

#include "platform/Composer.h"
#include "platform/Platform.h"
#include "platform/SettingsSave.h"
#include "platform/SettingsStore.h"
#include "platform/UserPrompts.h"
#include "recipients/CheckEmail.h"
#include "sending/AccountSettings.h"
#include "sending/CharacterSettings.h"

#include <QPair>

namespace {

// One section name for reading, writing and deleting, so that reset removes the section save
// writes to.
const QString Section = QLatin1String(AccountSettings::AccountSection);

// The section's keys in the order OK writes them, with the dialog's defaults.
// HeaderEncoding defaults to "None" here, though the senders read "Quoted Printable".
const QList<QPair<QString, QString>> &keys()
{
    // These rows only feed the defaults in stored; save has its own list of writes, so a new key
    // has to be added in both places.
    static const QList<QPair<QString, QString>> rows = {
        {"Name", ""}, {"Email", ""}, {"Server", ""}, {"Port", "25"}, {"Auth", "0"},
        {"Username", ""}, {"Password", ""}, {"AuthMode", "AUTH LOGIN"}, {"Pipeline", "0"},
        {"NoAuth", "0"}, {"Boundary", "0"}, {"Timeout", "1"}, {"Method", "Personal"},
        {"ToField", "Email Address"}, {"BCCField", "Group"},
        {"ThirdField", "Quiksoft SMTP Express Service"}, {"ThirdPath", ""},
        {"HeaderEncoding", "None"}, {"Encoding", "Quoted Printable"},
        {"AttachmentEncoding", "Base 64"}, {"CharSet", "Western European (Windows)"},
        {"AutoWrap", "0"}, {"Wrap", "76"}, {"TextPart", "1"}, {"Extended", "0"},
        {"DSNNotify", "Do not send command to server"},
        {"DSNReturn", "Do not send command to server"},
    };
    return rows;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Empty fails its own check first; the box takes digits only, so "no number"
// means nothing that reads as one.
std::optional<qlonglong> number(const QString &text)
{
    // ok is also cleared on overflow, so a text of twenty nines is refused rather than wrapped
    // into range.
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

} // namespace

// The chosen text itself is stored and later compared: ConnectionTest::configure turns these three
// into modes 1, 2 and 4. A text reworded only here would match none of them and leave the mode
// unset.
const QStringList &EmailManager::authModes()
{
    static const QStringList items = {"AUTH LOGIN", "CRAM MD5", "NTLM"};
    return items;
}

const QStringList &EmailManager::toFields()
{
    static const QStringList items = {
        "Email Address", "Title", "First Name", "Last Name", "Country", "State",
        "City", "Address 1", "Address 2", "ZIP Code", "Phone", "Fax", "Company",
        "Job Title", "Web Site", "Additional Field 1", "Additional Field 2",
        "Additional Field 3"};
    return items;
}

const QStringList &EmailManager::queuingAgents()
{
    static const QStringList items = {"Quiksoft SMTP Express Service", "Microsoft SMTP Service",
                                      "Ipswitch IMail Server", "Merak Mail Server"};
    return items;
}

// The defaults in keys() for the header, text and attachment encodings are spelled as these items
// are; a changed item needs its default changed as well.
const QStringList &EmailManager::encodings()
{
    static const QStringList items = {"None", "Quoted Printable", "Base 64"};
    return items;
}

QStringList EmailManager::charSets()
{
    // Display names only, in table order, since the display name is what gets stored and what
    // mimeNameFor looks up.
    QStringList names;
    for (const auto &row : CharacterSettings::charsets())
        names.append(row.first);
    return names;
}

// The first item is also the DSNNotify default in keys(), and the first of returnFlags the
// DSNReturn default.
const QStringList &EmailManager::notifyFlags()
{
    static const QStringList items = {
        "Do not send command to server", "Do whatever the server default is",
        "Notify me in all conditions", "Notify me if message fails",
        "Notify me if message is sent", "Notify me if message is delayed", "Do not notify me"};
    return items;
}

const QStringList &EmailManager::returnFlags()
{
    static const QStringList items = {
        "Do not send command to server", "Return whatever the server default is",
        "Return only the header of the message", "Return the full message"};
    return items;
}

QString EmailManager::stored(const QString &key)
{
    // A key without a row is read with an empty default. An unset "Port" shows as "25" here,
    // whereas AccountSettings::accountComplete reads it without a default and takes it as missing.
    QString defaultValue;
    for (const auto &row : keys()) {
        if (row.first == key)
            defaultValue = row.second;
    }
    // save stores the password in protected form, so it has to be read back the same way and not
    // as a plain setting.
    if (key == QLatin1String("Password"))
        return Platform::protectedSetting(Section, key, defaultValue);
    return AccountSettings::account(key, defaultValue);
}

// Stops at the first failure, so the user gets one message at a time. The result names the tab and
// the control to go to; nullopt means that every check passed.
std::optional<EmailManager::Refusal> EmailManager::refuse(const AccountFields &f)
{
    UserPrompts &prompts = Platform::prompts();
    // A null message means the user has already been told, and only the place to go to is
    // returned.
    auto refused = [&prompts](const char *message, Tab tab, const char *focus) {
        if (message)
            prompts.messageBox(QString::fromLatin1(message), MessageIcon::Exclamation);
        return std::optional<Refusal>(Refusal{tab, QString::fromLatin1(focus)});
    };

    if (f.name.isEmpty())
        return refused("Please enter your name.", MailAccountTab, "FullNameTextBox");
    if (!IsValidEmail(f.email))   // tells the user itself
        return refused(nullptr, MailAccountTab, "EmailTextBox");
    if (f.server.isEmpty())
        return refused("Please enter your mail server.", MailAccountTab, "ServerTextBox");
    if (f.port.isEmpty())
        return refused("Please enter your port.", MailAccountTab, "PortTextBox");
    // Blanks around the number pass, as portNumber trims them.
    if (!AccountSettings::portNumber(f.port))
        return refused("Please enter a valid port.", MailAccountTab, "PortTextBox");
    // Username and password are required only when authentication is on; otherwise they may stay
    // empty and are saved like that.
    if (f.auth && f.userName.isEmpty())
        return refused("You must enter the username.", MailAccountTab, "UsernameTextBox");
    if (f.auth && f.password.isEmpty())
        return refused("You must enter the password.", MailAccountTab, "PasswordTextBox");
    if (f.timeout.isEmpty())
        return refused("Please enter your timeout.", SameTab, "TimeoutTextBox");
    const std::optional<qlonglong> timeout = number(f.timeout);
    // Whole minutes, both ends included; ConnectionTest::configure turns 5 into 300 seconds.
    if (!timeout || *timeout < 1 || *timeout > 10)
        return refused("Please enter a valid timeout.", SameTab, "TimeoutTextBox");
    // Each sending method requires only its own field: an empty BCC field matters for "Bulk"
    // alone, an empty queue directory for "Third" alone.
    if (f.method == QLatin1String("Bulk") && f.bccField.isEmpty())
        return refused("You must enter the BCC Field.", SendModeTab, "BCCFieldTextBox");
    if (f.method == QLatin1String("Third") && f.thirdPath.isEmpty())
        return refused("You must enter the queue directory.", SendModeTab, "ThirdCommandButton");
    if (f.wrap.isEmpty())
        return refused("Please enter your wrap characters.", SameTab, "WrapTextBox");
    const std::optional<qlonglong> wrap = number(f.wrap);
    // 32 and 128 themselves are accepted; the default of 76 lies between them.
    if (!wrap || *wrap < 32 || *wrap > 128)
        return refused("Please enter a valid wrap characters.", SameTab, "WrapTextBox");
    return std::nullopt;
}

bool EmailManager::save(const AccountFields &f, Composer *composer)
{
    // Created before the first write, so that the one commit below covers all of them.
    SettingsSave saving;
    SettingsStore &store = Platform::settings();
    auto write = [&store](const char *key, const QString &value) {
        store.SaveSetting(Section, QLatin1String(key), value);
    };
    write("Name", f.name);
    write("Email", f.email);
    write("Server", f.server);
    write("Port", f.port);
    write("Auth", flag(f.auth));
    write("Username", f.userName);
    // The one value that does not go through write, because it is stored protected.
    Platform::saveProtectedSetting(Section, QStringLiteral("Password"), f.password);
    write("AuthMode", f.authMode);
    write("Pipeline", flag(f.pipeline));
    write("NoAuth", flag(f.noAuth));
    write("Boundary", flag(f.boundary));
    write("Timeout", f.timeout);
    write("Method", f.method);
    write("ToField", f.toField);
    write("BCCField", f.bccField);
    write("ThirdField", f.thirdField);
    write("ThirdPath", f.thirdPath);
    write("HeaderEncoding", f.headerEncoding);
    write("Encoding", f.encoding);
    write("AttachmentEncoding", f.attachmentEncoding);
    write("CharSet", f.charSet);
    write("AutoWrap", flag(f.autoWrap));
    write("Wrap", f.wrap);
    write("TextPart", flag(f.textPart));
    write("Extended", flag(f.extended));
    write("DSNNotify", f.dsnNotify);
    write("DSNReturn", f.dsnReturn);
    // On a failed commit the composer is left as it was and does not show settings that were not
    // saved.
    if (!saving.commit())
        return false;

    if (!composer)
        return true;
    composer->setSendingMethod(methodCaption(f.method));
    // Built from the settings rather than from f, so it has to come after the writes.
    composer->setFromEntry(storedFromEntry());
    return true;
}

// False means either that the user declined or that the commit failed; in both cases the composer
// is not touched.
bool EmailManager::reset(Composer *composer)
{
    const MessageAnswer answer = Platform::prompts().messageBox(
        QStringLiteral("You are just about to wipe out all your SMTP settings.\n"
                       "Are you sure you want to proceed?"),
        MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Postrider"),
        MessageAnswer::No);
    if (answer != MessageAnswer::Yes)
        return false;
    SettingsSave saving;
    // With the whole section gone, stored falls back to the defaults in keys().
    Platform::settings().DeleteSection(Section);
    if (!saving.commit())
        return false;
    // An empty entry is passed directly, since storedFromEntry would give " <>" without a name and
    // email.
    if (composer)
        composer->setFromEntry(QString());
    return true;
}

// Any value other than "Bulk" and "Third", the empty one included, counts as personal sending.
QString EmailManager::methodCaption(const QString &method)
{
    if (method == QLatin1String("Bulk"))
        return QStringLiteral("Bulk Sending");
    if (method == QLatin1String("Third"))
        return QStringLiteral("3rd Party Sending");
    return QStringLiteral("Personal Sending");
}

QString EmailManager::storedFromEntry()
{
    // Name "Ann" and email "x" give "Ann <x>"; the name is inserted as stored, without quoting.
    return AccountSettings::account(QStringLiteral("Name")) + QStringLiteral(" <")
           + AccountSettings::account(QStringLiteral("Email")) + QLatin1Char('>');
}
