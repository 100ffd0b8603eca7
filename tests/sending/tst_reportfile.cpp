#include "RunFixture.h"
#include "support/FullDisk.h"

#include "sending/HistoryManager.h"
#include "sending/RunHistory.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

const char ChildFolder[] = "POSTRIDER_KILLED_RUN_HISTORY";
// The EHLO name the child greets with, when the test chooses one.
const char ChildEhloName[] = "POSTRIDER_KILLED_RUN_EHLO_NAME";
const int ChildRecipients = 400;
const int KillAfter = 25;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QVariantList> recipients(int count)
{
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("r%1@example.org").arg(i), QString(), QStringLiteral("First")});
    return rows;
}

// The child: a run into the test server that says after each recipient how many
// it has handled, until its parent kills it.
int runChild(const QString &historyFolder)
{
    RunFixture f;
    if (const QString name = qEnvironmentVariable(ChildEhloName); !name.isEmpty())
        f.ehloName = name;
    f.addGroup(QStringLiteral("Customers"), recipients(ChildRecipients));
    f.composer.formatText = QStringLiteral("Text");
    SendingRun run(f.composer);
    run.setComponentFactory(f.factory());
    run.setHistoryFolder(historyFolder);
    QObject::connect(&run, &SendingRun::overallProgress, [](qint64 handled, qint64) {
        std::printf("handled %lld\n", static_cast<long long>(handled));
        std::fflush(stdout);
    });
    run.Send();
    return 0;
}

} // namespace

