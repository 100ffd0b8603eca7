#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The words the user reads for a failure status of the SMTP component.
class WriteSendStatus
{
public:
    static constexpr char LeadLine[] = "There was an error sending your message.";

    // The row text for a status: "Error <n>: ...", or "Error <n>: Unknown Error.".
    // The connection test and the server information look up the table without
    // its row 6.
    static QString statusRow(int status, bool withRow6 = true);

    // What the status row alone does not say, a line each: our reason where one is
    // given, the server's reply that decided the failure, and for a 530 that the
    // server takes mail only after a log-in.
    static QStringList failureLines(const QString &reply, const QString &reason = QString());

    // The lead line, CR LF, the row text; then, a line each, the failure's lines.
    static QString SendErrorText(int status, const QString &reply = QString(),
                                 const QString &reason = QString());

    // Appends one failure to the run report in two steps, as the report shows it:
    // the lead line with CR LF, then the row text with CR LF, the server's reply
    // (failureLines) with CR LF each, and an empty line.
    static void AppendSendErrorToReport(int status,
                                        const std::function<void(const QString &)> &append,
                                        const QString &reply = QString());
    // The same for a recipient that the report names nowhere else (no RCPT TO of
    // it was written): the lead line ends " to <address>.".
    static void AppendSendErrorToReport(int status, const QString &address,
                                        const std::function<void(const QString &)> &append,
                                        const QString &reply = QString());

    static constexpr char ReplyLine[] = "The server's reply: %1";
    static constexpr char LogInNeededLine[] = "The server takes mail only after a log-in.";
};
