// A sending run of many recipients through the real sending window, offscreen,
// on 127.0.0.1; beside it, in the same run and to the same sink, the floor of our
// own stack (one component sending the same built message over one session) and
// smtp-source -d -s 1 with messages of that size. Each of the three sends into our
// fast sink (postrider_bench_sink: not the bottleneck, so the CPU each spends per
// message shows) and into Postfix's smtp-sink (the pace of a real mail server).
// The six run in turn, each once per round (each round starting with the next),
// and every figure is the median of the rounds with its spread, the sink's share
// of a core and the load average beside it: the machine is shared, and one noisy
// sample must not decide a ratio. The window's run prints, per block of recipients (100,000 at
// a million), the seconds, the CPU, the resident memory and the seconds per
// 1,000; then its memory growth and its longest gap between two paints, the
// paints after its end included (BENCH_TRACE=1: the five longest gaps and where),
// and the longest time its event loop took no turn. The summary gives the CPU and
// the minor page faults per message, and the memory growth of the first run of
// the process beside the median (the later runs find its memory ready).
// smtp-source is timed from its connection on: an -m 1 run just before it (its
// process start-up alone is 30-40 ms) is taken off with its one message.
//   postrider_bench_sending [recipients = 5000] [rounds = 3] [block = count / 10,
//                            at least 1,000, at most 100,000] [message = att]
// The message: "att" about 20 KB of HTML and a 100 KB attachment; "130b" and "550b"
// the size in the HTML body alone, merge tokens in it.
// BENCH_ONLY=window runs the window alone (for a profiler), into the fast sink,
// without its references. Pin it: taskset -c 2,3 with BENCH_SINK_CPUS=6,7.

