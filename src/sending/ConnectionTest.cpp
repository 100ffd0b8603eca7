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
    // Out of range too: the component refuses it rather than going to its default.
    if (const std::optional<int> port = SessionConfiguration::portNumber(f.port))
        smtp.setPort(*port);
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
    bool ok = false;
    const qlonglong port = f.port.toLongLong(&ok);
    if (!ok || (port >= 1 && port <= 65535))
        return false;
    Platform::prompts().messageBox(QStringLiteral("Please enter a valid port."),
                                   MessageIcon::Exclamation);
    return true;
}

int ConnectionTest::run(const AccountFields &fields, SmtpComponent **inFlight)
{
    int status = SmtpComponent::Exception;
    const std::unique_ptr<SmtpComponent> smtp = makeSmtpComponent();
    if (!smtp)
        return status;
    configure(*smtp, fields);
    if (inFlight)
        *inFlight = smtp.get();
    status = smtp->OpenSession(0);
    smtp->CloseSession(0);
    if (inFlight)
        *inFlight = nullptr;
    return status;
}

void ConnectionTest::report(int status)
{
    if (status == SmtpComponent::Ok)
        Platform::prompts().messageBox(QString::fromLatin1(SuccessText), MessageIcon::Information);
    else
        Platform::prompts().messageBox(WriteSendStatus::statusRow(status, false),
                                       MessageIcon::Exclamation);
}
