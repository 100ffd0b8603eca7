#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// Runs Python's email package on a saved message and returns its JSON summary
// (see read_message.py); an empty object when the reader failed.
inline QJsonObject readMessage(const QString &path, QString *error = nullptr)
{
    QProcess python;
    python.start(QStringLiteral(POSTRIDER_PYTHON),
                 {QStringLiteral(POSTRIDER_SOURCE_DIR "/tests/components/smtp/read_message.py"), path});
    python.waitForFinished(60000);
    const QByteArray out = python.readAllStandardOutput();
    if (python.exitCode() != 0 && error)
        *error = QString::fromUtf8(python.readAllStandardError());
    return QJsonDocument::fromJson(out).object();
}

// The headers of the summary with the given name (case-insensitive), in order.
inline QStringList headerValues(const QJsonObject &summary, const QString &name)
{
    QStringList values;
    for (const QJsonValue &h : summary.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray pair = h.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            values << pair.at(1).toString();
    }
    return values;
}

inline QJsonArray messageParts(const QJsonObject &summary)
{
    return summary.value(QStringLiteral("parts")).toArray();
}

// The first leaf part of the given MIME type that is not an attachment.
inline QJsonObject partOfType(const QJsonObject &summary, const QString &type)
{
    for (const QJsonValue &p : messageParts(summary)) {
        if (p.toObject().value(QStringLiteral("type")).toString() == type
            && p.toObject().value(QStringLiteral("disposition")).toString()
                != QLatin1String("attachment"))
            return p.toObject();
    }
    return {};
}

inline QByteArray partBytes(const QJsonObject &part)
{
    return QByteArray::fromBase64(part.value(QStringLiteral("base64")).toString().toLatin1());
}

// Text with line ends made LF and the trailing line end removed.
inline QString plainLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// The attachment part with the given file name.
inline QJsonObject attachmentNamed(const QJsonObject &summary, const QString &fileName)
{
    for (const QJsonValue &p : messageParts(summary)) {
        if (p.toObject().value(QStringLiteral("filename")).toString() == fileName)
            return p.toObject();
    }
    return {};
}
