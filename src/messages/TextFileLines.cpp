/*
 * Encodes the lines into one buffer, then hands it to FileSave in one write; no lines give an
 * empty buffer.
 */
#include "messages/TextFileLines.h"

#include "platform/FileSave.h"

#include <QStringEncoder>

bool TextFileLines::write(const QString &path, const QStringList &lines)
{
    QStringEncoder encoder(QStringEncoder::System);
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    return bool(FileSave::write(path, bytes));
}
