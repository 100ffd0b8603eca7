#include "components/smtp/SmtpReply.h"

bool SmtpReply::addLine(const QByteArray &line)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2])
        || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
        m_malformed = true;
        return true;
    }
    const int code = line.left(3).toInt();
    // Every line of one reply carries the same code; a change means the server
    // is confused, and we trust none of it.
    if (!m_lines.isEmpty() && code != m_code) {
        m_malformed = true;
        return true;
    }
    m_code = code;
    m_lines.append(line.mid(4));
    return line.size() == 3 || line[3] == ' ';
}

QByteArray SmtpReply::text() const
{
    return m_lines.join(' ');
}
