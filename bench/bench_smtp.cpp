// The SMTP component under load: messages sent over one session on 127.0.0.1 at
// several sizes, with pipelining off and on, beside smtp-source sending as many
// messages of the same size over one connection (-d -s 1). The sizes come as
// users send them: a small HTML body with an attachment (4, 33, 130, 550 KB), the
// size in the HTML body itself with merge tokens in it and its text part ("130b",
// "550b"), and an HTML body of 490 KB alone, merge tokens in it ("490h").
//
// The reference is our own fast sink (postrider_bench_sink), which answers from a
// fixed script and drops the data: it is not the bottleneck, so a ratio to
// smtp-source into it shows the sender's own cost. Postfix's smtp-sink, at the
// pace of a real mail server, is the second reference ("smtp-sink" rows, their
// ratio to smtp-source into smtp-sink). Every row shows the sink's share of a
// core while that sender ran.
//
// Rows: "send" one message assembled once and sent again and again (every Send
// writes it out anew: the component's own floor); "run" every message assembled
// anew first, its tokens merged, as a sending run does; "build only" the run's
// assembly and writing without sending; "pipe" with ESMTP pipelining. Each row
// shows this process's CPU and minor page faults per message, the seconds per
// 1,000 messages in each tenth of the run and the resident memory after each.
//
// smtp-source is timed from its connection on: an -m 1 run just before it in the
// same round (its process start-up, connection, one message) is taken off. Each
// sender sends as many messages as make its run last BENCH_ROW_SECONDS (2 s),
// found by a first run of the least that is not counted. BENCH_TOKENS=one merges
// a token at a time (ReplaceToken) rather than all in one call (ReplaceTokens).
// BENCH_ONLY=n runs the n-th sender of a size's rows alone, once, without
// references (for a profiler, and for what the first run of a process costs).
//
// Every sender runs once per round, the rounds interleaved (each round starting
// with the next sender), and each figure is the median of the rounds with their
// spread; a ratio is taken within its round, so that the machine's load at that
// moment weighs on both sides of it. The load average is printed beside it.
//
//   postrider_bench_smtp [least messages a row = 300]
//                        [sizes, e.g. 4,33,130,550,130b,550b,490h] [rounds = 3]
//
// Pin it: taskset -c 2,3 with BENCH_SINK_CPUS=6,7 puts the sinks on cores of their own.

#include "BenchSinks.h"
#include "BenchSupport.h"

#include "components/smtp/SmtpComponent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct Size
{
    QString label;         // "130" with an attachment, "130b" in the body, "490h" HTML alone
    int kilobytes;         // the message size it stands for ("h": the HTML body's)
    int htmlBytes;         // the HTML body (for "b" sizes, found so that the message has its size)
    int attachmentBytes;   // 0: the HTML body alone
    int importFlags = 6;   // 6 with a text part made from the HTML, 2 the HTML alone
};

// The tokens a run merges into the large bodies, with one recipient's values.
QList<std::pair<QString, QString>> mergeValues(int i)
{
    return {{QStringLiteral("$*MergeFirstName*$"), QStringLiteral("First%1").arg(i)},
            {QStringLiteral("$*MergeLastName*$"), QStringLiteral("Last%1").arg(i % 5000)},
            {QStringLiteral("$*MergeCity*$"), QStringLiteral("City %1").arg(i % 97)},
            {QStringLiteral("$*MergeEmail*$"), QStringLiteral("reader%1@example.test").arg(i)}};
}

// The values merged as a sending run merges them, all in one call; with
// BENCH_TOKENS=one a token at a time, as the component's single-token call
// (ReplaceToken) takes them.
void mergeTokens(SmtpComponent &smtp, int i)
{
    static const bool oneByOne = qgetenv("BENCH_TOKENS") == "one";
    if (!oneByOne) {
        smtp.ReplaceTokens(mergeValues(i));
        return;
    }
    for (const auto &[token, value] : mergeValues(i))
        smtp.ReplaceToken(token, value, 1);
}

