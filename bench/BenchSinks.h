#pragma once

// The two SMTP sinks the sending benchmarks send into, on free ports of 127.0.0.1:
// our own fast sink (postrider_bench_sink, the reference the ratios are taken
// against: it is not the bottleneck) and Postfix's smtp-sink (the pace of a real
// mail server, kept as a second reference). With BENCH_SINK_CPUS set (a taskset
// CPU list, e.g. "6,7") both run on those cores, apart from the sender's; the
// senders run wherever the benchmark itself was put (taskset -c 2,3 ...).
// Each sink's CPU seconds are read from /proc, so that every figure can show how
// busy the sink was while it was taken.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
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

// smtp-source -d -s 1 sending messages of `bytes` into the sink on `port` over one
// connection, timed from its connection on: its process start-up alone takes
// 30-40 ms, as long as hundreds of small messages. An -m 1 run just before it, in
// the same round, holds the start-up, the connection, one message and the QUIT;
// its time is taken off, which leaves `count` - 1 messages, as the component's
// clock leaves out the opening of its session.
struct SourceRun
{
    double seconds = -1;    // for `messages`, the start-up taken off
    int messages = 0;
    double startUp = 0;     // the -m 1 run's seconds
    double cpu = -1;        // its CPU seconds for `messages`, the -m 1 run's taken off
    double rate() const { return seconds > 0 ? messages / seconds : 0; }
};

inline SourceRun runSmtpSource(quint16 port, int count, qint64 bytes)
{
    // The CPU of a child that has ended and been waited for (QProcess waits for it).
    const auto childCpu = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    double cpu = 0;
    const auto once = [&](int messages) -> double {
        const double cpuBefore = childCpu();
        QProcess source;
        const QStringList arguments = {
            QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("1"),
            QStringLiteral("-m"), QString::number(messages), QStringLiteral("-l"),
            QString::number(bytes), QStringLiteral("-f"), QStringLiteral("bench@postrider.test"),
            QStringLiteral("-t"), QStringLiteral("reader@example.test"),
            QStringLiteral("127.0.0.1:%1").arg(port)};
        QElapsedTimer clock;
        clock.start();
        source.start(QStringLiteral("/usr/sbin/smtp-source"), arguments);
        if (!source.waitForFinished(-1) || source.exitCode() != 0) {
            std::fprintf(stderr, "smtp-source failed: %s\n",
                         source.readAllStandardError().constData());
            return -1;
        }
        const double seconds = clock.nsecsElapsed() / 1e9;
        cpu = childCpu() - cpuBefore;
        return seconds;
    };
    SourceRun run;
    run.startUp = once(1);
    const double startUpCpu = cpu;
    const double all = count > 1 && run.startUp > 0 ? once(count) : -1;
    if (all > run.startUp) {
        run.seconds = all - run.startUp;
        run.messages = count - 1;
        run.cpu = cpu - startUpCpu;
    }
    return run;
}
