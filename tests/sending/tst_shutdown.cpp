#include "platform/PowerOff.h"
#include "sending/ShutDownForm.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestShutDown : public QObject
{
    Q_OBJECT

    RecordingPowerOff m_powerOff;

private slots:
    void init()
    {
        m_powerOff = RecordingPowerOff();
        PowerOff::setInstance(&m_powerOff);
        ShuttingDown = false;
        ShutDownForm::setTickInterval(2);
    }
    void cleanupTestCase()
    {
        PowerOff::setInstance(nullptr);
        ShutDownForm::setTickInterval(1000);
    }

    void opensAtSixty()
    {
        ShutDownForm::setTickInterval(1000);
        QDialog sending;
        ShutDownForm form(&sending);
        QCOMPARE(form.windowTitle(), "Shut Down");
        QCOMPARE(form.Label4()->text(), "60");
        QVERIFY(form.isCounting());
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
    }

    // The end closes both windows, then asks for the power-off.
    void runsOut_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("taken") << true;
        QTest::newRow("refused") << false;
    }

    void runsOut()
    {
        QFETCH(bool, accepted);
        m_powerOff.accept = accepted;
        QDialog sending;
        sending.show();
        ShutDownForm form(&sending);
        m_powerOff.probe = [&] {
            return QStringLiteral("countdown=%1 sending=%2 label=%3 shutting=%4")
                .arg(form.isVisible()).arg(sending.isVisible()).arg(form.Label4()->text())
                .arg(ShuttingDown);
        };
        // Closing attempts on the way are ignored.
        int ignored = 0;
        QTimer::singleShot(0, &form, [&] {
            ignored += !form.close();
            QTest::keyClick(&form, Qt::Key_F4, Qt::AltModifier);
            QTest::keyClick(&form, Qt::Key_Escape);
            ignored += form.isVisible();
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QCOMPARE(ignored, 2);
        QCOMPARE(m_powerOff.requests, 1);
        QCOMPARE(m_powerOff.seen, QStringList{"countdown=0 sending=0 label=0 shutting=1"});
        // A refused request leaves the program as it was: a later close asks again.
        QCOMPARE(ShuttingDown, accepted);
    }

    void cancel()
    {
        QDialog sending;
        sending.show();
        ShutDownForm::setTickInterval(50);
        ShutDownForm form(&sending);
        QTimer::singleShot(0, &form, [&] { QTest::mouseClick(form.CancelButton(), Qt::LeftButton); });
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QVERIFY(!form.isCounting());
        QVERIFY(sending.isVisible());
        QCOMPARE(m_powerOff.requests, 0);
        QVERIFY(!ShuttingDown);
    }
};

QTEST_MAIN(TestShutDown)
#include "tst_shutdown.moc"
