#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The HTTP test server (tests/servers/http_test_server.py), started by the test on
// a free port of 127.0.0.1 and stopped with it. Files written below root() are
// what it serves; proxied() lists the addresses it was asked for as a proxy.
class TestHttpServer
{
public:
    TestHttpServer()
    {
        m_process.setProgram(QStringLiteral(POSTRIDER_PYTHON));
        m_process.setArguments({QStringLiteral(POSTRIDER_SOURCE_DIR)
                                    + QStringLiteral("/tests/servers/http_test_server.py"),
                                QStringLiteral("--root"), m_root.path()});
        m_process.start();
        if (m_process.waitForStarted(30000) && m_process.waitForReadyRead(30000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT "))
                m_port = line.mid(5).toInt();
        }
    }

    ~TestHttpServer()
    {
        m_process.kill();
        m_process.waitForFinished(30000);
    }

    bool isRunning() const { return m_port > 0; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int port() const { return m_port; }
    QString root() const { return m_root.path(); }

    // Writes a file the server serves at /<path>.
    void serve(const QString &path, const QByteArray &body) const
    {
        const QString file = m_root.filePath(path);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(body);
    }

    QStringList proxied() const
    {
        QFile f(m_root.filePath(QStringLiteral("proxy.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // How many body bytes each endless answer got out before the client hung up.
    QStringList sent() const
    {
        QFile f(m_root.filePath(QStringLiteral("sent.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
};
