#include "platform/SingleInstance.h"
#include "platform/WindowAttention.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <cstdio>

// Run as the second copy: the test starts this same program with the key in the
// environment, and the exit code says whether it would have run.
static int runAsSecondCopy(const QString &key)
{
    SingleInstance instance(key);
    return instance.acquire() ? 0 : 3;
}

// Run as a copy that takes the lock, says so and waits to be killed.
static int runAsHoldingCopy(const QString &key)
{
    SingleInstance instance(key);
    if (!instance.acquire())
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
    static bool runSecondCopy(const QString &key)
    {
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SINGLE_INSTANCE_KEY"), key);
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
    void secondStartEndsSilentlyAndAsksTheFirstToFlash()
    {
        const QString key = QStringLiteral("tst-") + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(key);
        QVERIFY(first.acquire());
        QSignalSpy flashes(&first, &SingleInstance::flashRequested);

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SINGLE_INSTANCE_KEY"), key);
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
        const QString key = QStringLiteral("tst-") + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(key);
        QVERIFY(first.acquire());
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

        QVERIFY(runSecondCopy(key));
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    void lockIsFreeAgainWhenTheFirstEnds()
    {
        const QString key = QStringLiteral("tst-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            SingleInstance first(key);
            QVERIFY(first.acquire());
        }
        SingleInstance next(key);
        QVERIFY(next.acquire());
    }

    // A copy that crashed or was killed leaves nothing that keeps the next one out.
    void lockIsFreeAgainWhenTheFirstIsKilled()
    {
        const QString key = QStringLiteral("tst-") + QUuid::createUuid().toString(QUuid::Id128);
        QProcess first;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SINGLE_INSTANCE_HOLD"), key);
        first.setProcessEnvironment(env);
        first.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(first.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += first.readAllStandardOutput()).contains("held"), 10000);
        QVERIFY(!SingleInstance(key).acquire());
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        SingleInstance next(key);
        QVERIFY(next.acquire());
    }

    void otherKeyDoesNotBlock()
    {
        SingleInstance a(QStringLiteral("tst-a-") + QUuid::createUuid().toString(QUuid::Id128));
        SingleInstance b(QStringLiteral("tst-b-") + QUuid::createUuid().toString(QUuid::Id128));
        QVERIFY(a.acquire());
        QVERIFY(b.acquire());
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString key = qEnvironmentVariable("SINGLE_INSTANCE_KEY");
    if (!key.isEmpty())
        return runAsSecondCopy(key);
    if (const QString held = qEnvironmentVariable("SINGLE_INSTANCE_HOLD"); !held.isEmpty())
        return runAsHoldingCopy(held);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
