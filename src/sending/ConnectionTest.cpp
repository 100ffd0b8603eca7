#include "sending/ConnectionTest.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "sending/ComponentFactory.h"
#include "sending/EmailManager.h"
#include "sending/GetComputerName.h"
#include "sending/SessionConfiguration.h"
#include "sending/WriteSendStatus.h"

void ConnectionTest::configure(SmtpComponent &smtp, const AccountFields &f)
{
    SessionConfiguration::applyThreadMode(smtp);
    smtp.setMailServer(f.server);
    // As typed: the component refuses a port out of range or no number at all
    // rather than going to its default. An empty box gives none.
    smtp.setPort(f.port);
    for (int minutes = 1; minutes <= 10; ++minutes) {
        if (f.timeout == QString::number(minutes))
            smtp.setTimeout(60 * minutes);
    }
    if (f.auth) {
        smtp.setUserName(f.userName);
        smtp.setPassword(f.password);
        if (f.authMode == QLatin1String("AUTH LOGIN"))
            smtp.setAuthMode(1);
        else if (f.authMode == QLatin1String("CRAM MD5"))
            smtp.setAuthMode(2);
        else if (f.authMode == QLatin1String("NTLM"))
            smtp.setAuthMode(4);
        smtp.setPipelining(f.pipeline ? 1 : 0);
    }
    smtp.setLocalHostName(GetComputerName::LocalComputerName());
}

bool ConnectionTest::refusesPort(const AccountFields &f)
{
    if (f.port.isEmpty())
        return false;
    bool ok = false;
    const qlonglong port = f.port.trimmed().toLongLong(&ok);
    if (ok && port >= 1 && port <= 65535)
        return false;
    Platform::prompts().messageBox(QStringLiteral("Please enter a valid port."),
                                   MessageIcon::Exclamation);
    return true;
}

int ConnectionTest::run(const AccountFields &fields, SmtpComponent **inFlight, QString *detail)
{
    int status = SmtpComponent::Exception;
    const std::unique_ptr<SmtpComponent> smtp = makeSmtpComponent();
    if (!smtp)
        return status;
    configure(*smtp, fields);
    if (inFlight)
        *inFlight = smtp.get();
    status = smtp->OpenSession(0);
    // "Error 5" alone reads as a fault of the server's conversation; a certificate
    // that is not trusted is something the user can act on.
    if (const SmtpSession::OpeningFailure failure = smtp->openingFailure();
        detail && failure.tls)
        *detail = failure.reason;
    smtp->CloseSession(0);
    if (inFlight)
        *inFlight = nullptr;
    return status;
}

void ConnectionTest::report(int status, const QString &detail)
{
    if (status == SmtpComponent::Ok) {
        Platform::prompts().messageBox(QString::fromLatin1(SuccessText), MessageIcon::Information);
        return;
    }
    QString text = WriteSendStatus::statusRow(status, false);
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    Platform::prompts().messageBox(text, MessageIcon::Exclamation);
}
