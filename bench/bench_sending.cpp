// A sending run of many recipients through the real sending window, offscreen,
// into Postfix's smtp-sink on 127.0.0.1; beside it, in the same run and to the
// same sink, the floor of our own stack (one component sending the same built
// message over one session) and smtp-source -d -s 1 with messages of that size.
// Reports the three rates, the run's memory growth, the first and last thousand
// recipients and the window's longest stall between two paints.
//   postrider_bench_sending [recipients = 5000]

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

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// About 20 KB of HTML with merge tokens in it.
QString htmlBody()
{
    QString html = QStringLiteral("<html><head><title>Offer</title></head><body>"
                                  "<p>Dear $*MergeFirstName*$ $*MergeLastName*$,</p>");
    int n = 0;
    while (html.size() < 20 * 1024)
        html += QStringLiteral("<p>Paragraph %1 of our letter to $*MergeCity*$: the quick brown "
                               "fox jumps over the lazy dog, <b>again</b> and again.</p>\n")
                    .arg(++n);
    return html + QStringLiteral("</body></html>");
}

double rate(int count, qint64 ns)
{
    return ns > 0 ? count / (double(ns) / 1e9) : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;

    QTemporaryDir dir;
    MemorySettingsStore settings;
    ScriptedPrompts prompts;
    Platform::setSettings(&settings);
    Platform::setPrompts(&prompts);
    Folders::setDataFolder(dir.path());
    Folders::setTempFolder(dir.filePath(QStringLiteral("temp")));
    QDir(dir.path()).mkpath(QStringLiteral("History"));
    copyShippedDatabase(GroupDatabase::fileName());

    // The sink: every message accepted and dropped.
    const quint16 port = freePort();
    QProcess sink;
    QStringList sinkArgs{QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("256")};
    if (getuid() == 0)
        sinkArgs.prepend(QStringLiteral("nobody")), sinkArgs.prepend(QStringLiteral("-u"));
    sink.start(QStringLiteral("/usr/sbin/smtp-sink"), sinkArgs);
    if (!sink.waitForStarted()) {
        std::fprintf(stderr, "smtp-sink did not start (scripts/bench.sh installs it)\n");
        return 1;
    }
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(100))
            break;
        QThread::msleep(50);
    }

    const auto account = [&](const char *key, const QString &value) {
        settings.SaveSetting(QStringLiteral("Account"), QLatin1String(key), value);
    };
    account("Name", QStringLiteral("Bench Sender"));
    account("Email", QStringLiteral("bench@postrider.test"));
    account("Server", QStringLiteral("127.0.0.1"));
    account("Port", QString::number(port));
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

    FixtureComposer composer;
    composer.group = QStringLiteral("Bench");
    composer.subjectText = QStringLiteral("An offer for $*MergeFirstName*$ in $*MergeCity*$");
    composer.document.html = htmlBody();
    composer.files = {attachmentPath};

    // 1. The real sending window.
    SendMailForm1 window(composer);
    window.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    PaintClock paints(clock);
    app.installEventFilter(&paints);
    std::vector<qint64> marks;   // when each recipient was handled
    marks.reserve(size_t(count));
    QObject::connect(&window.run(), &SendingRun::overallProgress, &window,
                     [&](qint64 handled, qint64) {
                         if (handled > 0)
                             marks.push_back(clock.nsecsElapsed());
                     });
    const long rssBefore = statusKb("VmRSS");
    clock.start();
    window.SendButton()->click();
    const qint64 runNs = clock.nsecsElapsed();
    const long rssAfter = statusKb("VmRSS");
    app.removeEventFilter(&paints);
    qint64 stall = 0;
    for (size_t i = 1; i < paints.paints.size(); ++i)
        stall = std::max(stall, paints.paints[i] - paints.paints[i - 1]);
    const bool complete = window.run().sentCount() == count;
    const QString base = window.run().historyBase();
    const qint64 messageSize = QFileInfo(base + QStringLiteral(".eml")).size();

    // 2. The floor: one component, the same built message, one session.
    SmtpComponent smtp;
    smtp.setMailServer(QStringLiteral("127.0.0.1"));
    smtp.setPort(port);
    smtp.setFromName(QStringLiteral("Bench Sender"));
    smtp.setFromAddress(QStringLiteral("bench@postrider.test"));
    smtp.setSubject(QStringLiteral("An offer"));
    smtp.setBodyFormat(1);
    writeFile(dir.filePath(QStringLiteral("floor.htm")), htmlBody().toUtf8());
    smtp.ImportHtmlBody(dir.filePath(QStringLiteral("floor.htm")), 6);
    smtp.AddAttachment(attachmentPath, QString(), 0);
    smtp.AddRecipient(QStringLiteral("First"), QStringLiteral("r@example.org"), 1);
    QElapsedTimer floorClock;
    floorClock.start();
    int floorSent = smtp.OpenSession(0) == 0 ? 0 : -1;
    for (int i = 0; floorSent >= 0 && i < count; ++i)
        floorSent += smtp.Send() == 0;
    smtp.CloseSession(0);
    const qint64 floorNs = floorClock.nsecsElapsed();

    // 3. smtp-source over one connection, messages of the run's size.
    QProcess source;
    QElapsedTimer sourceClock;
    sourceClock.start();
    source.start(QStringLiteral("/usr/sbin/smtp-source"),
                 {QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("1"),
                  QStringLiteral("-m"), QString::number(count), QStringLiteral("-l"),
                  QString::number(messageSize), QStringLiteral("-f"),
                  QStringLiteral("bench@postrider.test"), QStringLiteral("-t"),
                  QStringLiteral("r@example.org"), QStringLiteral("127.0.0.1:%1").arg(port)});
    source.waitForFinished(-1);
    const qint64 sourceNs = sourceClock.nsecsElapsed();

    sink.kill();
    sink.waitForFinished();

    const double runRate = rate(count, runNs);
    const double floorRate = rate(count, floorNs);
    const double sourceRate = rate(count, sourceNs);
    const int k = std::min(1000, count / 5);
    const qint64 first = marks.size() >= size_t(k) ? marks[size_t(k) - 1] : 0;
    const qint64 last = marks.size() == size_t(count) && count > k
        ? marks.back() - marks[size_t(count - k) - 1] : 0;
    std::printf("recipients: %d, message size: %lld bytes, sent: %lld, failed: %lld%s\n", count,
                qint64(messageSize), qint64(window.run().sentCount()),
                qint64(window.run().failedCount()), complete ? "" : "  (INCOMPLETE)");
    std::printf("sending window run:       %8.1f msg/s (%.2f s)\n", runRate, runNs / 1e9);
    std::printf("component floor:          %8.1f msg/s (%.2f s, %d sent)\n", floorRate,
                floorNs / 1e9, floorSent);
    std::printf("smtp-source -d -s 1:      %8.1f msg/s (%.2f s, exit %d)\n", sourceRate,
                sourceNs / 1e9, source.exitCode());
    std::printf("run / floor: %.2f (goal >= 0.7), run / smtp-source: %.2f (goal >= 0.5)\n",
                runRate / floorRate, runRate / sourceRate);
    std::printf("memory growth over the run: %.1f MB (goal < 30)\n", (rssAfter - rssBefore) / 1024.0);
    std::printf("first %d recipients: %.2f s, last %d: %.2f s (ratio %.2f)\n", k, first / 1e9, k,
                last / 1e9, first > 0 ? double(last) / double(first) : 0.0);
    if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
        std::vector<std::pair<qint64, qint64>> gaps;   // (length, start)
        for (size_t i = 1; i < paints.paints.size(); ++i)
            gaps.emplace_back(paints.paints[i] - paints.paints[i - 1], paints.paints[i - 1]);
        std::sort(gaps.rbegin(), gaps.rend());
        for (size_t i = 0; i < std::min<size_t>(5, gaps.size()); ++i) {
            const auto handled = std::lower_bound(marks.begin(), marks.end(), gaps[i].second)
                - marks.begin();
            std::printf("  gap %.1f ms at %.3f s (after recipient %lld)\n", gaps[i].first / 1e6,
                        gaps[i].second / 1e9, qint64(handled));
        }
    }
    std::printf("longest stall between two paints: %.1f ms (goal < 100), paints: %zu\n",
                stall / 1e6, paints.paints.size());
    return complete ? 0 : 2;
}
