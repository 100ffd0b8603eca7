#pragma once

#include <QByteArray>

// Quoted-printable (RFC 2045) byte for byte as GMime's encoder writes it, with
// its line ends made CR LF as GMime makes them when it writes a message: a
// run's merged body parts differ in every message and are encoded anew for
// each, and GMime's encoder with its filter stream was the larger part of
// building one.
class QuotedPrintable
{
public:
    static QByteArray encode(const QByteArray &bytes);
};
