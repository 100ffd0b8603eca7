/*
 * Checks the server and port texts, runs one blocking SMTP session to get the report, and lets the
 * user cancel it meanwhile. The caller has to ask refusal() first, since query() does not check
 * its input again. While query() runs, m_smtp points to its component, and requestCancel() reaches
 * the session through that pointer.
 */
#include "messages/ServerInformation.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "sending/AccountSettings.h"
#include "sending/GetComputerName.h"
#include "sending/SessionConfiguration.h"
#include "sending/WriteSendStatus.h"

QString ServerInformation::refusal(const QString &server, const QString &port)
{
    if (server.isEmpty())
        return QStringLiteral("Please enter your mail server.");
    // The account's rule for a port, in this window's words: an empty box is no port.
    if (port.isEmpty())
        return QStringLiteral("Please enter your port.");
    if (!AccountSettings::portNumber(port))
        return QStringLiteral("Please enter a valid port.");
    return QString();
}

QString ServerInformation::query(const QString &server, const QString &port)
{
    SmtpComponent smtp;
    // The component lives on this call's stack, so the pointer must be null again before the
    // return, or requestCancel() would use a destroyed object.
    m_smtp = &smtp;
    SessionConfiguration::applyThreadMode(smtp);
    smtp.setMailServer(server);
    smtp.setPort(port);
    smtp.setPipelining(1);
    smtp.setLocalHostName(m_localHostName.isEmpty() ? GetComputerName::LocalComputerName()
                                                    : m_localHostName);
    const int status = smtp.OpenSession(0);
    // This window's table has no row for status 6.
    const QString report = status != 0 ? WriteSendStatus::statusRow(status, false)
                                       : smtp.ServerInfo();
    // The report is taken before the session is closed, and m_smtp is cleared only after that.
    smtp.CloseSession(0);
    m_smtp = nullptr;
    return report;
}

void ServerInformation::requestCancel()
{
    if (!m_smtp)
        return;
    const MessageAnswer answer = Platform::prompts().messageBox(
        QStringLiteral("Are you sure you want to cancel the process?"), MessageIcon::Question,
        MessageButtons::YesNo, QStringLiteral("Postrider"), MessageAnswer::No);
    // The query may have ended while the question was open.
    if (answer != MessageAnswer::Yes || !m_smtp)
        return;
    m_smtp->Abort();
    m_smtp->Finish();
}
