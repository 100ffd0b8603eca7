#include "messages/ServerQuery.h"

#include "components/smtp/SmtpComponent.h"
#include "sending/GetComputerName.h"
#include "sending/SessionConfiguration.h"
#include "sending/WriteSendStatus.h"

QString ServerQuery::checkInput(const QString &server, const QString &port)
{
    if (server.isEmpty())
        return QStringLiteral("Please enter your mail server.");
    if (port.isEmpty())
        return QStringLiteral("Please enter your port.");
    // A port that is no number, or none a server can listen on, cannot be asked.
    bool ok = false;
    const int number = port.toInt(&ok);
    if (!ok || number < 1 || number > 65535)
        return QStringLiteral("Please enter a valid port.");
    return QString();
}

QString ServerQuery::run(const QString &server, const QString &port)
{
    SmtpComponent smtp;
    m_smtp = &smtp;
    SessionConfiguration::applyThreadMode(smtp);
    smtp.setMailServer(server);
    smtp.setPort(port.toInt());
    smtp.setPipelining(1);
    smtp.setLocalHostName(GetComputerName::LocalComputerName());

    const int status = smtp.OpenSession(0);
    // This window has no row for status 6: it reads as an unknown error.
    const QString report = status == 0 ? smtp.ServerInfo() : WriteSendStatus::statusRow(status, false);
    smtp.CloseSession(0);
    m_smtp = nullptr;
    return report;
}

void ServerQuery::cancel()
{
    if (!m_smtp)
        return;
    m_smtp->Abort();
    m_smtp->Finish();
}
