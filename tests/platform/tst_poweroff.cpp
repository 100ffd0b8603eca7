#include "platform/PowerOff.h"

#include <QSignalSpy>
#include <QtTest>

#include <csignal>

// logind ends a session's programs with SIGTERM: the watch turns it into a
// signal on the event loop, where the main window can close properly.
class TestPowerOff : public QObject
{
    Q_OBJECT

private slots:
    void sigtermIsReported()
    {
        SystemShutdownWatch watch;
        QSignalSpy spy(&watch, &SystemShutdownWatch::shutdownRequested);
        QCOMPARE(::raise(SIGTERM), 0);
        QVERIFY(spy.wait(30000));
        QCOMPARE(spy.size(), 1);
    }

    void doubleRecordsRequests()
    {
        RecordingPowerOff recording;
        PowerOff::setInstance(&recording);
        recording.accept = false;
        QVERIFY(!PowerOff::instance().requestPowerOff());
        QCOMPARE(recording.requests, 1);
        PowerOff::setInstance(nullptr);
        QVERIFY(&PowerOff::instance() != &recording);
    }
};

QTEST_MAIN(TestPowerOff)
#include "tst_poweroff.moc"