// An HTML newsletter of about `bytes` bytes, with a few links; with `tokens`, a
// greeting and every tenth paragraph carry merge tokens, and a few words are not
// ASCII, as in a letter a user writes.
QByteArray htmlDocument(int bytes, bool tokens)
{
    QByteArray html = "<html><head><meta charset=\"utf-8\"><title>News</title></head><body>\n"
                      "<h1>Spring news</h1>\n";
    if (tokens)
        html += "<p>Dear $*MergeFirstName*$ $*MergeLastName*$,</p>\n";
    int n = 0;
    while (html.size() < bytes - 40) {
        ++n;
        html += "<p>Paragraph " + QByteArray::number(n)
                + ": our offer for the season, see <a href=\"https://example.org/offer/"
                + QByteArray::number(n) + "\">the offer</a> and write back.</p>\n";
        if (tokens && n % 10 == 0)
            html += "<p>For our readers in $*MergeCity*$: the caf\xc3\xa9 on the square is "
                    "open, $*MergeFirstName*$; write to us from $*MergeEmail*$.</p>\n";
    }
    return html + "</body></html>\n";
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray randomBytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return data;
}

struct Run
{
    double seconds = -1;
    int messages = 0;
    QList<double> perThousand;   // seconds per 1,000 messages in each tenth of the run
    QList<long> rssKb;           // resident size after each tenth
    double cpu = 0;              // this process's CPU seconds
    long faults = 0;             // its minor page faults
    int failures = 0;
    int messageBytes = 0;
    double rate() const { return seconds > 0 ? messages / seconds : 0; }
};

// Each tenth of a run: its pace and the memory after it, so that a run that
// slows or grows shows where.
struct Tenths
{
    explicit Tenths(int count) : size(std::max(1, count / 10)) { clock.start(); }
    void after(int i, int count, Run &run)
    {
        if (i % size != 0 && i != count)
            return;
        const int inBlock = i % size ? i % size : size;
        run.perThousand.append(clock.nsecsElapsed() / 1e9 * 1000.0 / inBlock);
        run.rssKb.append(statusKb("VmRSS"));
        clock.restart();
    }
    int size;
    QElapsedTimer clock;
};

// `assembleEach`: every message is assembled anew (HTML imported, attachment
// added, recipient set), as a sending run does; otherwise one message is
// assembled once and sent `count` times, each Send writing it out again.
Run runComponent(int port, bool pipelining, bool assembleEach, int count, const QString &html,
                 int importFlags, const QString &attachment, bool merge)
{
    SmtpComponent smtp;
    smtp.setMailServer(QStringLiteral("127.0.0.1"));
    smtp.setPort(port);
    smtp.setLocalHostName(QStringLiteral("bench.postrider.test"));
    smtp.setPipelining(pipelining ? 1 : 0);
    smtp.setFromName(QStringLiteral("Postrider Bench"));
    smtp.setFromAddress(QStringLiteral("bench@postrider.test"));
    smtp.setCharSet(QStringLiteral("utf-8"));
    smtp.AddHeader(QStringLiteral("X-Mailer"), QStringLiteral("Postrider bench"));

    Run run;
    if (smtp.OpenSession(0) != 0) {
        std::fprintf(stderr, "OpenSession failed\n");
        run.failures = count;
        return run;
    }
    const double cpuBefore = cpuSeconds();
    const long faultsBefore = minorFaults();
    QElapsedTimer clock;
    clock.start();
    Tenths tenths(count);
    for (int i = 1; i <= count; ++i) {
        if (assembleEach || i == 1) {
            const QString to = QStringLiteral("reader%1@example.test").arg(i);
            smtp.AddRecipient(QStringLiteral("Reader %1").arg(i), to, SmtpComponent::To);
            if (!attachment.isEmpty())
                smtp.AddAttachment(attachment, QString(), SmtpComponent::AttachBase64);
            smtp.setBodyFormat(1);
            smtp.ImportHtmlBody(html, importFlags);
            if (merge)
                mergeTokens(smtp, i);
            smtp.setSubject(QStringLiteral("Spring news for reader %1").arg(i));
        }
        if (i == 1 && count == 1)
            run.messageBytes = int(smtp.messageBytes().size());
        if (smtp.Send() != 0)
            ++run.failures;
        if (assembleEach)
            smtp.ResetMessage(3);
        tenths.after(i, count, run);
    }
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.messages = count;
    run.cpu = cpuSeconds() - cpuBefore;
    run.faults = minorFaults() - faultsBefore;
    smtp.CloseSession(0);
    return run;
}

