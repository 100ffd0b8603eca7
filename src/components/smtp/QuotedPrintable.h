#pragma once

#include <QByteArray>

#include <utility>
#include <vector>

// Quoted-printable (RFC 2045) byte for byte as GMime's encoder writes it, with
// its line ends made CR LF as GMime makes them when it writes a message, save
// that no line passes the 76 characters that GMime passes with an escaped
// blank or CR at a line's end (a soft break comes first there): a
// run's merged body parts differ in every message and are encoded anew for
// each, and GMime's encoder with its filter stream was the larger part of
// building one.
class QuotedPrintable
{
public:
    static QByteArray encode(const QByteArray &bytes);
    // encode(), written after what `out` holds.
    static void appendEncoded(const char *bytes, qsizetype size, QByteArray &out);

    // A text and its encoded form with where each of its lines ends in both.
    struct Lines
    {
        QByteArray input;
        QByteArray output;
        std::vector<std::pair<qsizetype, qsizetype>> ends;   // (input, output) after each line
    };
    // The same bytes as encode(), taking each line that `previous` holds at the
    // same place as it was encoded there: a run's merged body differs from the
    // last message's only in the lines its tokens stand in, and a line break
    // starts every line afresh.
    static Lines encodeLines(const QByteArray &bytes, const Lines *previous);
};
