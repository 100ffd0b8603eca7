#pragma once

#include <QByteArrayView>
#include <QString>

// UTF-8 as text, a U+FEFF at its start kept like any other character: the one
// reading of stored and imported values (QString::fromUtf8 takes a leading
// EF BB BF for a byte-order mark and drops it, one of them).
inline QString Utf8Text(QByteArrayView bytes)
{
    qsizetype marks = 0;
    while (bytes.sliced(3 * marks).startsWith("\xEF\xBB\xBF"))
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(bytes);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(bytes.sliced(3 * marks));
}
