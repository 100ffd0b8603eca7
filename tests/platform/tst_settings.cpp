#include "platform/IniSettingsStore.h"
#include "platform/MemorySettingsStore.h"

#include <QTemporaryDir>
#include <QTest>

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void asNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("plain") << "1" << 1.0;
        QTest::newRow("blanks before") << "  12" << 12.0;
        QTest::newRow("trailing text") << "3abc" << 3.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("decimal") << "2.5" << 2.5;
        QTest::newRow("negative") << "-4" << -4.0;
        QTest::newRow("exponent") << "1e2" << 100.0;
        QTest::newRow("lone point") << "." << 0.0;
    }

    void asNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(SettingAsNumber(text), number);
    }

    void iniStoreRoundTrip()
    {
        QTemporaryDir dir;
        {
            IniSettingsStore store(dir.path());
            QCOMPARE(store.GetSetting("Account", "Port", "25"), QString("25"));
            store.SaveSetting("Account", "Port", "587");
            store.SaveSetting("Account", "Name", "Ann O'Neil");
            store.SaveSetting("Options", "Tips", "0");
            QVERIFY(store.HasSetting("Account", "Port"));
        }
        IniSettingsStore store(dir.path());
        QCOMPARE(store.GetSetting("Account", "Port", "25"), QString("587"));
        QCOMPARE(store.GetSetting("Account", "Name"), QString("Ann O'Neil"));
        store.DeleteSection("Account");
        QVERIFY(!store.HasSetting("Account", "Port"));
        QCOMPARE(store.GetSetting("Account", "Port", "25"), QString("25"));
        QCOMPARE(store.GetSetting("Options", "Tips"), QString("0"));
    }

    void memoryStoreDeletesOnlyItsSection()
    {
        MemorySettingsStore store;
        store.SaveSetting("Signature", "Status", "1");
        store.SaveSetting("Account", "Email", "a@b.cd");
        store.DeleteSection("Signature");
        QCOMPARE(store.GetSetting("Signature", "Status", "0"), QString("0"));
        QCOMPARE(store.GetSetting("Account", "Email"), QString("a@b.cd"));
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
