/*
 * Composes a support request and sends it over the user's own account. send makes the component,
 * configure loads it with the account's session settings, recipients and text, and body assembles
 * that text from the description and the optional system and settings blocks. The window also
 * takes its topics and product text from here, so what it shows and what is mailed agree. The
 * blocks are built with CR LF line ends throughout.
 */
#include "tools/SupportRequest.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Composer.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/WindowsVersion.h"
#include "sending/AccountSettings.h"
#include "sending/ComponentFactory.h"
#include "sending/SessionConfiguration.h"
#include "tools/MakerHost.h"
#include "tools/Register.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QScreen>
#include <QStorageInfo>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Takes what follows the last space of the mailer name: a name ending in " 4.2" gives "4.2". The
// version text therefore depends on the mailer name keeping its number last.
QString majorMinor()
{
    // The mailer name ends in the same "major.minor".
    return SessionConfiguration::mailerName().section(QLatin1Char(' '), -1);
}

QStringList driveList()
{
    QStringList drives;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // Volumes that are not ready, such as a drive without a medium, are left out of the list.
        if (volume.isValid() && volume.isReady())
            drives.append(volume.rootPath());
    }
    return drives;
}

} // namespace

const QStringList &SupportRequest::topics()
{
    static const QStringList items = {"Bug Report", "Sales Query", "Support Request",
                                      "Criticism or Complaint", "Product Idea and Suggestion"};
    return items;
}

QString SupportRequest::productText()
{
    return QStringLiteral("Brisvane Postrider Lindel Edition ") + majorMinor();
}

QString SupportRequest::systemInformation()
{
    // Windows NT and its successors define the OS variable and keep the registered owner under the
    // "Windows NT" key; without the variable the older key is read.
    const QString key = qEnvironmentVariableIsEmpty("OS")
                            ? QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion")
                            : QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion");
    const auto root = RegistryReader::Root::LocalMachine;
    const QString owner = Register::GetRegValue(root, key, QStringLiteral("RegisteredOwner"));
    const QString organisation =
        Register::GetRegValue(root, key, QStringLiteral("RegisteredOrganization"));
    QSize screen;
    // QScreen gives its size in device-independent pixels, so the scale factor turns it into real
    // ones: 1280x720 at 1.5 is reported as 1920x1080.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        screen = s->size() * s->devicePixelRatio();

    QString block = QStringLiteral("---System Information---") + CrLf;
    block += QStringLiteral("Operating System: ") + GetWindowsVersionName() + CrLf;
    block += QStringLiteral("Registered to: ") + owner + QStringLiteral(" - ") + organisation
             + CrLf;
    block += QStringLiteral("Windows Directory: ") + qEnvironmentVariable("windir") + CrLf;
    block += QStringLiteral("Screen Resolution: %1x%2").arg(screen.width()).arg(screen.height())
             + CrLf;
    block += QStringLiteral("Available Drives:") + CrLf;
    for (const QString &drive : driveList())
        block += drive.toUpper() + CrLf;
    return block;
}

QString SupportRequest::settingsSummary()
{
    struct Section
    {
        const char *name;
        QStringList keys;
    };
    const QStringList mailKeys = {"Authentication", "Port", "Server", "Timeout"};
    // Each row pairs a settings section with the keys to report, and the report follows this
    // order. A key that is not listed here does not appear in the message, so check what a new one
    // would disclose before adding it.
    const QList<Section> sections = {
        {"Account",
         {"Name", "Email", "Server", "Port", "Auth", "Username", "AuthMode", "Pipeline", "NoAuth",
          "Boundary", "Timeout", "Method", "ToField", "BCCField", "ThirdField", "ThirdPath",
          "HeaderEncoding", "Encoding", "AttachmentEncoding", "CharSet", "AutoWrap", "Wrap",
          "TextPart", "Extended", "DSNNotify", "DSNReturn"}},
        {"Advanced",
         {"Reconnect", "Messages", "Pause", "Time", "CustomHeader", "CustomValue", "ReplyTo",
          "ReturnReceiptTo", "Domain", "DomainName", "Encoding", "Event", "LocalIP"}},
        {"Options", {"Address", "Port", "Proxy", "Timeout", "Tips"}},
        {"Mail-Bounce", mailKeys}, {"Mail-Forwarder", mailKeys}, {"Mail-Responder", mailKeys},
        {"Mail-SPAM", mailKeys}, {"Mail-Subscribe", mailKeys}, {"Mail-Unsubscribe", mailKeys},
        {"SMTP-Thread", {"Mode"}}, {"POP3-Thread", {"Mode"}}, {"IMAP4-Thread", {"Mode"}},
    };

    QString block = QStringLiteral("---Postrider Settings---") + CrLf;
    block += QStringLiteral("Install Path: ") + QCoreApplication::applicationDirPath() + CrLf;
    block += QStringLiteral("Version: ") + majorMinor() + CrLf;
    const SettingsStore &store = Platform::settings();
    for (const Section &section : sections) {
        const QString name = QLatin1String(section.name);
        for (const QString &key : section.keys) {
            // The usual label is section and key, such as "Mail-Bounce-Port". There are two
            // exceptions: a "Mode" key is shown under its section name alone, as "SMTP-Thread",
            // and the "Wrap" key of "Account" is shown as "Account-WrapNumber". Only the label
            // changes; the value is still read under the real section and key.
            QString label = name + QLatin1Char('-') + key;
            if (key == QLatin1String("Mode"))
                label = name;
            else if (name == QLatin1String("Account") && key == QLatin1String("Wrap"))
                label = QStringLiteral("Account-WrapNumber");
            block += label + QStringLiteral(": ") + store.GetSetting(name, key) + CrLf;
        }
    }
    return block;
}

