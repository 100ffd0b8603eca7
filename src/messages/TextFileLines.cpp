#include "messages/TextFileLines.h"

#include <QSaveFile>
#include <QStringEncoder>

bool TextFileLines::write(const QString &path, const QStringList &lines)
{
    QStringEncoder encoder(QStringEncoder::System);
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    // Written aside and renamed into place: a failed write keeps the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}
