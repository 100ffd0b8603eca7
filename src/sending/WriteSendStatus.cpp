/*
 * Turns a failure status, with the server's reply and a reason where given, into text for the
 * user. statusRow() supplies the fixed sentence and failureLines() the extra lines;
 * SendErrorText() joins them into one string, while the AppendSendErrorToReport() overloads hand
 * them to a callback through appendSendError(). Replies and addresses pass through oneLine()
 * first, so their content cannot add lines to the result.
 */
#include "sending/WriteSendStatus.h"

#include <QList>
#include <QPair>

namespace {

// Pairs rather than an array indexed by status, because the numbers have gaps: 2, 12 to 14 and 23
// have no row. The list is built on the first call and lives until the program ends, so the
// returned reference stays valid.
const QList<QPair<int, QString>> &statusTable()
{
    static const QList<QPair<int, QString>> rows = {
        {1, QStringLiteral("Error 1: An exception has occurred.")},
        {3, QStringLiteral("Error 3: The process has run out of memory.")},
        {4, QStringLiteral("Error 4: An error has occurred due to a problem with the message body or attachments.")},
        {5, QStringLiteral("Error 5: There was a problem initiating the conversation with the mail server.")},
        {6, QStringLiteral("Error 6: There was an error terminating the conversation with the SMTP mail server.")},
        {7, QStringLiteral("Error 7: The from address was not formatted correctly or was rejected by the SMTP "
                           "mail server. Some SMTP mail servers will only accept mail from particular addresses "
                           "or domains. SMTP mail servers may also reject a from address if the server cannot "
                           "successfully do a reverse lookup on the from address.")},
        {8, QStringLiteral("Error 8: An error was reported in response to a recipient address. The SMTP server "
                           "may refuse to handle mail for unknown recipients.")},
        {9, QStringLiteral("Error 9: There was an error connecting to the SMTP mail server.")},
        {10, QStringLiteral("Error 10: There was an error opening a file. If you have specified file "
                            "attachments, ensure that they exist and that you have access to them.")},
        {11, QStringLiteral("Error 11: There was an error reading a file. If you have specified file "
                            "attachments, ensure that they exist and the you have access to them.")},
        {15, QStringLiteral("Error 15: No mail server specified.")},
        {16, QStringLiteral("Error 16: There was a problem with the connection and a socket error occurred.")},
        {17, QStringLiteral("Error 17: Could not resolve host.")},
        {18, QStringLiteral("Error 18: Connected but server sent back bad response.")},
        {19, QStringLiteral("Error 19: Could not create thread.")},
        {20, QStringLiteral("Error 20: The operation cancelled.")},
        {21, QStringLiteral("Error 21: The operation timed-out while the host was being resolved.")},
        {22, QStringLiteral("Error 22: The operation timed-out while connecting.")},
        {24, QStringLiteral("Error 24: ESMTP Authentication failed.")},
        {25, QStringLiteral("Error 25: The selected ESMTP Authentication mode is not supported by the server.")},
        {26, QStringLiteral("Error 26: ESMTP Authentication protocol error.")},
        {27, QStringLiteral("Error 27: Socket Timeout Error.")},
    };
    return rows;
}

// A text from outside as one line of the report: no control character or line
// break of its own.
QString oneLine(QString text)
{
    // Works on the by-value copy and swaps character for character, so the length stays the same:
    // a CR LF pair becomes two replacement characters, and a tab becomes one.
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

QString WriteSendStatus::statusRow(int status, bool withRow6)
{
    // With withRow6 false, status 6 finds no row and ends in the fallback below as "Error 6:
    // Unknown Error.".
    for (const auto &row : statusTable()) {
        if (row.first == 6 && !withRow6)
            continue;
        if (row.first == status)
            return row.second;
    }
    // The result is never empty: status 2, for example, gives "Error 2: Unknown Error.".
    return QStringLiteral("Error ") + QString::number(status) + QStringLiteral(": Unknown Error.");
}

QStringList WriteSendStatus::failureLines(const QString &reply, const QString &reason)
{
    // The order is fixed: reason, reply, log-in hint. An empty argument adds no line, and without
    // a reply there can be no hint, so two empty arguments give an empty list.
    QStringList lines;
    if (!reason.isEmpty())
        lines.append(reason);
    if (reply.isEmpty())
        return lines;
    // The server's text, on one line of its own whatever it holds.
    const QString shown = oneLine(reply);
    // arg() runs once over the template, so a "%1" inside the reply itself stays as it is.
    lines.append(QString::fromLatin1(ReplyLine).arg(shown));
    // RFC 4954: 530 is the answer to a command that needs a log-in first.
    if (shown.startsWith(QLatin1String("530")))
        lines.append(QString::fromLatin1(LogInNeededLine));
    return lines;
}

QString WriteSendStatus::SendErrorText(int status, const QString &reply, const QString &reason)
{
    // Each further line brings its CR LF in front, so the text ends without a line break. Status 7
    // with a reply of "530 Log in" and no reason gives four lines: the lead, the row, the reply
    // and the log-in hint.
    QString text = QLatin1String(LeadLine) + QStringLiteral("\r\n") + statusRow(status);
    for (const QString &line : failureLines(reply, reason))
        text += QStringLiteral("\r\n") + line;
    return text;
}

namespace {

// The failure's lead line, then its status row, the server's reply and a blank
// line, as two appends.
void appendSendError(const QString &lead, int status, const QString &reply,
                     const std::function<void(const QString &)> &append)
{
    // Calling an empty std::function would throw, so without a receiver nothing is built or sent.
    if (!append)
        return;
    // The callback is called exactly twice, first with the lead line alone. Whoever receives the
    // text can rely on that split.
    append(lead + QStringLiteral("\r\n"));
    QString block = WriteSendStatus::statusRow(status) + QStringLiteral("\r\n");
    for (const QString &line : WriteSendStatus::failureLines(reply))
        block += line + QStringLiteral("\r\n");
    // The block already ends with a CR LF, so this second one makes the blank line that separates
    // the failure from what follows. Status 17 without a reply gives the row text and two CR LF.
    append(block + QStringLiteral("\r\n"));
}

} // namespace

void WriteSendStatus::AppendSendErrorToReport(int status,
                                              const std::function<void(const QString &)> &append,
                                              const QString &reply)
{
    appendSendError(QLatin1String(LeadLine), status, reply, append);
}

void WriteSendStatus::AppendSendErrorToReport(int status, const QString &address,
                                              const std::function<void(const QString &)> &append,
                                              const QString &reply)
{
    // The same check as in appendSendError(), made here before the address is processed.
    if (!append)
        return;
    // An address from the database is shown on one line of its own, whatever it holds.
    const QString shown = oneLine(address);
    // Joined with + instead of arg(), so a percent sign in the address has no special meaning.
    // This lead stands in place of LeadLine, not after it.
    appendSendError(QStringLiteral("There was an error sending your message to <") + shown
                        + QStringLiteral(">."),
                    status, reply, append);
}
