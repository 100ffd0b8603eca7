/*
 * Checks two lookup tables: from a version record to a Windows name and an Outlook Express flag,
 * and from such a name to the measures of a window frame. The names are tested twice, by passing a
 * record straight to the lookup and by setting it as the running version, which also writes the
 * global flag. Without a record set, the name comes from the system the test runs on.
 */
#include "platform/WindowsVersion.h"

#include <QTest>

class WindowsVersionTest : public QObject
{
    Q_OBJECT

private slots:
    void table_data()
    {
        QTest::addColumn<int>("platformId");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("productType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("outlookExpress");
        // The numbers are platform id, major, minor and product type. Platform 1 is told apart by
        // the minor number alone: 1, 7, 10 gives Windows 98 in spite of the major 7, and minor 11
        // matches nothing.
        QTest::newRow("3.1") << 0 << 3 << 1 << 1 << "Windows 3.1" << false;
        QTest::newRow("95") << 1 << 4 << 0 << 1 << "Windows 95" << false;
        QTest::newRow("98, major ignored") << 1 << 7 << 10 << 1 << "Windows 98" << true;
        QTest::newRow("Me") << 1 << 4 << 90 << 1 << "Windows Millennium" << true;
        QTest::newRow("platform 1 other minor") << 1 << 4 << 11 << 1 << "Unknown Win32" << false;
        QTest::newRow("NT 3.x") << 2 << 3 << 10 << 1 << "Windows NT 3.51" << false;
        QTest::newRow("NT 4") << 2 << 4 << 0 << 1 << "Windows NT 4.0" << false;
        QTest::newRow("2000") << 2 << 5 << 0 << 1 << "Windows 2000" << true;
        QTest::newRow("XP") << 2 << 5 << 1 << 1 << "Windows XP" << true;
        // The product type decides between names of the same version: 5.2 with type 1 is XP x64,
        // with 2 or 3 Server 2003. For 6.2 it makes no difference.
        QTest::newRow("5.2 workstation") << 2 << 5 << 2 << 1 << "Windows XP x64" << true;
        QTest::newRow("5.2 server") << 2 << 5 << 2 << 2 << "Windows Server 2003" << true;
        QTest::newRow("5.2 controller") << 2 << 5 << 2 << 3 << "Windows Server 2003" << true;
        // Two kinds of unknown: a minor number without a row under major 5 or 6 gives an empty
        // name, while major 10 gives "Unknown Win32NT".
        QTest::newRow("5.3 has no row") << 2 << 5 << 3 << 1 << "" << false;
        QTest::newRow("Vista") << 2 << 6 << 0 << 1 << "Windows Vista" << false;
        QTest::newRow("2008") << 2 << 6 << 0 << 3 << "Windows Server 2008" << false;
        QTest::newRow("7") << 2 << 6 << 1 << 1 << "Windows 7" << false;
        QTest::newRow("2008 R2") << 2 << 6 << 1 << 2 << "Windows Server 2008 R2" << false;
        QTest::newRow("8, any type") << 2 << 6 << 2 << 3 << "Windows 8" << false;
        QTest::newRow("6.3 has no row") << 2 << 6 << 3 << 1 << "" << false;
        QTest::newRow("NT above 6") << 2 << 10 << 0 << 1 << "Unknown Win32NT" << false;
        QTest::newRow("other platform") << 3 << 5 << 1 << 1 << "Unknown Windows" << false;
    }

    void table()
    {
        QFETCH(int, platformId);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, productType);
        QFETCH(QString, name);
        QFETCH(bool, outlookExpress);
        const WindowsVersionRecord record{platformId, major, minor, productType};
        const WindowsVersionName v = WindowsVersionFor(record);
        QCOMPARE(v.name, name);
        QCOMPARE(v.outlookExpress, outlookExpress);

        // The running name sets the flag afresh on every call.
        OutlookExpressAvailable = !outlookExpress;
        // From here GetWindowsVersionName() answers for this record. It is handed over as a
        // pointer to a local, so it is withdrawn again before the test returns.
        setRunningWindowsVersion(&record);
        QCOMPARE(GetWindowsVersionName(), name);
        QCOMPARE(OutlookExpressAvailable, outlookExpress);
        setRunningWindowsVersion(nullptr);
    }

    void linuxNameClearsOutlookExpress()
    {
        // Starts as true, so that finding it false afterwards proves the call cleared it.
        OutlookExpressAvailable = true;
        const QString name = GetWindowsVersionName();
        QVERIFY(!name.isEmpty());
        QVERIFY(!OutlookExpressAvailable);
        // The system's own name takes the default frame row.
        QCOMPARE(WindowFrameFor(name).minTrackHeight, 495);
    }

    void frameRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("editorAllowance");
        QTest::addColumn<int>("gap");
        // Names without a row of their own, the empty one included, share the default of 640 by
        // 495. Windows 2000 is such a name, although the version table knows it.
        QTest::newRow("XP") << "Windows XP" << 640 << 503 << 4275 << 50;
        QTest::newRow("Vista") << "Windows Vista" << 648 << 505 << 4305 << 75;
        QTest::newRow("7") << "Windows 7" << 648 << 507 << 4305 << 0;
        QTest::newRow("8") << "Windows 8" << 648 << 508 << 4305 << 0;
        QTest::newRow("2000 is any other") << "Windows 2000" << 640 << 495 << 4155 << 50;
        QTest::newRow("empty") << "" << 640 << 495 << 4155 << 50;
    }

    void frameRows()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, editorAllowance);
        QFETCH(int, gap);
        const WindowFrameRow row = WindowFrameFor(name);
        QCOMPARE(row.minTrackWidth, width);
        QCOMPARE(row.minTrackHeight, height);
        QCOMPARE(row.editorHeightAllowance, editorAllowance);
        QCOMPARE(row.gap, gap);
    }
};

QTEST_GUILESS_MAIN(WindowsVersionTest)
#include "tst_windowsversion.moc"
