#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// Text to bytes in a MIME charset. The account's charset list holds a few names
// the system's iconv does not know ("hz-gb-2312", "iso-8859-8-i", "iso-ir-149",
// "x-user-defined"); they are written here from their definitions or mapped to
// the iconv charset with the same bytes.
class CharsetCodec
{
public:
    // The bytes of `text` in `charset` (empty: UTF-8), or nothing when the charset
    // is unknown or cannot hold every character. Stateful charsets end in their
    // initial state, so each call's result stands alone.
    static std::optional<QByteArray> encode(const QString &text, const QString &charset);

    // For a stateless charset of one byte a character (windows-125x, iso-8859-x,
    // koi8-x): the byte of every character of the Basic Multilingual Plane, or -1
    // where it has none. Looked up once, it converts many short texts (a run's
    // merged lines) as encode() does, without a look-up each. Null for others.
    static const std::array<qint16, 0x10000> *singleByteTable(const QString &charset);
    // `text` through such a table, written at `out` (room for text.size() bytes):
    // the end, or null where a character has no byte there or is half of a pair
    // (encode() takes the charset's whole way for those).
    static char *appendSingleBytes(const std::array<qint16, 0x10000> &table, char *out,
                                   QStringView text);

    // `text` in UTF-8 as the Encoding Standard writes it, half of a surrogate
    // pair as U+FFFD: the one UTF-8 encoder of a message, so that the same text
    // gives the same bytes whichever way it goes.
    static QByteArray utf8(QStringView text);

    // True when `charset` names a charset we can write.
    static bool isKnown(const QString &charset);

    // Letters, digits and "-_.:" only: the characters of a charset name.
    static bool isWellFormedName(const QString &charset);

    // `bytes` read in `charset`, or nothing when the charset is unknown or the
    // bytes are not valid in it.
    static std::optional<QString> decode(const QByteArray &bytes, const QString &charset);

    // True when the charset's bytes are ASCII wherever the text is ASCII, so that
    // an ASCII-only text can be written unchanged under its label.
    static bool isAsciiCompatible(const QString &charset);
};
