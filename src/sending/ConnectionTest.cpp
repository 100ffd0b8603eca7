#include "sending/ConnectionTest.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "sending/AccountSettings.h"
#include "sending/ComponentFactory.h"
#include "sending/EmailManager.h"
#include "sending/GetComputerName.h"
#include "sending/SessionConfiguration.h"
#include "sending/WriteSendStatus.h"

void ConnectionTest::configure(SmtpComponent &smtp, const AccountFields &f)
{
    SessionConfiguration::applyThreadMode(smtp);
    smtp.setMailServer(f.server);
    // As typed: the component refuses a port out of range, no number at all or
    // none rather than going to its default.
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
    // An empty box is refused as the run refuses an account without a port.
    if (f.port.isEmpty()) {
        Platform::prompts().messageBox(QString::fromLatin1(AccountSettings::IncompleteMessage),
                                       MessageIcon::Exclamation);
        return true;
    }
    if (AccountSettings::portNumber(f.port))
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
    // A status row alone hides what the user can act on: the server's own reply
    // (a 454 to STARTTLS, a 421, a 535 to the log-in) or our reason (a certificate
    // that is not trusted, a port that is none).
    if (const SmtpSession::Failure failure = smtp->lastFailure(); detail && status != 0)
        *detail = WriteSendStatus::failureLines(failure.reply, failure.reason)
                      .join(QLatin1Char('\n'));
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
