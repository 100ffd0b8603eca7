// The SMTP component under load: messages sent over one session into Postfix's
// smtp-sink on 127.0.0.1, at four sizes, with pipelining off and on, beside
// smtp-source sending as many messages of the same size to the same sink over
// one connection (-d -s 1).
//
// Rows: "send" one message assembled once and sent again and again (every Send
// writes it out anew: the component's own floor); "run" every message assembled
// anew first, as a sending run does; "build only" the run's assembly and
// writing without sending; "pipe" with ESMTP pipelining. The ratio is to
// smtp-source's rate; the blocks show the seconds per 1,000 messages and the
// resident memory after each block.
//
// Every sender runs once per round, the rounds interleaved (each round starting
// with the next sender), and each figure is the median of the rounds with their
// spread; a ratio is taken within its round, so that the machine's load at that
// moment weighs on both sides of it. The load average is printed beside it.
//
//   postrider_bench_smtp [messages per size] [sizes in KB, comma-separated] [rounds = 3]
//
// The sink is started here on a free port and stopped at the end.

#include "BenchSupport.h"

#include "components/smtp/SmtpComponent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

struct Size
{
    int kilobytes;         // the message size it stands for
    int attachmentBytes;   // 0: the HTML body alone
};

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitForListener(int port)
{
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(100)) {
            socket.abort();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

// An HTML newsletter of about `bytes` bytes, with a few links and a merge of text.
QByteArray htmlDocument(int bytes)
{
    QByteArray html = "<html><head><meta charset=\"utf-8\"><title>News</title></head><body>\n"
                      "<h1>Spring news</h1>\n";
    int n = 0;
    while (html.size() < bytes - 40) {
        ++n;
        html += "<p>Paragraph " + QByteArray::number(n)
                + ": our offer for the season, see <a href=\"https://example.org/offer/"
                + QByteArray::number(n) + "\">the offer</a> and write back.</p>\n";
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
                 const QString &attachment)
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
double buildOnly(int count, const QString &html, const QString &attachment)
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
    QList<Size> sizes = {{4, 0}, {33, 20 * 1024}, {130, 90 * 1024}, {550, 400 * 1024}};
    if (argc > 2) {
        const QStringList wanted = QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','));
        QList<Size> chosen;
        for (const Size &size : sizes) {
            if (wanted.contains(QString::number(size.kilobytes)))
                chosen.append(size);
        }
        sizes = chosen;
    }

    QTemporaryDir dir;
    const int port = freePort();
    QProcess sink;
    QStringList sinkArguments;
    if (::geteuid() == 0)
        sinkArguments << QStringLiteral("-u") << QStringLiteral("nobody");
    sinkArguments << QStringLiteral("127.0.0.1:%1").arg(port) << QStringLiteral("256");
    sink.start(QStringLiteral("/usr/sbin/smtp-sink"), sinkArguments);
    if (!sink.waitForStarted() || !waitForListener(port)) {
        std::fprintf(stderr, "smtp-sink did not start (is postfix installed? scripts/bench.sh)\n");
        return 1;
    }

    std::printf("%d messages per size into smtp-sink on 127.0.0.1:%d, %d rounds interleaved\n",
                count, port, rounds);
    std::printf("rates: median msg/s [min-max]; ratio: median of each round's ratio to that "
                "round's smtp-source [min-max]; load: 1-minute load average [min-max]\n");
    std::printf("%-6s %-9s %-10s %9s %-13s %9s %6s %-11s %-11s  %-20s %s\n", "size", "bytes",
                "sender", "msg/s", "[min-max]", "s/1000", "ratio", "[min-max]", "load",
                "s/1000 (last round)", "RSS MB (last round)");
    enum Sender { Send, SendPipe, RunOff, RunPipe, BuildOnly, Source, Senders };
    const char *names[Senders] = {"send", "send pipe", "run", "run pipe", "build only", "smtp-src"};
    for (const Size &size : sizes) {
        const QString html = dir.filePath(QStringLiteral("body%1.htm").arg(size.kilobytes));
        writeFile(html, htmlDocument(size.attachmentBytes ? 4096 : 1700));
        QString attachment;
        if (size.attachmentBytes) {
            attachment = dir.filePath(QStringLiteral("attachment%1.bin").arg(size.kilobytes));
            writeFile(attachment, randomBytes(size.attachmentBytes));
        }
        Samples rates[Senders];
        Samples ratios[Senders];
        Samples load[Senders];
        Run last[Senders];
        int messageBytes = 0;
        for (int round = 0; round < rounds; ++round) {
            double roundRate[Senders] = {};
            // Each round starts with another sender, so that none always runs
            // first (a cold cache) or last (after the others warmed the machine).
            for (int k = 0; k < Senders; ++k) {
                const int s = (k + round) % Senders;
                load[s].add(loadAverage());
                double seconds = -1;
                switch (s) {
                case Send:
                case SendPipe:
                case RunOff:
                case RunPipe:
                    last[s] = runComponent(port, s == SendPipe || s == RunPipe,
                                           s == RunOff || s == RunPipe, count, html, attachment);
                    seconds = last[s].seconds;
                    if (!messageBytes)
                        messageBytes = last[s].messageBytes;
                    break;
                case BuildOnly:
                    seconds = buildOnly(count, html, attachment);
                    break;
                case Source:
                    if (!messageBytes)
                        messageBytes = runComponent(port, false, false, 1, html, attachment)
                                           .messageBytes;
                    seconds = runSmtpSource(port, count, messageBytes);
                    break;
                default:
                    break;
                }
                roundRate[s] = seconds > 0 ? count / seconds : 0;
                rates[s].add(roundRate[s]);
            }
            for (int s = 0; s < Senders; ++s)
                ratios[s].add(roundRate[Source] > 0 ? roundRate[s] / roundRate[Source] : 0);
        }
        for (int s = 0; s < Senders; ++s) {
            const double rate = rates[s].median();
            std::printf("%-6s %-9d %-10s %9.0f %-13s %9.2f %6.2f %-11s %-11s  %-20s %s%s\n",
                        qPrintable(QStringLiteral("%1K").arg(size.kilobytes)), messageBytes,
                        names[s], rate,
                        qPrintable(QStringLiteral("[%1-%2]").arg(rates[s].min(), 0, 'f', 0)
                                       .arg(rates[s].max(), 0, 'f', 0)),
                        rate > 0 ? 1000.0 / rate : 0.0, ratios[s].median(),
                        qPrintable(QStringLiteral("[%1-%2]").arg(ratios[s].min(), 0, 'f', 2)
                                       .arg(ratios[s].max(), 0, 'f', 2)),
                        qPrintable(QStringLiteral("%1-%2").arg(load[s].min(), 0, 'f', 1)
                                       .arg(load[s].max(), 0, 'f', 1)),
                        qPrintable(list(last[s].perThousand)), qPrintable(list(last[s].rssKb)),
                        last[s].failures
                            ? qPrintable(QStringLiteral("  (%1 failed)").arg(last[s].failures))
                            : "");
        }
        std::fflush(stdout);
    }
    std::printf("peak RSS %.1f MB\n", statusKb("VmHWM") / 1024.0);

    sink.terminate();
    if (!sink.waitForFinished(5000))
        sink.kill();
    sink.waitForFinished(5000);
    return 0;
}
