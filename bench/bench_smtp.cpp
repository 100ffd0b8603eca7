// The SMTP component under load: messages sent over one session on 127.0.0.1 at
// several sizes, with pipelining off and on, beside smtp-source sending as many
// messages of the same size over one connection (-d -s 1). The sizes come as
// users send them: a small HTML body with an attachment (4, 33, 130, 550 KB), and
// the size in the HTML body itself with merge tokens in it ("130b", "550b").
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
// assembly and writing without sending; "pipe" with ESMTP pipelining. The blocks
// show the seconds per 1,000 messages and the resident memory after each block.
//
// Every sender runs once per round, the rounds interleaved (each round starting
// with the next sender), and each figure is the median of the rounds with their
// spread; a ratio is taken within its round, so that the machine's load at that
// moment weighs on both sides of it. The load average is printed beside it.
//
//   postrider_bench_smtp [messages per size] [sizes, e.g. 4,33,130,550,130b,550b] [rounds = 3]
//
// Pin it: taskset -c 2,3 with BENCH_SINK_CPUS=6,7 puts the sinks on cores of their own.

#include "BenchSinks.h"
#include "BenchSupport.h"

#include "components/smtp/SmtpComponent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Size
{
    QString label;         // "130" with an attachment, "130b" in the body
    int kilobytes;         // the message size it stands for
    int htmlBytes;         // the HTML body (for "b" sizes, found so that the message has its size)
    int attachmentBytes;   // 0: the HTML body alone
};

// The tokens a run merges into the large bodies, with one recipient's values.
QList<std::pair<QString, QString>> mergeValues(int i)
{
    return {{QStringLiteral("$*MergeFirstName*$"), QStringLiteral("First%1").arg(i)},
            {QStringLiteral("$*MergeLastName*$"), QStringLiteral("Last%1").arg(i % 5000)},
            {QStringLiteral("$*MergeCity*$"), QStringLiteral("City %1").arg(i % 97)},
            {QStringLiteral("$*MergeEmail*$"), QStringLiteral("reader%1@example.test").arg(i)}};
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
    double seconds = 0;
    QList<double> perThousand;   // seconds for each block of 1,000 messages
    QList<long> rssKb;           // resident size after each block
    int failures = 0;
    int messageBytes = 0;
};

// `assembleEach`: every message is assembled anew (HTML imported, attachment
// added, recipient set), as a sending run does; otherwise one message is
// assembled once and sent `count` times, each Send writing it out again.
Run runComponent(int port, bool pipelining, bool assembleEach, int count, const QString &html,
                 const QString &attachment, bool merge)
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
    QElapsedTimer clock;
    QElapsedTimer block;
    clock.start();
    block.start();
    for (int i = 1; i <= count; ++i) {
        if (assembleEach || i == 1) {
            const QString to = QStringLiteral("reader%1@example.test").arg(i);
            smtp.AddRecipient(QStringLiteral("Reader %1").arg(i), to, SmtpComponent::To);
            if (!attachment.isEmpty())
                smtp.AddAttachment(attachment, QString(), SmtpComponent::AttachBase64);
            smtp.setBodyFormat(1);
            smtp.ImportHtmlBody(html, 6);
            if (merge)
                smtp.ReplaceTokens(mergeValues(i));
            smtp.setSubject(QStringLiteral("Spring news for reader %1").arg(i));
        }
        if (i == 1)
            run.messageBytes = int(smtp.messageBytes().size());
        if (smtp.Send() != 0)
            ++run.failures;
        if (assembleEach)
            smtp.ResetMessage(3);
        if (i % 1000 == 0 || i == count) {
            run.perThousand.append(block.nsecsElapsed() / 1e9 * 1000.0 / ((i - 1) % 1000 + 1));
            run.rssKb.append(statusKb("VmRSS"));
            block.restart();
        }
    }
    run.seconds = clock.nsecsElapsed() / 1e9;
    smtp.CloseSession(0);
    return run;
}

// The build step alone: the same messages assembled and written out, not sent.
double buildOnly(int count, const QString &html, const QString &attachment, bool merge)
{
    SmtpComponent smtp;
    smtp.setFromName(QStringLiteral("Postrider Bench"));
    smtp.setFromAddress(QStringLiteral("bench@postrider.test"));
    smtp.setCharSet(QStringLiteral("utf-8"));
    QElapsedTimer clock;
    clock.start();
    qint64 total = 0;
    for (int i = 1; i <= count; ++i) {
        smtp.AddRecipient(QStringLiteral("Reader %1").arg(i),
                          QStringLiteral("reader%1@example.test").arg(i), SmtpComponent::To);
        if (!attachment.isEmpty())
            smtp.AddAttachment(attachment, QString(), SmtpComponent::AttachBase64);
        smtp.setBodyFormat(1);
        smtp.ImportHtmlBody(html, 6);
        if (merge)
            smtp.ReplaceTokens(mergeValues(i));
        smtp.setSubject(QStringLiteral("Spring news for reader %1").arg(i));
        total += smtp.messageBytes().size();
        smtp.ResetMessage(3);
    }
    return total > 0 ? clock.nsecsElapsed() / 1e9 : -1;
}