// The build step alone: the same messages assembled and written out, not sent.
Run buildOnly(int count, const QString &html, int importFlags, const QString &attachment,
              bool merge)
{
    SmtpComponent smtp;
    smtp.setFromName(QStringLiteral("Postrider Bench"));
    smtp.setFromAddress(QStringLiteral("bench@postrider.test"));
    smtp.setCharSet(QStringLiteral("utf-8"));
    Run run;
    const double cpuBefore = cpuSeconds();
    const long faultsBefore = minorFaults();
    QElapsedTimer clock;
    clock.start();
    Tenths tenths(count);
    qint64 total = 0;
    for (int i = 1; i <= count; ++i) {
        smtp.AddRecipient(QStringLiteral("Reader %1").arg(i),
                          QStringLiteral("reader%1@example.test").arg(i), SmtpComponent::To);
        if (!attachment.isEmpty())
            smtp.AddAttachment(attachment, QString(), SmtpComponent::AttachBase64);
        smtp.setBodyFormat(1);
        smtp.ImportHtmlBody(html, importFlags);
        if (merge)
            mergeTokens(smtp, i);
        smtp.setSubject(QStringLiteral("Spring news for reader %1").arg(i));
        total += smtp.messageBytes().size();
        smtp.ResetMessage(3);
        tenths.after(i, count, run);
    }
    run.seconds = total > 0 ? clock.nsecsElapsed() / 1e9 : -1;
    run.messages = count;
    run.cpu = cpuSeconds() - cpuBefore;
    run.faults = minorFaults() - faultsBefore;
    return run;
}

QString list(const QList<double> &values)
{
    QStringList out;
    for (double v : values)
        out << QString::number(v, 'f', 2);
    return out.join(QLatin1Char(' '));
}

QString list(const QList<long> &values)
{
    QStringList out;
    for (long v : values)
        out << QString::number(v / 1024.0, 'f', 1);
    return out.join(QLatin1Char(' '));
}

