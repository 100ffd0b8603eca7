#pragma once

#include <QString>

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

    // The lead line, CR LF, the row text.
    static QString SendErrorText(int status);

    // Appends one failure to the run report in two steps, as the report shows it:
    // the lead line with CR LF, then the row text with CR LF CR LF.
    static void AppendSendErrorToReport(int status,
                                        const std::function<void(const QString &)> &append);
    // The same for a recipient that the report names nowhere else (no RCPT TO of
    // it was written): the lead line ends " to <address>.".
    static void AppendSendErrorToReport(int status, const QString &address,
                                        const std::function<void(const QString &)> &append);
};
