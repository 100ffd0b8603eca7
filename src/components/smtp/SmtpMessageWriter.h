#pragma once

#include <QByteArray>

class SmtpComponent;

// Turns the component's message model into the bytes that are saved and sent:
// our own top-level headers, then the MIME tree written by GMime with CR LF line
// ends and boundaries that carry the component's boundary prefix.
class SmtpMessageWriter
{
public:
    static QByteArray write(const SmtpComponent &component, int *status);

    // A file's bytes as uuencoded lines ("begin 644 name" ... "end"), LF line ends.
    static QByteArray uuencode(const QByteArray &data, const QString &fileName);
};
