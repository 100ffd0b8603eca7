#pragma once

#include <QString>

class MailMessage;

// The message body in the formats other than text and HTML.
class BodyFormats
{
public:
    // A plain RTF document of the text: one paragraph per line, every character
    // outside ASCII as its Unicode escape.
    static QString rtf(const QString &text);

    // An XML document of the message: subject, sender and recipients, date, the
    // text body and the list of parts.
    static QString xml(const MailMessage &message, const QString &date);
};
