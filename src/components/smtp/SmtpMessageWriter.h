#pragma once

#include <QByteArray>

class SmtpComponent;

// Turns the component's message model into the bytes that are saved and sent:
// our own top-level headers, then the MIME tree written by GMime with CR LF line
// ends and boundaries that carry the component's boundary prefix.
class SmtpMessageWriter
{
public:
    // With `eightBitAllowed` false (a server without 8BITMIME) no part goes out
    // 8-bit: unencoded text that is not ASCII goes quoted-printable.
    // `reuse`, when given and not shared, is written into in place: its memory is
    // already the process's, and a fresh buffer for every message of a run costs
    // as much in page faults as writing the message does.
    static QByteArray write(const SmtpComponent &component, int *status,
                            bool eightBitAllowed = true, QByteArray *reuse = nullptr);

    // True for a boundary prefix made of boundary characters (RFC 2046) alone,
    // short enough that the whole boundary stays within its 70 characters.
    static bool isValidBoundaryPrefix(const QString &prefix);

    // A file's bytes as uuencoded lines ("begin 644 name" ... "end"), LF line ends.
    static QByteArray uuencode(const QByteArray &data, const QString &fileName);
};