#include "BenchSinks.h"
#include "BenchSupport.h"
#include "sending/FixtureComposer.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "recipients/GroupDatabase.h"
#include "sending/SendMailForm1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// About `bytes` of HTML with merge tokens in it.
QString htmlBody(int bytes)
{
    QString html = QStringLiteral("<html><head><title>Offer</title></head><body>"
                                  "<p>Dear $*MergeFirstName*$ $*MergeLastName*$,</p>");
    int n = 0;
    while (html.size() < bytes)
        html += QStringLiteral("<p>Paragraph %1 of our letter to $*MergeCity*$: the quick brown "
                               "fox jumps over the lazy dog, <b>again</b> and again.</p>\n")
                    .arg(++n);
    return html + QStringLiteral("</body></html>");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 5000;
    const int rounds = argc > 2 ? std::max(1, QString::fromLatin1(argv[2]).toInt()) : 3;
    const int block = argc > 3 ? std::max(1, QString::fromLatin1(argv[3]).toInt())
                               : std::clamp(count / 10, 1000, 100000);
    const QString kind = argc > 4 ? QString::fromLatin1(argv[4]) : QStringLiteral("att");
    const int messageKb = kind == QLatin1String("130b") ? 130 : kind == QLatin1String("550b") ? 550 : 0;
    int htmlBytes = messageKb ? messageKb * 1024 / 2 : 20 * 1024;
    const bool withAttachment = kind == QLatin1String("att");
    if (!withAttachment && !messageKb) {
        std::fprintf(stderr, "message: att, 130b or 550b\n");
        return 1;
    }

    QTemporaryDir dir;
    MemorySettingsStore settings;
    ScriptedPrompts prompts;
    Platform::setSettings(&settings);
    Platform::setPrompts(&prompts);
    Folders::setDataFolder(dir.path());
    Folders::setTempFolder(dir.filePath(QStringLiteral("temp")));
    QDir(dir.path()).mkpath(QStringLiteral("History"));
    copyShippedDatabase(GroupDatabase::fileName());

    // The sinks: every message accepted and dropped.
    BenchSink fast(BenchSink::Fast);
    BenchSink postfix(BenchSink::Postfix);
    if (!fast.start() || !postfix.start())
        return 1;

    const auto account = [&](const char *key, const QString &value) {
        settings.SaveSetting(QStringLiteral("Account"), QLatin1String(key), value);
    };
    account("Name", QStringLiteral("Bench Sender"));
    account("Email", QStringLiteral("bench@postrider.test"));
    account("Server", QStringLiteral("127.0.0.1"));
    account("ToField", QStringLiteral("First Name"));

    {
        GroupDatabase db = OpenGroupDatabase();
        db.InsertGroup(QStringLiteral("Bench"));
        const qint64 id = db.FindGroupId(QStringLiteral("Bench")).id;
        db.BeginTransaction();
        for (int i = 0; i < count; ++i)
            db.InsertRecipient(id, {QStringLiteral("r%1@example.org").arg(i), QStringLiteral("Mx"),
                                    QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i),
                                    QString(), QString(), QStringLiteral("City%1").arg(i % 97)});
        db.CommitTransaction();
    }

    QByteArray attachment(100 * 1024, Qt::Uninitialized);
    for (char &c : attachment)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString attachmentPath = dir.filePath(QStringLiteral("brochure.pdf"));
    writeFile(attachmentPath, attachment);

    // For a size in the body, the HTML's size for a message of that size: the
    // message holds the HTML and its text alternative, both quoted-printable.
    for (int pass = 0; messageKb && pass < 3; ++pass) {
        SmtpComponent probe;
        probe.setFromAddress(QStringLiteral("bench@postrider.test"));
        probe.setBodyFormat(1);
        writeFile(dir.filePath(QStringLiteral("floor.htm")), htmlBody(htmlBytes).toUtf8());
        probe.ImportHtmlBody(dir.filePath(QStringLiteral("floor.htm")), 6);
        probe.AddRecipient(QStringLiteral("First"), QStringLiteral("r@example.org"), 1);
        const qint64 bytes = probe.messageBytes().size();
        if (bytes > 0)
            htmlBytes = int(qint64(htmlBytes) * messageKb * 1024 / bytes);
    }

    FixtureComposer composer;
    composer.group = QStringLiteral("Bench");
    composer.subjectText = QStringLiteral("An offer for $*MergeFirstName*$ in $*MergeCity*$");
    composer.document.html = htmlBody(htmlBytes);
    if (withAttachment)
        composer.files = {attachmentPath};
    writeFile(dir.filePath(QStringLiteral("floor.htm")), htmlBody(htmlBytes).toUtf8());

    qint64 messageSize = 0;
    int exitCode = 0;
    enum Sender { Window, Floor, Source, PfWindow, PfFloor, PfSource, Senders };
    const char *names[Senders] = {"sending window run", "component floor", "smtp-source -d -s 1",
                                  "sending window run", "component floor", "smtp-source -d -s 1"};
    const BenchSink *sinkOf[Senders] = {&fast, &fast, &fast, &postfix, &postfix, &postfix};
    Samples rates[Senders], cpuPerMessage[Senders], sinkShares[Senders], ratioFloor[2],
        ratioSource[2], growth, stalls, turnGaps, flatness;
    std::vector<double> loads[Senders];
    double lastCpu = 0;     // the CPU seconds of the last window run, floor or smtp-source
    long lastFaults = -1;   // the minor page faults of the last window run or floor
    Samples faultsPerMessage[Senders];

    // 1. The real sending window, a new one per round.
    const auto runWindow = [&](int round, quint16 port) -> double {
        account("Port", QString::number(port));
        SendMailForm1 window(composer);
        window.show();
        QApplication::processEvents();
        QElapsedTimer clock;
        PaintClock paints(clock);
        std::vector<qint64> blockEnds;   // when each block of recipients was handled
        const long rssBefore = statusKb("VmRSS");
        const double cpuBefore = cpuSeconds();
        const long faultsBefore = minorFaults();
        std::printf("round %d, sending window: %10s %8s %8s %8s %9s %6s\n", round + 1,
                    "recipients", "s", "CPU s", "RSS MB", "s/1000", "load");
        QObject::connect(&window.run(), &SendingRun::overallProgress, &window,
                         [&](qint64 handled, qint64) {
                             if (handled == 0 || (handled % block != 0 && handled != count))
                                 return;
                             const qint64 now = clock.nsecsElapsed();
                             const qint64 from = blockEnds.empty() ? 0 : blockEnds.back();
                             const qint64 inBlock = handled % block ? handled % block : block;
                             blockEnds.push_back(now);
                             std::printf("  %34lld %8.2f %8.2f %8.1f %9.3f %6.1f\n", handled,
                                         (now - from) / 1e9, cpuSeconds() - cpuBefore,
                                         statusKb("VmRSS") / 1024.0,
                                         (now - from) / 1e6 / double(inBlock), loadAverage());
                             std::fflush(stdout);
                         });
        app.installEventFilter(&paints);
        // The window's turns: a 10 ms timer fires at every turn of the event loop
        // that comes after its time. A gap between paints while the turns go on is
        // a window with nothing new to show; a gap in the turns is a freeze.
        QTimer probe;
        probe.setInterval(10);
        qint64 lastTurn = 0;
        qint64 longestTurnGap = 0;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestTurnGap = std::max(longestTurnGap, now - lastTurn);
            lastTurn = now;
        });
        probe.start();
        clock.start();
        window.SendButton()->click();
        const qint64 runNs = clock.nsecsElapsed();
        // The window's last paints after the run: a freeze at the end counts too.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        app.removeEventFilter(&paints);
        probe.stop();
        const long rssAfter = statusKb("VmRSS");
        qint64 stall = 0;
        std::vector<std::pair<qint64, qint64>> gaps;   // (length, start)
        for (size_t i = 1; i < paints.paints.size(); ++i) {
            stall = std::max(stall, paints.paints[i] - paints.paints[i - 1]);
            gaps.emplace_back(paints.paints[i] - paints.paints[i - 1], paints.paints[i - 1]);
        }
        if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
            // The longest gaps and the block they fell in.
            std::sort(gaps.rbegin(), gaps.rend());
            for (size_t i = 0; i < std::min<size_t>(5, gaps.size()); ++i) {
                const auto blockIndex = std::lower_bound(blockEnds.begin(), blockEnds.end(),
                                                         gaps[i].second) - blockEnds.begin();
                std::printf("  gap %.1f ms at %.3f s (in block %lld%s)\n", gaps[i].first / 1e6,
                            gaps[i].second / 1e9, qint64(blockIndex) + 1,
                            size_t(blockIndex) >= blockEnds.size() ? ", after the run" : "");
            }
            // Which widgets painted how often: a bar painting per recipient shows here.
            std::printf("  paints:");
            for (const auto &[name, n] : paints.byWidget) {
                if (name.startsWith(QLatin1String("ProgressBar")) || name.startsWith("Report")
                    || name == QLatin1String("SendMailForm1"))
                    std::printf(" %s %d", qPrintable(name), n);
            }
            std::printf("\n");
            // The report box still holds the run's first line, read back from the file.
            const ReportLines &shown = window.Report()->lines();
            std::printf("  report box: %lld lines, the first: %s\n", shown.lineCount(),
                        qPrintable(shown.line(0).value_or(QStringLiteral("(unreadable)"))));
        }
        if (window.run().sentCount() != count) {
            std::printf("  INCOMPLETE: %lld sent, %lld failed\n", qint64(window.run().sentCount()),
                        qint64(window.run().failedCount()));
            exitCode = 2;
        }
        if (!messageSize)
            messageSize = QFileInfo(window.run().historyBase() + QStringLiteral(".eml")).size();
        growth.add((rssAfter - rssBefore) / 1024.0);
        stalls.add(stall / 1e6);
        if (blockEnds.size() >= 3) {
            // The last full block against the first: flat when near 1.
            const double first = double(blockEnds[0]);
            const size_t lastFull = count % block ? blockEnds.size() - 2 : blockEnds.size() - 1;
            flatness.add(double(blockEnds[lastFull] - blockEnds[lastFull - 1]) / first);
        }
        turnGaps.add(longestTurnGap / 1e6);
        std::printf("  memory growth %.1f MB, longest gap between paints %.1f ms (%zu paints), "
                    "between turns %.1f ms\n",
                    (rssAfter - rssBefore) / 1024.0, stall / 1e6, paints.paints.size(),
                    longestTurnGap / 1e6);
        lastCpu = cpuSeconds() - cpuBefore;
        lastFaults = minorFaults() - faultsBefore;
        return runNs / 1e9;
    };

    // 2. The floor: one component, the same built message, one session.
    const auto runFloor = [&](quint16 port) -> double {
        SmtpComponent smtp;
        smtp.setMailServer(QStringLiteral("127.0.0.1"));
        smtp.setPort(port);
        smtp.setFromName(QStringLiteral("Bench Sender"));
        smtp.setFromAddress(QStringLiteral("bench@postrider.test"));
        smtp.setSubject(QStringLiteral("An offer"));
        smtp.setBodyFormat(1);
        smtp.ImportHtmlBody(dir.filePath(QStringLiteral("floor.htm")), 6);
        if (withAttachment)
            smtp.AddAttachment(attachmentPath, QString(), 0);
        smtp.AddRecipient(QStringLiteral("First"), QStringLiteral("r@example.org"), 1);
        const double cpuBefore = cpuSeconds();
        const long faultsBefore = minorFaults();
        QElapsedTimer floorClock;
        floorClock.start();
        int sent = smtp.OpenSession(0) == 0 ? 0 : -1;
        for (int i = 0; sent >= 0 && i < count; ++i)
            sent += smtp.Send() == 0;
        smtp.CloseSession(0);
        const double seconds = floorClock.nsecsElapsed() / 1e9;
        lastCpu = cpuSeconds() - cpuBefore;
        lastFaults = minorFaults() - faultsBefore;
        if (sent != count)
            std::printf("  floor: %d of %d sent\n", sent, count);
        return seconds;
    };

    // 3. smtp-source over one connection, messages of the run's size, timed from
    // its connection on (its start-up taken off, see runSmtpSource).
    const auto runSource = [&](quint16 port) -> SourceRun {
        const SourceRun run = runSmtpSource(port, count, messageSize);
        if (run.seconds <= 0)
            std::printf("  smtp-source failed\n");
        if (run.cpu >= 0)
            lastCpu = run.cpu;
        return run;
    };

    const bool windowOnly = qgetenv("BENCH_ONLY") == "window";
    const QByteArray sinkCpus = qgetenv("BENCH_SINK_CPUS");
    std::printf("recipients: %d, %d rounds interleaved, blocks of %d, message %s; the fast sink "
                "on 127.0.0.1:%d, smtp-sink on 127.0.0.1:%d, sink cores %s\n",
                count, rounds, block, qPrintable(kind), fast.port(), postfix.port(),
                sinkCpus.isEmpty() ? "(not pinned)" : sinkCpus.constData());
    for (int round = 0; round < rounds; ++round) {
        double rate[Senders] = {};
        // Each round starts with the next sender; the first starts with the window,
        // whose first message gives smtp-source its size.
        for (int k = 0; k < Senders; ++k) {
            const int s = (k + round) % Senders;
            if (windowOnly && s != Window)
                continue;
            const double load = loadAverage();
            loads[s].push_back(load);
            const quint16 port = sinkOf[s]->port();
            const SinkShare share(*sinkOf[s]);
            lastCpu = 0;
            lastFaults = -1;
            double seconds = 0;
            int messages = count;
            if (s == Window || s == PfWindow) {
                seconds = runWindow(round, port);
            } else if (s == Floor || s == PfFloor) {
                seconds = runFloor(port);
            } else {
                const SourceRun source = runSource(port);
                seconds = source.seconds;
                messages = source.messages;
            }
            rate[s] = seconds > 0 ? messages / seconds : 0;
            rates[s].add(rate[s]);
            sinkShares[s].add(share.percentOver(seconds));
            if (lastCpu > 0)
                cpuPerMessage[s].add(lastCpu * 1e3 / messages);
            if (lastFaults >= 0)
                faultsPerMessage[s].add(double(lastFaults) / messages);
            std::printf("round %d, %-20s into %-9s %8.1f msg/s (%.2f s), sink %.0f%%, load %.1f\n",
                        round + 1, names[s], sinkOf[s]->name(), rate[s], seconds,
                        share.percentOver(seconds), load);
            std::fflush(stdout);
        }
        for (int sink = 0; sink < 2; ++sink) {
            const int base = sink * 3;
            ratioFloor[sink].add(rate[base + Floor] > 0 ? rate[base] / rate[base + Floor] : 0);
            ratioSource[sink].add(rate[base + Source] > 0 ? rate[base] / rate[base + Source] : 0);
        }
    }

    fast.stop();
    postfix.stop();

    std::printf("\nrecipients: %d, message %s, %lld bytes; median of %d rounds [min-max]; sink: "
                "its share of a core; CPU: ms per message of this process (of smtp-source in "
                "its rows); faults: this process's minor page faults per message; smtp-source "
                "timed from its connection (an -m 1 run just before, taken off with its one "
                "message)\n",
                count, qPrintable(kind), qint64(messageSize), rounds);
    for (int s = 0; s < Senders; ++s) {
        if (loads[s].empty())
            continue;
        const auto [lo, hi] = std::minmax_element(loads[s].begin(), loads[s].end());
        std::printf("%-20s into %-9s %8.1f msg/s [%.1f-%.1f] spread %3.0f%%, sink %3.0f%%, "
                    "CPU %s, faults %s, load %.1f-%.1f\n",
                    names[s], sinkOf[s]->name(), rates[s].median(), rates[s].min(),
                    rates[s].max(), rates[s].spread() * 100, sinkShares[s].median(),
                    cpuPerMessage[s].empty()
                        ? "-"
                        : qPrintable(QStringLiteral("%1 ms [%2-%3]")
                                         .arg(cpuPerMessage[s].median(), 0, 'f', 3)
                                         .arg(cpuPerMessage[s].min(), 0, 'f', 3)
                                         .arg(cpuPerMessage[s].max(), 0, 'f', 3)),
                    faultsPerMessage[s].empty()
                        ? "-"
                        : qPrintable(QString::number(faultsPerMessage[s].median(), 'f', 1)),
                    *lo, *hi);
    }
    for (int sink = 0; sink < 2 && !windowOnly; ++sink) {
        const char *name = sink ? "smtp-sink" : "fast sink";
        std::printf("into %-9s run / floor:       %.2f [%.2f-%.2f] (goal >= 0.8)\n", name,
                    ratioFloor[sink].median(), ratioFloor[sink].min(), ratioFloor[sink].max());
        std::printf("into %-9s run / smtp-source: %.2f [%.2f-%.2f]\n", name,
                    ratioSource[sink].median(), ratioSource[sink].min(), ratioSource[sink].max());
    }
    if (!cpuPerMessage[Window].empty() && !cpuPerMessage[Floor].empty())
        std::printf("into the fast sink, CPU per message: run %.3f ms, floor %.3f ms, "
                    "difference %.3f ms\n",
                    cpuPerMessage[Window].median(), cpuPerMessage[Floor].median(),
                    cpuPerMessage[Window].median() - cpuPerMessage[Floor].median());
    // The first run of the process apart: the later ones find its memory ready.
    std::printf("memory growth over a run: %.1f MB [%.1f-%.1f], the first run %.1f MB "
                "(goal < 30)\n",
                growth.median(), growth.min(), growth.max(),
                growth.empty() ? 0.0 : growth.values.front());
    std::printf("longest gap between two paints: %.1f ms [%.1f-%.1f] (goal < 100)\n",
                stalls.median(), stalls.min(), stalls.max());
    std::printf("longest time without a turn of the event loop: %.1f ms [%.1f-%.1f]\n",
                turnGaps.median(), turnGaps.min(), turnGaps.max());
    if (!flatness.empty())
        std::printf("last full block / first block: %.2f [%.2f-%.2f] (flat: near 1)\n",
                    flatness.median(), flatness.min(), flatness.max());
    return exitCode;
}
