#pragma once

#include <QByteArray>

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
};
