#pragma once

#include <QByteArray>
#include <QList>

// One server reply, gathered line by line: "250-" lines continue it, the line
// with a blank (or nothing) after the code ends it.
class SmtpReply
{
public:
    // Adds one line without its CR LF. Returns true when the reply is complete,
    // also for a malformed line, which ends the reply at once.
    bool addLine(const QByteArray &line);

    bool isMalformed() const { return m_malformed; }
    int code() const { return m_code; }
    // The text of every line after the code and its separator.
    const QList<QByteArray> &lines() const { return m_lines; }
    QByteArray text() const;

    bool isPositive() const { return m_code >= 200 && m_code < 300; }
    bool isIntermediate() const { return m_code >= 300 && m_code < 400; }

private:
    int m_code = 0;
    bool m_malformed = false;
    QList<QByteArray> m_lines;
};
