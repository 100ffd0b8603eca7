#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a saved document. The engine hands the document over as text;
// written back in the wrong encoding a reload would garble every accented letter.
// So the file is written in the charset the document declares, and a character
// that charset cannot hold, or any non-ASCII character of a document that
// declares none, is written as a numeric character reference, which every reader
// decodes alike.
class HtmlEncoding
{
public:
    // The charset named by a meta element before the body, lower case; empty when none.
    static QString declaredCharset(const QString &html);
    static QByteArray encode(const QString &html);
};
