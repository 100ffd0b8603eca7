// Times the start from process start to the main window's first paint: the program
// (its splash's one-second hold left out, and once with it) with a fresh home and
// data folder and with the data folder already there, beside a bare Qt program
// whose main window holds a web view. Each round runs every row once, each round
// starting with the next row; at the end, per row, the median and [min-max] of the
// milliseconds and of each round's ratio to that round's bare window.
//   postrider_bench_startup [rounds = 5]
// Offscreen by default; BENCH_DISPLAY=:N runs everything on that X display instead.
// BENCH_BEFORE=<path of another build's postrider> adds that build's rows, so that
// before and after are measured interleaved on the same machine state.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int StartWaitMs = 60000;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Row
{
    QString name;
    QString program;
    bool freshHome = false;
    bool hold = false;
    // The bare row this one is divided by (its own index for a bare row).
    int reference = 0;
    // The home kept from run to run when the row is not fresh.
    std::unique_ptr<QTemporaryDir> home;
    Samples ms;
    Samples ratio;
    Samples load;
};

QProcessEnvironment environmentFor(const QString &home, bool hold)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    // The single-instance lock and socket live here: a copy the user runs is not met.
    const QString runtime = home + QStringLiteral("/run");
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    const QString display = qEnvironmentVariable("BENCH_DISPLAY");
    if (display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("POSTRIDER_FIRST_PAINT_REPORT"), QStringLiteral("1"));
    env.insert(QStringLiteral("POSTRIDER_SPLASH_HOLD_MS"),
               hold ? QStringLiteral("1000") : QStringLiteral("0"));
    return env;
}

// Ends the process and everything it started (the web engine's helpers), and waits
// until they are all gone, so that the next run has the machine to itself.
void endGroup(QProcess &process, pid_t group)
{
    if (group > 0)
        ::kill(-group, SIGTERM);
    if (!process.waitForFinished(3000) && group > 0)
        ::kill(-group, SIGKILL);
    process.waitForFinished(3000);
    const QDeadlineTimer gone(5000);
    while (group > 0 && ::kill(-group, 0) == 0 && !gone.hasExpired())
        QThread::msleep(20);
    if (group > 0 && ::kill(-group, 0) == 0)
        ::kill(-group, SIGKILL);
}

// Milliseconds from the start to the first paint; negative when there was none.
double runOnce(const QString &program, const QString &home, bool hold)
{
    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(environmentFor(home, hold));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    // A group of its own, so that its helpers can be ended with it.
    process.setChildProcessModifier([] { ::setsid(); });
    const qint64 started = monotonicNs();
    process.start();
    if (!process.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return -1;
    }
    const pid_t group = static_cast<pid_t>(process.processId());
    qint64 painted = -1;
    QByteArray pending;
    const QDeadlineTimer deadline(StartWaitMs);
    while (painted < 0 && !deadline.hasExpired()
           && process.state() == QProcess::Running) {
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        pending += process.readAllStandardOutput();
        qsizetype end;
        while (painted < 0 && (end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line.startsWith("painted "))
                painted = line.mid(8).toLongLong();
        }
    }
    endGroup(process, group);
    return painted < 0 ? -1 : double(painted - started) / 1e6;
}

void runRow(Row &row, std::vector<double> &roundMs, int index)
{
    std::unique_ptr<QTemporaryDir> fresh;
    QString home;
    if (row.freshHome) {
        fresh = std::make_unique<QTemporaryDir>();
        home = fresh->path();
    } else {
        home = row.home->path();
    }
    const double load = loadAverage();
    const double ms = runOnce(row.program, home, row.hold);
    roundMs[size_t(index)] = ms;
    if (ms >= 0) {
        row.ms.add(ms);
        row.load.add(load);
    }
    std::printf("  %-46s %8.1f ms  load %.2f\n", qPrintable(row.name), ms, load);
    std::fflush(stdout);
    // Let the ended processes' memory and files settle before the next start.
    QThread::msleep(300);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? qMax(1, args[1].toInt()) : 5;
    const QString program = QStringLiteral(POSTRIDER_PROGRAM);
    const QString bare = QStringLiteral(POSTRIDER_BARE_WINDOW);
    const QString before = qEnvironmentVariable("BENCH_BEFORE");

    std::vector<Row> rows;
    auto add = [&rows](const QString &name, const QString &exe, bool fresh, bool hold,
                       int reference) {
        Row row;
        row.name = name;
        row.program = exe;
        row.freshHome = fresh;
        row.hold = hold;
        row.reference = reference;
        row.home = std::make_unique<QTemporaryDir>();
        rows.push_back(std::move(row));
    };
    add(QStringLiteral("bare window + web view, fresh home"), bare, true, false, 0);
    add(QStringLiteral("bare window + web view, home there"), bare, false, false, 1);
    add(QStringLiteral("program, fresh data folder"), program, true, false, 0);
    add(QStringLiteral("program, data folder there"), program, false, false, 1);
    add(QStringLiteral("program, data folder there, 1 s hold"), program, false, true, 1);
    if (!before.isEmpty()) {
        add(QStringLiteral("before: program, fresh data folder"), before, true, false, 0);
        add(QStringLiteral("before: program, data folder there"), before, false, false, 1);
    }

    const QString display = qEnvironmentVariable("BENCH_DISPLAY");
    std::printf("start to the main window's first paint, %d rounds, %s\n", rounds,
                display.isEmpty() ? "offscreen" : qPrintable(QStringLiteral("X display ") + display));
    std::printf("program: %s\n", qPrintable(QFileInfo(program).canonicalFilePath()));
    if (!before.isEmpty())
        std::printf("before:  %s\n", qPrintable(QFileInfo(before).canonicalFilePath()));

    // One unmeasured start of each: the files are read from disk once, and the kept
    // homes get their data folder.
    for (Row &row : rows)
        if (!row.freshHome)
            runOnce(row.program, row.home->path(), false);

    const int count = int(rows.size());
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d\n", round + 1);
        std::vector<double> roundMs(size_t(count), -1);
        for (int k = 0; k < count; ++k) {
            const int index = (round + k) % count;
            runRow(rows[size_t(index)], roundMs, index);
        }
        for (int i = 0; i < count; ++i) {
            const double reference = roundMs[size_t(rows[size_t(i)].reference)];
            if (roundMs[size_t(i)] >= 0 && reference > 0)
                rows[size_t(i)].ratio.add(roundMs[size_t(i)] / reference);
        }
    }

    std::printf("\n%-46s %24s %26s %14s\n", "", "ms median [min-max]",
                "ratio to bare [min-max]", "load");
    for (const Row &row : rows) {
        std::printf("%-46s %8.1f [%6.1f-%6.1f] %8.2fx [%5.2f-%5.2f] %6.2f-%5.2f\n",
                    qPrintable(row.name), row.ms.median(), row.ms.min(), row.ms.max(),
                    row.ratio.median(), row.ratio.min(), row.ratio.max(), row.load.min(),
                    row.load.max());
    }
    return 0;
}
