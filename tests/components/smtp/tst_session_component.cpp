#include "TestSmtpServer.h"

#include "components/smtp/SmtpComponent.h"

#include <QSignalSpy>
#include <QTest>

// The component's session calls, fed from its properties, against the test server.
class SessionComponentTest : public QObject
{
    Q_OBJECT

    TestSmtpServer m_server;

    void configure(SmtpComponent &smtp, const QString &ehloName, bool logIn = false) const
    {
        smtp.setMailServer(QStringLiteral("127.0.0.1"));
        smtp.setPort(m_server.port());
        smtp.setTimeout(20);
        smtp.setLocalHostName(ehloName);
        smtp.setTrustedCertificateFile(m_server.certificate());
        if (logIn) {
            smtp.setUserName(m_server.user());
            smtp.setPassword(m_server.password());
            smtp.setAuthMode(2);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.isRunning(), "the SMTP test server fixture is not running");
    }

    void openAndClose()
    {
        const QString name = TestSmtpServer::ehloName();
        SmtpComponent smtp;
        configure(smtp, name, true);
        QSignalSpy log(&smtp, &SmtpComponent::ConnectLog);
        QCOMPARE(smtp.OpenSession(0), 0);
        const QString info = smtp.ServerInfo();
        QVERIFY2(info.startsWith(QLatin1String("220 ")), qPrintable(info));
        QVERIFY2(info.contains(QLatin1String("PIPELINING")), qPrintable(info));
        QCOMPARE(smtp.CloseSession(0), 0);
        // Closing twice, or without a session, is no failure.
        QCOMPARE(smtp.CloseSession(0), 0);
        QVERIFY(!log.isEmpty());
        const QStringList events = m_server.events(name);
        QCOMPARE(TestSmtpServer::matching(events, "AUTH-OK").size(), 1);
        QCOMPARE(TestSmtpServer::matching(events, "QUIT").size(), 1);
    }

    // The window's Cancel arrives inside a ConnectLog handler.
    void abortFromTheLog()
    {
        SmtpComponent smtp;
        configure(smtp, TestSmtpServer::ehloName());
        connect(&smtp, &SmtpComponent::ConnectLog, &smtp, [&smtp] { smtp.Abort(); });
        QCOMPARE(smtp.OpenSession(0), 20);
        smtp.Finish();
        QCOMPARE(smtp.CloseSession(0), 0);
    }

    void noServer()
    {
        SmtpComponent smtp;
        QCOMPARE(smtp.OpenSession(0), 15);
    }

    void refusedEnvelope_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<int>("status");
        const QString from = QStringLiteral("sender@postrider.test");
        QTest::newRow("no recipient") << from << QStringList() << 8;
        QTest::newRow("command in the address")
            << from << QStringList{QStringLiteral("a@x.test>\r\nRCPT TO:<evil@x.test")} << 8;
        QTest::newRow("line feed") << from << QStringList{QStringLiteral("a@x.test\nDATA")} << 8;
        QTest::newRow("blank") << from << QStringList{QStringLiteral("a@x.test b@x.test")} << 8;
        QTest::newRow("tab") << from << QStringList{QStringLiteral("a@x.test\tb")} << 8;
        QTest::newRow("two addresses") << from << QStringList{QStringLiteral("a@x.test,b@x.test")} << 8;
        QTest::newRow("list separator") << from << QStringList{QStringLiteral("a@x.test;b@x.test")} << 8;
        QTest::newRow("empty address") << from << QStringList{QString()} << 8;
        QTest::newRow("second recipient bad")
            << from << QStringList{QStringLiteral("a@x.test"), QStringLiteral("b@x.test\r\n")} << 8;
        QTest::newRow("sender with a command")
            << QStringLiteral("s@x.test>\r\nRCPT TO:<evil@x.test") << QStringList{QStringLiteral("a@x.test")} << 7;
        QTest::newRow("sender with a blank")
            << QStringLiteral("s@x.test t@x.test") << QStringList{QStringLiteral("a@x.test")} << 7;
    }

    // Nothing reaches the server for an envelope that could smuggle commands.
    void refusedEnvelope()
    {
        QFETCH(QString, sender);
        QFETCH(QStringList, recipients);
        QFETCH(int, status);
        const QString name = TestSmtpServer::ehloName();
        SmtpComponent smtp;
        configure(smtp, name);
        smtp.setFromAddress(sender);
        smtp.setSubject(QStringLiteral("Test"));
        smtp.setBodyText(QStringLiteral("Hello."));
        for (const QString &address : recipients)
            smtp.AddRecipient(QString(), address, SmtpComponent::To);
        QCOMPARE(smtp.Send(), status);
        QVERIFY(m_server.events(name).isEmpty());
    }
};

QTEST_GUILESS_MAIN(SessionComponentTest)
#include "tst_session_component.moc"
