#include "platform/SingleInstance.h"
#include "platform/WindowAttention.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

// Run as the second copy: the test starts this same program with the data folder in
// the environment, and the exit code says whether it would have run.
static int runAsSecondCopy(const QString &folder)
{
    SingleInstance instance;
    return instance.acquire(folder) ? 0 : 3;
}

// Run as a copy that takes the lock, says so and waits to be killed.
static int runAsHoldingCopy(const QString &folder)
{
    SingleInstance instance;
    if (!instance.acquire(folder))
        return 3;
    std::printf("held\n");
    std::fflush(stdout);
    QThread::sleep(30);
    return 0;
}

class SingleInstanceTest : public QObject
{
    Q_OBJECT

    // Starts this program as the second copy; true when it ended at once, silently.
    static bool runSecondCopy(const QString &folder)
    {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SINGLE_INSTANCE_FOLDER"), folder);
        second.setProcessEnvironment(env);
        second.start(QCoreApplication::applicationFilePath(), {});
        if (!second.waitForStarted())
            return false;
        // The first copy must keep serving its socket while the second waits.
        QDeadlineTimer deadline(30000);
        while (second.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(20);
        return second.state() == QProcess::NotRunning
               && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 3
               && second.readAllStandardOutput().isEmpty();
    }

private slots:
    // The lock goes with the data folder, not with the session: a copy started from
    // another session (its own runtime and temporary folders, as under su or ssh) on
    // the same folder ends as one from the same session does.
    void secondStartEndsSilentlyAndAsksTheFirstToFlash_data()
    {
        QTest::addColumn<bool>("otherSession");
        QTest::newRow("same session") << false;
        QTest::newRow("other session") << true;
    }

    void secondStartEndsSilentlyAndAsksTheFirstToFlash()
    {
        QFETCH(bool, otherSession);
        QTemporaryDir data;
        QTemporaryDir session;
        SingleInstance first;
        QVERIFY(first.acquire(data.path()));
        QSignalSpy flashes(&first, &SingleInstance::flashRequested);

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SINGLE_INSTANCE_FOLDER"), data.path());
        if (otherSession) {
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.path());
            env.insert(QStringLiteral("TMPDIR"), session.path());
        }
        second.setProcessEnvironment(env);
        second.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(second.waitForStarted());
        // The first copy must keep serving its socket while the second waits.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 3);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QTRY_COMPARE(flashes.count(), 1);
    }

    // The running window comes to the front, restored when it was minimised,
    // from behind another window when it was not.
    void secondStartBringsTheWindowToFront_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("behind another window") << false;
        QTest::newRow("minimised") << true;
    }

    void secondStartBringsTheWindowToFront()
    {
        QFETCH(bool, minimised);
        QTemporaryDir data;
        SingleInstance first;
        QVERIFY(first.acquire(data.path()));
        QWidget window;
        window.setWindowTitle(QStringLiteral("Brisvane Postrider Lindel Edition"));
        connect(&first, &SingleInstance::flashRequested, &window,
                [&window] { BringToFront(&window); });
        QWidget other;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        if (minimised) {
            window.showMinimized();
            QTRY_VERIFY(window.isMinimized());
        }

        QVERIFY(runSecondCopy(data.path()));
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    void lockIsFreeAgainWhenTheFirstEnds()
    {
        QTemporaryDir data;
        {
            SingleInstance first;
            QVERIFY(first.acquire(data.path()));
        }
        SingleInstance next;
        QVERIFY(next.acquire(data.path()));
    }

    // A copy that crashed or was killed leaves nothing that keeps the next one out.
    void lockIsFreeAgainWhenTheFirstIsKilled()
    {
        QTemporaryDir data;
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SINGLE_INSTANCE_HOLD"), data.path());
        first.setProcessEnvironment(env);
        first.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(first.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += first.readAllStandardOutput()).contains("held"), 10000);
        QVERIFY(!SingleInstance().acquire(data.path()));
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        SingleInstance next;
        QVERIFY(next.acquire(data.path()));
    }

    // Copies on two data folders run side by side; a folder whose path is too long
    // for a socket of its own still gets its flash.
    void otherFolderDoesNotBlock()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        const QString deep = b.filePath(QString(60, u'd') + u'/' + QString(60, u'e'));
        QVERIFY(QDir().mkpath(deep));
        SingleInstance first;
        SingleInstance second;
        QVERIFY(first.acquire(a.path()));
        QVERIFY(second.acquire(deep));
        QSignalSpy flashes(&second, &SingleInstance::flashRequested);
        QVERIFY(runSecondCopy(deep));
        QTRY_COMPARE(flashes.count(), 1);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = qEnvironmentVariable("SINGLE_INSTANCE_FOLDER");
    if (!folder.isEmpty())
        return runAsSecondCopy(folder);
    if (const QString held = qEnvironmentVariable("SINGLE_INSTANCE_HOLD"); !held.isEmpty())
        return runAsHoldingCopy(held);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