QString SupportRequest::localAddress()
{
    // The first IPv4 address that is not loopback wins, so on a machine with several networks the
    // system's order decides. The loopback address is the answer when there is none.
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

QString SupportRequest::body(const Request &request)
{
    QString description = request.description;
    // Line ends go down to LF first and then up to CR LF, so mixed input comes out even: "a", CR
    // LF, "b", LF, "c" ends with CR LF in both places. The second step alone would turn an
    // existing CR LF into CR CR LF.
    description.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    description.replace(QLatin1Char('\n'), CrLf);
    QString text = QStringLiteral("Sender's IP Address: ") + localAddress() + CrLf + CrLf;
    text += QStringLiteral("---Problem Description---") + CrLf + description + CrLf;
    if (request.includeSystem)
        text += CrLf + systemInformation();
    if (request.includeSettings)
        text += CrLf + settingsSummary();
    return text;
}

void SupportRequest::configure(SmtpComponent &smtp, const Request &request, Composer *composer)
{
    // The session setup comes from the same SessionConfiguration helpers for each part, so the
    // request goes out with the user's configured sender, server, authentication and timeout.
    // Encoding and character set are fixed here instead of being taken from the settings.
    SessionConfiguration::applyThreadMode(smtp);
    SessionConfiguration::applyOptionFlags(smtp);
    SessionConfiguration::applySender(smtp);
    SessionConfiguration::applyServer(smtp);
    SessionConfiguration::applyAuthentication(smtp);
    SessionConfiguration::applyTimeout(smtp);
    smtp.setContentEncoding(1);
    smtp.setCharSet(QStringLiteral("Windows-1252"));
    SessionConfiguration::applyMailer(smtp);
    SessionConfiguration::applyBoundary(smtp);
    // Priority and read receipt belong to the composer, so without one the component keeps its own
    // values for both.
    if (composer) {
        SessionConfiguration::applyPriority(smtp, composer->priority());
        SessionConfiguration::applyReadReceipt(smtp, composer->readReceipt());
    }
    smtp.AddPlainAttachment(request.attachment, 0);
    // The support address serves as display name and address alike.
    smtp.AddRecipient(MakerHost::supportAddress(), MakerHost::supportAddress(),
                      SmtpComponent::To);
    smtp.setSubject(request.topic + QStringLiteral(" - ") + request.product);
    smtp.setBodyFormat(0);
    smtp.setBodyText(body(request));
    // The copy goes to the account's own name and address as a visible Cc, so the recipient of the
    // request sees it too.
    if (request.copyToSender)
        smtp.AddRecipient(AccountSettings::account(QStringLiteral("Name")),
                          AccountSettings::account(QStringLiteral("Email")), SmtpComponent::Cc);
}

int SupportRequest::send(const Request &request, Composer *composer,
                         SmtpSession::Failure *failure)
{
    const std::unique_ptr<SmtpComponent> smtp = makeSmtpComponent();
    // Without a component there is nothing to ask for details, so the status alone tells of the
    // failure and the caller's failure record is left as it was.
    if (!smtp)
        return SmtpComponent::Exception;
    configure(*smtp, request, composer);
    const int status = smtp->Send();
    // Copied out before the return because the component, and its record of the failure, is
    // destroyed when this method ends. A caller that needs no details may pass null.
    if (failure)
        *failure = smtp->lastFailure();
    return status;
}