double runSmtpSource(int port, int count, int bytes)
{
    QProcess source;
    const QStringList arguments = {
        QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("1"),
        QStringLiteral("-m"), QString::number(count), QStringLiteral("-l"), QString::number(bytes),
        QStringLiteral("-f"), QStringLiteral("bench@postrider.test"),
        QStringLiteral("-t"), QStringLiteral("reader@example.test"),
        QStringLiteral("127.0.0.1:%1").arg(port)};
    QElapsedTimer clock;
    clock.start();
    source.start(QStringLiteral("/usr/sbin/smtp-source"), arguments);
    if (!source.waitForFinished(-1) || source.exitCode() != 0) {
        std::fprintf(stderr, "smtp-source failed: %s\n", source.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QList<Size> sizes = {{QStringLiteral("4"), 4, 1700, 0},
                         {QStringLiteral("33"), 33, 4096, 20 * 1024},
                         {QStringLiteral("130"), 130, 4096, 90 * 1024},
                         {QStringLiteral("550"), 550, 4096, 400 * 1024},
                         {QStringLiteral("130b"), 130, 0, 0},
                         {QStringLiteral("550b"), 550, 0, 0}};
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
    std::printf("%d messages per size, %d rounds interleaved; the fast sink on 127.0.0.1:%d, "
                "smtp-sink on 127.0.0.1:%d, sink cores %s\n",
                count, rounds, fast.port(), postfix.port(),
                sinkCpus.isEmpty() ? "(not pinned)" : sinkCpus.constData());
    std::printf("rates: median msg/s [min-max]; ratio: median of each round's ratio to that "
                "round's smtp-source into the same sink [min-max]; sink: its CPU share of one "
                "core while the row ran (median); load: 1-minute load average [min-max]\n");
    std::printf("%-6s %-8s %-10s %-9s %7s %-13s %7s %5s %-11s %5s %-9s  %-20s %s\n", "size",
                "bytes", "sender", "into", "msg/s", "[min-max]", "s/1000", "ratio", "[min-max]",
                "sink", "load", "s/1000 (last round)", "RSS MB (last round)");
    enum Sender {
        Send, SendPipe, RunOff, RunPipe, BuildOnly, Source,
        PfSend, PfRunPipe, PfSource, Senders
    };
    const char *names[Senders] = {"send", "send pipe", "run", "run pipe", "build only",
                                  "smtp-src", "send", "run pipe", "smtp-src"};
    const auto sinkOf = [](int s) { return s >= PfSend ? 1 : 0; };
    for (Size size : sizes) {
        const bool merge = size.htmlBytes == 0;
        const QString html = dir.filePath(QStringLiteral("body%1.htm").arg(size.label));
        if (merge) {
            // The body's size for a message of the size asked: the message holds the
            // HTML and its text alternative, both quoted-printable.
            size.htmlBytes = size.kilobytes * 1024 / 2;
            for (int pass = 0; pass < 3; ++pass) {
                writeFile(html, htmlDocument(size.htmlBytes, merge));
                const int bytes =
                    runComponent(fast.port(), false, false, 1, html, QString(), merge).messageBytes;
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
        Run last[Senders];
        const int messageBytes =
            runComponent(fast.port(), false, false, 1, html, attachment, merge).messageBytes;
        for (int round = 0; round < rounds; ++round) {
            double roundRate[Senders] = {};
            // Each round starts with another sender, so that none always runs
            // first (a cold cache) or last (after the others warmed the machine).
            for (int k = 0; k < Senders; ++k) {
                const int s = (k + round) % Senders;
                const BenchSink &sink = *sinks[sinkOf(s)];
                load[s].add(loadAverage());
                const SinkShare share(sink);
                double seconds = -1;
                switch (s) {
                case BuildOnly:
                    seconds = buildOnly(count, html, attachment, merge);
                    break;
                case Source:
                case PfSource:
                    seconds = runSmtpSource(sink.port(), count, messageBytes);
                    break;
                default:
                    last[s] = runComponent(sink.port(), s == SendPipe || s == RunPipe
                                                             || s == PfRunPipe,
                                           s == RunOff || s == RunPipe || s == PfRunPipe, count,
                                           html, attachment, merge);
                    seconds = last[s].seconds;
                    break;
                }
                if (s != BuildOnly)
                    sinkShare[s].add(share.percentOver(seconds));
                roundRate[s] = seconds > 0 ? count / seconds : 0;
                rates[s].add(roundRate[s]);
            }
            for (int s = 0; s < Senders; ++s) {
                const double reference = roundRate[sinkOf(s) ? PfSource : Source];
                ratios[s].add(reference > 0 ? roundRate[s] / reference : 0);
            }
        }
        for (int s = 0; s < Senders; ++s) {
            const double rate = rates[s].median();
            std::printf("%-6s %-8d %-10s %-9s %7.0f %-13s %7.2f %5.2f %-11s %5s %-9s  %-20s "
                        "%s%s\n",
                        qPrintable(QStringLiteral("%1K").arg(size.label)), messageBytes,
                        names[s], s == BuildOnly ? "-" : sinks[sinkOf(s)]->name(), rate,
                        qPrintable(QStringLiteral("[%1-%2]").arg(rates[s].min(), 0, 'f', 0)
                                       .arg(rates[s].max(), 0, 'f', 0)),
                        rate > 0 ? 1000.0 / rate : 0.0, ratios[s].median(),
                        qPrintable(QStringLiteral("[%1-%2]").arg(ratios[s].min(), 0, 'f', 2)
                                       .arg(ratios[s].max(), 0, 'f', 2)),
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
            std::printf("(%s: an HTML body of %d bytes, merge tokens in it)\n",
                        qPrintable(size.label), size.htmlBytes);
        std::fflush(stdout);
    }
    std::printf("peak RSS %.1f MB\n", statusKb("VmHWM") / 1024.0);
    return 0;
}
