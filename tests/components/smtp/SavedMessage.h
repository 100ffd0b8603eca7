#pragma once

#include "MessageReader.h"

#include "components/smtp/SmtpComponent.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QString>

// Writes the bytes to a new file; the path, or empty when it could not be written.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

// A tiny valid PNG.
inline QByteArray pngBytes()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

// Saves the component's message to the path and returns the reader's summary of the
// file; an empty object, with a warning saying why, when saving or reading failed.
inline QJsonObject saveAndRead(SmtpComponent &smtp, const QString &path)
{
    const int status = smtp.SaveMessage(path);
    if (status != 0) {
        qWarning() << "SaveMessage" << status;
        return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != smtp.messageBytes())
        qWarning() << "saved bytes differ in length or content from messageBytes";
    QString error;
    const QJsonObject summary = readMessage(path, &error);
    if (summary.isEmpty())
        qWarning() << "reader failed:" << error;
    return summary;
}
