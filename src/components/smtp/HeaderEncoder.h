#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Header texts as they go on the wire. Nothing that comes from outside (subject,
// display names, merge values, added header values) is ever written with a raw CR
// or LF: line breaks become blanks, other control characters are dropped, and
// anything beyond printable ASCII becomes RFC 2047 encoded words.
class HeaderEncoder
{
public:
    enum class Method { Q, B };

    // Encoded words of at most 66 characters each, separated by one blank, or
    // nothing when the charset cannot hold the text. An empty charset is UTF-8.
    static std::optional<QByteArray> encodedWords(const QString &text, const QString &charset,
                                                  Method method);

    // An unstructured header value (Subject, X-Mailer ...). Printable ASCII stays
    // as it is, so encoded words made beforehand pass unchanged; anything else is
    // encoded in `charset` when it can hold the text, else in UTF-8.
    static QByteArray unstructured(const QString &value, const QString &charset);

    // A display name: an atom run, a quoted string, or encoded words.
    static QByteArray phrase(const QString &name, const QString &charset);

    // "Name: value" folded at blanks to lines of about 78 characters, ending in CR LF.
    static QByteArray line(const QByteArray &name, const QByteArray &value);

    // Line breaks to single blanks, other control characters (but tab) dropped.
    static QString singleLine(const QString &text);

    // The most characters a header line may hold (RFC 5322).
    static constexpr qsizetype MaxLineLength = 998;

    // The text's first `count` characters as the user sees them (a letter with
    // its accents, an emoji sequence, a surrogate pair each count as one).
    static QString leftCharacters(const QString &text, qsizetype count);

    // True for a header field name we accept (printable ASCII without ':').
    static bool isValidName(const QString &name);

    // The charset for header words: `preferred` when it can hold the text and
    // writes ASCII unchanged, else UTF-8.
    static QString charsetFor(const QString &text, const QString &preferred);
};