// The run's report goes to its history file as the run goes: whole at either end,
// and up to the last recipient handled when the program is killed.
class TestReportFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(TestSmtpServer().isRunning(), "the SMTP test server fixture is not running");
    }

    // At both ends the file is the report, as the window was given it, and one CR LF.
    void wholeAtTheEnd_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("normal end") << false;
        QTest::newRow("cancelled") << true;
    }

    void wholeAtTheEnd()
    {
        QFETCH(bool, cancel);
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), recipients(4));
        f.composer.subjectText = QStringLiteral("Grüße – €5 😀");
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QString shown;
        int handled = 0;
        connect(&run, &SendingRun::reportAppended, this, [&](const QString &t) { shown += t; });
        connect(&run, &SendingRun::overallProgress, this, [&](qint64 n, qint64) {
            handled = int(n);
            if (cancel && n == 2)
                run.Cancel();
        });
        QCOMPARE(run.Send(), cancel ? SendingRun::End::Cancelled : SendingRun::End::Normal);
        QCOMPARE(handled, cancel ? 2 : 4);
        QVERIFY(shown.endsWith(cancel ? QStringLiteral("2 messages not sent: the process was "
                                                       "cancelled.\r\n")
                                      : QStringLiteral(" messages sent during process.\r\n")));
        QCOMPARE(run.reportPath(), run.historyBase() + ".txt");
        QCOMPARE(fileBytes(run.reportPath()), shown.toUtf8() + "\r\n");
        QCOMPARE(run.report(), shown);
        QVERIFY(RunHistory::ReportIsWhole(run.reportPath()));
    }

    // A report rewritten on a full disk: the old one stays whole, the failure is told.
    void historyReportOnAFullDisk()
    {
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        const QString base = disk.filePath(QStringLiteral("03-07-2024_14-05-09_Hello"));
        QVERIFY(RunHistory::WriteReport(base, QStringLiteral("one\r\ntwo")));
        QVERIFY(disk.fill());
        QVERIFY(!RunHistory::WriteReport(base, QStringLiteral("three\r\nfour")));
        QCOMPARE(fileBytes(base + ".txt"), QByteArray("one\r\ntwo\r\n"));
        disk.empty();
    }

    // SIGKILL half-way: every recipient handled before the kill is in the file,
    // each one's lines whole.
    void killedRun()
    {
        QTemporaryDir history;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(ChildFolder), history.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(30000));
        int handled = 0;
        QDeadlineTimer deadline(120000);
        while (handled < KillAfter && !deadline.hasExpired()
               && child.state() == QProcess::Running) {
            if (!child.canReadLine() && !child.waitForReadyRead(int(deadline.remainingTime())))
                continue;
            while (child.canReadLine()) {
                const QByteArray line = child.readLine().trimmed();
                if (line.startsWith("handled "))
                    handled = line.mid(8).toInt();
            }
        }
        QCOMPARE(child.state(), QProcess::Running);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(handled >= KillAfter);

        const QStringList files = QDir(history.path()).entryList({"*.txt"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString report = QString::fromUtf8(fileBytes(history.filePath(files[0])));
        QVERIFY(report.startsWith("Personal Sending process has been started.\r\n"
                                  "Sending to 400 recipients.\r\n"));
        const int sent = int(report.count(QStringLiteral("Message sent successfully.\r\n\r\n")));
        QVERIFY2(sent >= handled, qPrintable(QStringLiteral("%1 of %2").arg(sent).arg(handled)));
        QVERIFY(sent < ChildRecipients);
        // The file ends where a line ends: the lines of the recipient in flight are
        // on file as they happened.
        QVERIFY(report.endsWith("\r\n"));
        QVERIFY(!report.contains("completed"));
        // Read later, it would count everyone after the kill as never sent.
        HistoryManager listed(history.path());
        listed.load();
        QVERIFY(listed.isIncomplete(1));
    }

    // Killed right after the server took a message, before its reply came: the
    // report names the recipient, whose RCPT TO went to the file before its data
    // went out.
    void killedRightAfterAMessageIsAccepted()
    {
        const TestSmtpServer server;
        const QString name = TestSmtpServer::ehloName(QStringLiteral("stalldata"));
        QTemporaryDir history;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(ChildFolder), history.path());
        environment.insert(QLatin1String(ChildEhloName), name);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(30000));
        QDeadlineTimer deadline(120000);
        while (TestSmtpServer::matching(server.events(name), QStringLiteral("DATA")).isEmpty()
               && !deadline.hasExpired() && child.state() == QProcess::Running)
            child.waitForFinished(10);
        QCOMPARE(child.state(), QProcess::Running);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        const QStringList accepted =
            TestSmtpServer::matching(server.events(name), QStringLiteral("DATA"));
        QCOMPARE(accepted.size(), 1);
        QVERIFY(accepted[0].contains("to=<r0@example.org>"));

        const QStringList files = QDir(history.path()).entryList({"*.txt"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString report = QString::fromUtf8(fileBytes(history.filePath(files[0])));
        QVERIFY2(report.contains("RCPT TO:<r0@example.org>\r\n"), qPrintable(report));
        QVERIFY(report.contains("(the message, "));
        QVERIFY(!report.contains("Message sent successfully."));
        QVERIFY(report.endsWith("\r\n"));
    }

    // The server drops the session before the first recipient's RCPT TO: the run
    // opens it again and goes on, and the failure names the recipient that the
    // conversation never did. The others' lines are as they always were.
    void droppedBeforeRcptNamesTheRecipient()
    {
        RunFixture f;
        f.ehloName = TestSmtpServer::ehloName(QStringLiteral("closemail.once"));
        f.addGroup(QStringLiteral("Customers"), recipients(3));
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QString shown;
        connect(&run, &SendingRun::reportAppended, this, [&](const QString &t) { shown += t; });
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 2);
        QCOMPARE(run.failedCount(), 1);
        QVERIFY(!shown.contains("RCPT TO:<r0@example.org>"));
        const qsizetype failure =
            shown.indexOf("There was an error sending your message to <r0@example.org>.\r\nError ");
        QVERIFY2(failure > 0, qPrintable(shown));
        QVERIFY(shown.indexOf("RCPT TO:<r1@example.org>") > failure);
        // A recipient the conversation names keeps the lead line as it was.
        QCOMPARE(shown.count("There was an error sending your message"), 1);
        QCOMPARE(fileBytes(run.reportPath()), shown.toUtf8() + "\r\n");
    }

    // The disk fills up half-way through the run: the report file stops where the
    // disk did, and the history lists it as incomplete, not as a run whose later
    // recipients were never sent.
    void reportCutByAFullDisk()
    {
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), recipients(60));
        f.composer.formatText = QStringLiteral("Text");
        QVERIFY(disk.fill(8192));
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        run.setHistoryFolder(disk.path());
        QString shown;
        connect(&run, &SendingRun::reportAppended, this, [&](const QString &t) { shown += t; });
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 60);
        QVERIFY2(shown.contains("This process could not be kept in the history"), qPrintable(shown));
        const QByteArray kept = fileBytes(run.reportPath());
        QVERIFY(!kept.isEmpty());
        QVERIFY(kept.size() < shown.toUtf8().size());
        disk.empty();
        HistoryManager listed(disk.path());
        listed.load();
        QCOMPARE(listed.files().size(), 1);
        QVERIFY(listed.isIncomplete(1));
        QVERIFY(HistoryManager::rowText(listed.files()[0], true)
                    .endsWith(QLatin1String(HistoryManager::IncompleteMark)));
    }

    // The history folder on a full disk: the mail still goes out and counts as
    // sent, and the report box ends with one line that says what was not kept.
    void historyOnAFullDisk()
    {
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), recipients(2));
        QVERIFY(disk.fill());
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        run.setHistoryFolder(disk.path());
        QString shown;
        connect(&run, &SendingRun::reportAppended, this, [&](const QString &t) { shown += t; });
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 2);
        const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
        QVERIFY2(shown.endsWith("Personal Sending process has been completed.\r\n"
                                "2 messages sent during process.\r\n"
                                "This process could not be kept in the history ("
                                + QDir::toNativeSeparators(disk.path()) + "): the report ("
                                + reason + "), the first message (" + reason + ").\r\n"),
                 qPrintable(shown));
        QCOMPARE(f.server.messageFiles(f.ehloName).size(), 2);
        disk.empty();
        QCOMPARE(fileBytes(run.reportPath()), QByteArray());
        QVERIFY(!QFile::exists(run.historyBase() + ".eml"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString childFolder = qEnvironmentVariable(ChildFolder);
    if (!childFolder.isEmpty())
        return runChild(childFolder);
    TestReportFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reportfile.moc"
