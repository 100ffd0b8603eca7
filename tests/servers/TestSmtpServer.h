#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

// The SMTP test server that ctest starts as the fixture "smtp_server": where it
// listens and what it saw. Tests set the faults they want through the words of
// their EHLO name (see tests/servers/smtp_test_server.py) and find their own
// events by that name, so that tests running side by side never meet.
class TestSmtpServer
{
public:
    TestSmtpServer()
    {
        QFile file(QDir(qEnvironmentVariable("POSTRIDER_SMTP_SERVER_DIR"))
                       .filePath(QStringLiteral("server.json")));
        if (file.open(QIODevice::ReadOnly))
            m_info = QJsonDocument::fromJson(file.readAll()).object();
    }

    bool isRunning() const { return !m_info.isEmpty(); }
    int port() const { return m_info.value(QLatin1String("port")).toInt(); }
    int tlsPort() const { return m_info.value(QLatin1String("tls_port")).toInt(); }
    int badGreetingPort() const { return m_info.value(QLatin1String("bad_greeting_port")).toInt(); }
    // The hostile servers: a greeting without a line end, one without an end of
    // its continuation lines, and an EHLO reply that trickles a line a second.
    int floodLinePort() const { return m_info.value(QLatin1String("flood_line_port")).toInt(); }
    int floodReplyPort() const { return m_info.value(QLatin1String("flood_reply_port")).toInt(); }
    int tricklePort() const { return m_info.value(QLatin1String("trickle_port")).toInt(); }
    QString certificate() const { return string("certificate"); }
    QString user() const { return string("user"); }
    QString password() const { return string("password"); }

    // A fresh EHLO name carrying the given fault words.
    static QString ehloName(const QString &words = QString())
    {
        const QString id = QUuid::createUuid().toString(QUuid::Id128).left(12);
        return words.isEmpty() ? QStringLiteral("t%1.test").arg(id)
                               : QStringLiteral("t%1.%2.test").arg(id, words);
    }

    // "EVENT details" for every connection that greeted with this name, the
    // CONNECT lines included.
    QStringList events(const QString &ehloName) const
    {
        QFile file(string("events"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = file.readAll().split('\n');
        QSet<QString> connections;
        for (const QByteArray &line : lines) {
            const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(' '));
            if (fields.size() >= 3 && fields[1] == ehloName)
                connections.insert(fields[0]);
        }
        QStringList out;
        for (const QByteArray &line : lines) {
            const QString text = QString::fromUtf8(line);
            const QStringList fields = text.split(QLatin1Char(' '));
            if (fields.size() >= 3 && connections.contains(fields[0]))
                out.append(fields.mid(2).join(QLatin1Char(' ')));
        }
        return out;
    }

    static QStringList matching(const QStringList &events, const QString &event)
    {
        QStringList out;
        for (const QString &line : events) {
            if (line == event || line.startsWith(event + QLatin1Char(' ')))
                out.append(line);
        }
        return out;
    }

    // The messages stored for this EHLO name, oldest first.
    QStringList messageFiles(const QString &ehloName) const
    {
        QDir dir(string("messages"));
        QStringList out;
        for (const QString &name : dir.entryList({ehloName + QStringLiteral("-*.eml")},
                                                 QDir::Files, QDir::Time | QDir::Reversed))
            out.append(dir.filePath(name));
        return out;
    }

private:
    QString string(const char *key) const
    {
        return m_info.value(QLatin1String(key)).toString();
    }

    QJsonObject m_info;
};
