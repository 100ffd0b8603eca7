/*
 * Starts helper servers as child processes on the loopback address and reports where they listen.
 * The constructors block until the child prints its port line or, for dnsmasq, its startup
 * message; the destructors end the child, so a server lives exactly as long as its object. A
 * failed start throws nothing and prints nothing: the port stays 0 or the port list stays empty,
 * and the test has to look at that before it relies on the server.
 */
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

// Servers a test starts for itself on 127.0.0.1 and stops when it ends.

// The WHOIS test server (whois_test_server.py) with `hosts` ports.
class WhoisTestServer
{
public:
    explicit WhoisTestServer(int hosts)
    {
        m_process.start(QStringLiteral(POSTRIDER_PYTHON),
                        {QStringLiteral(POSTRIDER_SOURCE_DIR "/tests/servers/whois_test_server.py"),
                         QString::number(hosts)});
        // The script prints one JSON line once it listens, for example {"ports": [4001, 4002]}. If
        // it does not start within 10 seconds or stays silent for 20, m_ports remains empty.
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(20000)) {
            const QJsonArray ports =
                QJsonDocument::fromJson(m_process.readLine()).object().value("ports").toArray();
            for (const auto &port : ports)
                m_ports.append(port.toInt());
        }
    }
    ~WhoisTestServer()
    {
        // Closing the child's standard input gives it up to three seconds to end by itself; after
        // that it is killed. The last wait reaps the process before QProcess is destroyed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    QList<int> ports() const { return m_ports; }
    QString address(int host) const
    {
        return QStringLiteral("127.0.0.1:%1").arg(m_ports.value(host));
    }

private:
    QProcess m_process;
    QList<int> m_ports;
};

// bad_dns_server.py: mail-server answers broken on purpose (loop.test, nul.test).
class BadDnsServer
{
public:
    BadDnsServer()
    {
        m_process.start(QStringLiteral(POSTRIDER_PYTHON),
                        {QStringLiteral(POSTRIDER_SOURCE_DIR "/tests/servers/bad_dns_server.py")});
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(20000)) {
            const QByteArray line = m_process.readLine().trimmed();
            // "PORT 5353" gives 5353, the digits after the five characters of the prefix. Another
            // first line leaves the port at 0.
            if (line.startsWith("PORT "))
                m_port = line.mid(5).toInt();
        }
    }
    ~BadDnsServer()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

// dnsmasq answering only from the records given, on a free port of 127.0.0.1.
class DnsTestServer
{
public:
    explicit DnsTestServer(const QStringList &records)
    {
        // The port is free when it is picked, but another process can take it before dnsmasq binds
        // it, so up to five ports are tried. The loop ends at the first success because m_port is
        // then no longer 0.
        for (int attempt = 0; attempt < 5 && m_port == 0; ++attempt) {
            const int port = freeUdpPort();
            // dnsmasq logs to standard error here; merging the channels lets readAll() below see
            // the startup message.
            m_process.setProcessChannelMode(QProcess::MergedChannels);
            QStringList args{QStringLiteral("--keep-in-foreground"),
                             QStringLiteral("--conf-file=/dev/null"),
                             QStringLiteral("--no-resolv"),
                             QStringLiteral("--no-hosts"),
                             QStringLiteral("--no-poll"),
                             QStringLiteral("--log-facility=-"),
                             QStringLiteral("--listen-address=127.0.0.1"),
                             QStringLiteral("--bind-interfaces"),
                             QStringLiteral("--pid-file=%1/dnsmasq.pid").arg(m_dir.path()),
                             QStringLiteral("--port=%1").arg(port)};
            m_process.start(QStringLiteral("/usr/sbin/dnsmasq"), args + records);
            if (!m_process.waitForStarted(10000))
                continue;
            // Ready once it says so; a port taken meanwhile ends it at once.
            QElapsedTimer timer;
            timer.start();
            QByteArray log;
            while (timer.elapsed() < 10000 && m_process.state() == QProcess::Running
                   && !log.contains("started")) {
                m_process.waitForReadyRead(200);
                log += m_process.readAll();
            }
            // Both conditions count: a child that logged something and then died is a failed
            // attempt. Its output is kept in m_log, so log() holds failed attempts and not the
            // successful one.
            if (m_process.state() == QProcess::Running && log.contains("started"))
                m_port = port;
            else
                m_log += log;
        }
    }
    ~DnsTestServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    int port() const { return m_port; }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QByteArray log() const { return m_log; }

    // A port nobody listens on (for "no DNS" cases): bound, read, released.
    static int freeUdpPort()
    {
        QUdpSocket socket;
        // Port 0 lets the system choose. The socket closes on return, so the number is a good
        // guess and not a reservation.
        socket.bind(QHostAddress::LocalHost, 0);
        return socket.localPort();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QByteArray m_log;
};
