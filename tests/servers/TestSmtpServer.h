#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

// The SMTP test server that ctest starts as the fixture "smtp_server": where it
// listens and what it saw. Tests set the faults they want through the words of
// their EHLO name (see tests/servers/smtp_test_server.py) and find their own
// events by that name, so that tests running side by side never meet.
class TestSmtpServer
{
public:
    TestSmtpServer()
        : TestSmtpServer(qEnvironmentVariable("POSTRIDER_SMTP_SERVER_DIR"))
    {
    }
    // The server whose files are in `folder`.
    explicit TestSmtpServer(const QString &folder)
    {
        if (folder.isEmpty())
            return;
        QFile file(QDir(folder).filePath(QStringLiteral("server.json")));
        if (file.open(QIODevice::ReadOnly))
            m_info = QJsonDocument::fromJson(file.readAll()).object();
    }

    bool isRunning() const { return !m_info.isEmpty(); }
    int port() const { return m_info.value(QLatin1String("port")).toInt(); }
    int tlsPort() const { return m_info.value(QLatin1String("tls_port")).toInt(); }
    int badGreetingPort() const { return m_info.value(QLatin1String("bad_greeting_port")).toInt(); }
    // Greets every connection with 421 and hangs up; its connections' name is "busy".
    int busyPort() const { return m_info.value(QLatin1String("busy_port")).toInt(); }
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

// A copy of the test server for one test alone, for counts that no other test
// may disturb (the connections of the busy port), or with fault words for every
// connection (for a client whose EHLO name cannot be chosen); stopped when it goes.
class OwnSmtpServer
{
public:
    explicit OwnSmtpServer(const QString &faults = QString())
    {
        if (!m_dir.isValid())
            return;
        QProcess start;
        start.start(QStringLiteral(POSTRIDER_PYTHON),
                    {script(), QStringLiteral("start"), QStringLiteral("--dir"), m_dir.path(),
                     QStringLiteral("--faults"), faults});
        if (start.waitForFinished(30000) && start.exitCode() == 0)
            m_server = TestSmtpServer(m_dir.path());
    }
    ~OwnSmtpServer()
    {
        QProcess stop;
        stop.start(QStringLiteral(POSTRIDER_PYTHON), {script(), QStringLiteral("stop"),
                                                     QStringLiteral("--dir"), m_dir.path()});
        stop.waitForFinished(10000);
    }
    OwnSmtpServer(const OwnSmtpServer &) = delete;
    OwnSmtpServer &operator=(const OwnSmtpServer &) = delete;

    const TestSmtpServer &server() const { return m_server; }

private:
    static QString script()
    {
        return QStringLiteral(POSTRIDER_SOURCE_DIR "/tests/servers/smtp_test_server.py");
    }

    QTemporaryDir m_dir;
    TestSmtpServer m_server{QString()};
};