QString spread(const Samples &s, int decimals)
{
    return QStringLiteral("[%1-%2]").arg(s.min(), 0, 'f', decimals).arg(s.max(), 0, 'f', decimals);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 300;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const double rowSeconds = qEnvironmentVariableIsSet("BENCH_ROW_SECONDS")
        ? std::max(0.1, qEnvironmentVariable("BENCH_ROW_SECONDS").toDouble())
        : 2.0;
    QList<Size> sizes = {{QStringLiteral("4"), 4, 1700, 0},
                         {QStringLiteral("33"), 33, 4096, 20 * 1024},
                         {QStringLiteral("130"), 130, 4096, 90 * 1024},
                         {QStringLiteral("550"), 550, 4096, 400 * 1024},
                         {QStringLiteral("130b"), 130, 0, 0},
                         {QStringLiteral("550b"), 550, 0, 0},
                         {QStringLiteral("490h"), 490, 490 * 1024, 0, 2}};
    if (argc > 2) {
        const QStringList wanted = QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','));
        QList<Size> chosen;
        for (const Size &size : sizes) {
            if (wanted.contains(size.label))
                chosen.append(size);
        }
        sizes = chosen;
    }

    QTemporaryDir dir;
    BenchSink fast(BenchSink::Fast);
    BenchSink postfix(BenchSink::Postfix);
    if (!fast.start() || !postfix.start())
        return 1;
    const BenchSink *sinks[] = {&fast, &postfix};

    const QByteArray sinkCpus = qgetenv("BENCH_SINK_CPUS");
    std::printf("at least %d messages per row and %.0f s a row, %d rounds interleaved; the fast "
                "sink on 127.0.0.1:%d, smtp-sink on 127.0.0.1:%d, sink cores %s\n",
                count, rowSeconds, rounds, fast.port(), postfix.port(),
                sinkCpus.isEmpty() ? "(not pinned)" : sinkCpus.constData());
    std::printf("n: messages a run (each sender's, so that its run lasts about %.0f s); rates: "
                "median msg/s [min-max]; ratio: median of each round's ratio to that round's "
                "smtp-source into the same sink [min-max]; CPU: ms per message, of this process "
                "or of smtp-source; faults: this process's minor page faults per message; sink: its CPU share of one core "
                "while the row ran (median); load: 1-minute load average [min-max]\n",
                rowSeconds);
    std::printf("smtp-source is timed from its connection: an -m 1 run just before each of its "
                "rows, in the same round, is taken off with its one message (the component's "
                "clock starts once its session is open)\n");
    std::printf("%-6s %-8s %-10s %-9s %6s %7s %-13s %7s %5s %-11s %6s %7s %5s %-9s  %-26s %s\n",
                "size", "bytes", "sender", "into", "n", "msg/s", "[min-max]", "s/1000", "ratio",
                "[min-max]", "CPU", "faults", "sink", "load", "s/1000 a tenth (last round)",
                "RSS MB a tenth (last round)");
    enum Sender {
        Send, SendPipe, RunOff, RunPipe, BuildOnly, Source,
        PfSend, PfRunOff, PfRunPipe, PfSource, Senders
    };
    const char *names[Senders] = {"send", "send pipe", "run", "run pipe", "build only",
                                  "smtp-src", "send", "run", "run pipe", "smtp-src"};
    const auto sinkOf = [](int s) { return s >= PfSend ? 1 : 0; };
    // BENCH_ONLY=<row number from 1, as printed> runs that sender alone.
    const int only = qEnvironmentVariableIntValue("BENCH_ONLY") - 1;
    if (only >= Senders || only == Source || only == PfSource) {
        std::fprintf(stderr, "BENCH_ONLY: 1 to %d, not smtp-source\n", int(Senders));
        return 2;
    }
    for (Size size : sizes) {
        const bool merge = size.htmlBytes == 0 || size.label.endsWith(u'h');
        const QString html = dir.filePath(QStringLiteral("body%1.htm").arg(size.label));
        if (size.htmlBytes == 0) {
            // The body's size for a message of the size asked: the message holds the
            // HTML and its text alternative, both quoted-printable.
            size.htmlBytes = size.kilobytes * 1024 / 2;
            for (int pass = 0; pass < 3; ++pass) {
                writeFile(html, htmlDocument(size.htmlBytes, merge));
                const int bytes = runComponent(fast.port(), false, false, 1, html,
                                               size.importFlags, QString(), merge)
                                      .messageBytes;
                if (bytes <= 0)
                    break;
                size.htmlBytes = int(qint64(size.htmlBytes) * size.kilobytes * 1024 / bytes);
            }
        }
        writeFile(html, htmlDocument(size.htmlBytes, merge));
        QString attachment;
        if (size.attachmentBytes) {
            attachment = dir.filePath(QStringLiteral("attachment%1.bin").arg(size.label));
            writeFile(attachment, randomBytes(size.attachmentBytes));
        }
        Samples rates[Senders];
        Samples ratios[Senders];
        Samples load[Senders];
        Samples sinkShare[Senders];
        Samples cpu[Senders];
        Samples faults[Senders];
        Run last[Senders];
        const int messageBytes = runComponent(fast.port(), false, false, 1, html,
                                              size.importFlags, attachment, merge)
                                     .messageBytes;
        const auto runSender = [&](int s, int n) {
            const BenchSink &sink = *sinks[sinkOf(s)];
            switch (s) {
            case BuildOnly:
                return buildOnly(n, html, size.importFlags, attachment, merge);
            case Source:
            case PfSource: {
                const SourceRun source = runSmtpSource(sink.port(), n, messageBytes);
                Run run;
                run.seconds = source.seconds;
                run.messages = source.messages;
                run.cpu = source.cpu;
                return run;
            }
            default:
                return runComponent(sink.port(), s == SendPipe || s == RunPipe || s == PfRunPipe,
                                    s == RunOff || s == RunPipe || s == PfRunOff
                                        || s == PfRunPipe,
                                    n, html, size.importFlags, attachment, merge);
            }
        };
        if (only >= 0) {
            // One sender alone, once, in this process as it starts: for a
            // profiler, and for what a first run costs.
            const Run run = runSender(only, count);
            std::printf("%-6s %-8d %-10s %-9s %6d %7.0f msg/s, CPU %.2f ms, %.1f faults per "
                        "message, RSS %.1f MB\n",
                        qPrintable(QStringLiteral("%1K").arg(size.label)), messageBytes,
                        names[only], only == BuildOnly ? "-" : sinks[sinkOf(only)]->name(),
                        run.messages, run.rate(), run.cpu * 1e3 / std::max(1, run.messages),
                        double(run.faults) / std::max(1, run.messages),
                        statusKb("VmRSS") / 1024.0);
            continue;
        }
        // Each sender's number of messages, so that its row lasts long enough to
        // read: a first run of the least (not counted) shows its pace.
        int counts[Senders];
        for (int s = 0; s < Senders; ++s) {
            const Run probe = runSender(s, count);
            counts[s] = count;
            if (probe.seconds > 0 && probe.seconds < rowSeconds)
                counts[s] = int(std::min(1e6, std::ceil(count * rowSeconds / probe.seconds)));
        }
        for (int round = 0; round < rounds; ++round) {
            double roundRate[Senders] = {};
            // Each round starts with another sender, so that none always runs
            // first (a cold cache) or last (after the others warmed the machine).
            for (int k = 0; k < Senders; ++k) {
                const int s = (k + round) % Senders;
                load[s].add(loadAverage());
                const SinkShare share(*sinks[sinkOf(s)]);
                last[s] = runSender(s, counts[s]);
                if (s != BuildOnly)
                    sinkShare[s].add(share.percentOver(last[s].seconds));
                if (last[s].messages > 0) {
                    cpu[s].add(last[s].cpu * 1e3 / last[s].messages);
                    faults[s].add(double(last[s].faults) / last[s].messages);
                }
                roundRate[s] = last[s].rate();
                rates[s].add(roundRate[s]);
            }
            for (int s = 0; s < Senders; ++s) {
                const double reference = roundRate[sinkOf(s) ? PfSource : Source];
                ratios[s].add(reference > 0 ? roundRate[s] / reference : 0);
            }
        }
        for (int s = 0; s < Senders; ++s) {
            const double rate = rates[s].median();
            const bool ours = s != Source && s != PfSource;
            std::printf("%-6s %-8d %-10s %-9s %6d %7.0f %-13s %7.2f %5.2f %-11s %6s %7s %5s "
                        "%-9s  %-26s %s%s\n",
                        qPrintable(QStringLiteral("%1K").arg(size.label)), messageBytes,
                        names[s], s == BuildOnly ? "-" : sinks[sinkOf(s)]->name(),
                        counts[s] - (ours ? 0 : 1), rate, qPrintable(spread(rates[s], 0)),
                        rate > 0 ? 1000.0 / rate : 0.0, ratios[s].median(),
                        qPrintable(spread(ratios[s], 2)),
                        qPrintable(QString::number(cpu[s].median(), 'f', 2)),
                        ours ? qPrintable(QString::number(faults[s].median(), 'f', 1)) : "-",
                        s == BuildOnly ? "-"
                                       : qPrintable(QStringLiteral("%1%").arg(
                                             sinkShare[s].median(), 0, 'f', 0)),
                        qPrintable(QStringLiteral("%1-%2").arg(load[s].min(), 0, 'f', 1)
                                       .arg(load[s].max(), 0, 'f', 1)),
                        qPrintable(list(last[s].perThousand)), qPrintable(list(last[s].rssKb)),
                        last[s].failures
                            ? qPrintable(QStringLiteral("  (%1 failed)").arg(last[s].failures))
                            : "");
        }
        if (merge)
            std::printf("(%s: an HTML body of %d bytes, merge tokens in it%s)\n",
                        qPrintable(size.label), size.htmlBytes,
                        size.importFlags & 4 ? ", with its text part" : ", no text part");
        std::fflush(stdout);
    }
    std::printf("peak RSS %.1f MB\n", statusKb("VmHWM") / 1024.0);
    return 0;
}
