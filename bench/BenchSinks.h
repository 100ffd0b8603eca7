#pragma once

// The two SMTP sinks the sending benchmarks send into, on free ports of 127.0.0.1:
// our own fast sink (postrider_bench_sink, the reference the ratios are taken
// against: it is not the bottleneck) and Postfix's smtp-sink (the pace of a real
// mail server, kept as a second reference). With BENCH_SINK_CPUS set (a taskset
// CPU list, e.g. "6,7") both run on those cores, apart from the sender's; the
// senders run wherever the benchmark itself was put (taskset -c 2,3 ...).
// Each sink's CPU seconds are read from /proc, so that every figure can show how
// busy the sink was while it was taken.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

class BenchSink
{
public:
    enum Kind { Fast, Postfix };

    explicit BenchSink(Kind kind) : m_kind(kind) {}
    ~BenchSink() { stop(); }
    BenchSink(const BenchSink &) = delete;
    BenchSink &operator=(const BenchSink &) = delete;

    const char *name() const { return m_kind == Fast ? "fast sink" : "smtp-sink"; }
    quint16 port() const { return m_port; }

    // Starts the sink and waits until it takes connections; false with a line on
    // stderr when it does not.
    bool start()
    {
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            m_port = probe.serverPort();
        }
        const QString address = QStringLiteral("127.0.0.1:%1").arg(m_port);
        QString program;
        QStringList arguments;
        if (m_kind == Fast) {
            program = QStringLiteral(POSTRIDER_BENCH_SINK);
            arguments << address;
        } else {
            program = QStringLiteral("/usr/sbin/smtp-sink");
            if (::geteuid() == 0)
                arguments << QStringLiteral("-u") << QStringLiteral("nobody");
            arguments << address << QStringLiteral("256");
        }
        const QString cpus = qEnvironmentVariable("BENCH_SINK_CPUS");
        if (!cpus.isEmpty()) {
            arguments.prepend(program);
            arguments.prepend(cpus);
            arguments.prepend(QStringLiteral("-c"));
            program = QStringLiteral("/usr/bin/taskset");
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted()) {
            std::fprintf(stderr, "%s did not start (scripts/bench.sh installs Postfix's tools)\n",
                         name());
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(100)) {
                socket.abort();
                return true;
            }
            QThread::msleep(50);
        }
        std::fprintf(stderr, "%s does not answer on %s\n", name(), qPrintable(address));
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    // The CPU seconds the sink has used so far, user and system (taskset execs the
    // sink in its own process, so the pid is the sink's).
    double cpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(m_process.processId()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos)
            return -1;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        // After the name: state is field 3; utime and stime are fields 14 and 15.
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stod(field);
            else if (i == 15)
                stime = std::stod(field);
        }
        return (utime + stime) / double(::sysconf(_SC_CLK_TCK));
    }

private:
    Kind m_kind;
    quint16 m_port = 0;
    QProcess m_process;
};

// The sink's share of one core while something ran: its CPU seconds over the
// wall seconds, in per cent (100 %: one core busy all the time).
class SinkShare
{
public:
    explicit SinkShare(const BenchSink &sink) : m_sink(sink), m_before(sink.cpuSeconds()) {}
    double percentOver(double wallSeconds) const
    {
        return wallSeconds > 0 ? 100.0 * (m_sink.cpuSeconds() - m_before) / wallSeconds : 0;
    }

private:
    const BenchSink &m_sink;
    double m_before;
};
