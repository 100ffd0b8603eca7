#include "components/dns/DnsComponent.h"

#include "servers/LocalServerProcess.h"

#include <QTest>

#include <cerrno>

// The DNS component against servers of its own on 127.0.0.1: dnsmasq for names,
// addresses and mail exchangers, the WHOIS test server for WHOIS.
class DnsComponentTest : public QObject
{
    Q_OBJECT

    DnsTestServer *m_dns = nullptr;

    void configure(DnsComponent &dns) const
    {
        dns.setDnsServers({m_dns->server()});
        dns.setDnsPort(m_dns->port());
        dns.setDnsTimeout(1000);
    }

private slots:
    void initTestCase()
    {
        // Preferences given out of order; one domain with an address and no MX.
        m_dns = new DnsTestServer({
            "--local=/test/",
            "--mx-host=mail.test,mx2.mail.test,20",
            "--mx-host=mail.test,mx3.mail.test,30",
            "--mx-host=mail.test,mx1.mail.test,10",
            "--host-record=host.test,10.1.2.3",
            "--address=/nomx.test/10.9.9.9",
            "--address=/multi.test/10.0.0.1",
            "--address=/multi.test/10.0.0.2",
        });
        QVERIFY2(m_dns->port() != 0, m_dns->log().constData());
    }
    void cleanupTestCase() { delete m_dns; }

    void mxLookup_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("servers");
        QTest::newRow("three, lowest preference first")
            << "mail.test" << 3 << QStringList{"mx1.mail.test", "mx2.mail.test", "mx3.mail.test"};
        QTest::newRow("address but no MX") << "nomx.test" << 0 << QStringList();
        QTest::newRow("unknown domain") << "nowhere.test" << 0 << QStringList();
    }
    void mxLookup()
    {
        QFETCH(QString, domain);
        QFETCH(int, count);
        QFETCH(QStringList, servers);
        DnsComponent dns;
        configure(dns);
        QCOMPARE(dns.MXLookup("127.0.0.1", domain), count);
        QStringList listed;
        for (int i = 1; i <= count; ++i)
            listed << dns.MXServerList(i);
        QCOMPARE(listed, servers);
        QCOMPARE(dns.MXServerList(0), QString());
        QCOMPARE(dns.MXServerList(count + 1), QString());
    }

    void mxLookupFailures()
    {
        DnsComponent dns;
        configure(dns);
        QCOMPARE(dns.MXLookup("not an address", "mail.test"), int(DnsComponent::InvalidParameter));
        QCOMPARE(dns.MXLookup("127.0.0.1", ""), int(DnsComponent::InvalidParameter));
        // Only the chosen server is asked: one that does not listen gives "no DNS".
        dns.setDnsPort(DnsTestServer::freeUdpPort());
        QCOMPARE(dns.MXLookup("127.0.0.1", "mail.test"), int(DnsComponent::NoDns));
        QCOMPARE(dns.MXServerList(1), QString());
    }

    void nameAndAddress()
    {
        DnsComponent dns;
        configure(dns);
        QCOMPARE(dns.GetIPFromName("host.test"), QString("10.1.2.3"));
        QCOMPARE(dns.GetNameFromIP("10.1.2.3"), QString("host.test"));
        // Several addresses: only the first comes back.
        const QString multi = dns.GetIPFromName("multi.test");
        QVERIFY2(multi == "10.0.0.1" || multi == "10.0.0.2", qPrintable(multi));
        // The hosts file counts, before any server is asked.
        QCOMPARE(dns.GetIPFromName("localhost"), QString("127.0.0.1"));
        QCOMPARE(dns.GetIPFromName("127.0.0.9"), QString("127.0.0.9"));
    }

    void nameAndAddressFailures_data()
    {
        QTest::addColumn<bool>("toAddress");
        QTest::addColumn<QString>("input");
        QTest::newRow("unknown name") << true << "nowhere.test";
        QTest::newRow("blanks") << true << "   ";
        QTest::newRow("no PTR") << false << "10.7.7.7";
        QTest::newRow("not an address") << false << "host.test";
    }
    void nameAndAddressFailures()
    {
        QFETCH(bool, toAddress);
        QFETCH(QString, input);
        DnsComponent dns;
        configure(dns);
        const QString text = toAddress ? dns.GetIPFromName(input) : dns.GetNameFromIP(input);
        QVERIFY2(text.startsWith("[ERROR]"), qPrintable(text));
        QVERIFY(text.endsWith('\n'));
    }

    void whois()
    {
        WhoisTestServer server(1);
        QCOMPARE(server.ports().size(), 1);
        DnsComponent dns;
        dns.setWhoisServer(server.address(0));
        // The query goes out as typed, followed by CR LF; the reply comes back whole.
        QCOMPARE(dns.Whois("example.com"),
                 QString("Host: 0\nQuery: 'example.com\\r\\n'\nDomain Name: EXAMPLE.COM\n"));
        QCOMPARE(dns.Whois("crlf-x.org"),
                 QString("Host: 0\r\nQuery: 'crlf-x.org\\r\\n'\r\nDomain Name: CRLF-X.ORG\r\n"));
    }

    void whoisFailures()
    {
        WhoisTestServer server(1);
        DnsComponent dns;
        dns.setWhoisServer(server.address(0));
        dns.setWhoisTimeout(1500);
        QVERIFY(dns.Whois("silent.com").startsWith("[ERROR]"));
        QVERIFY(dns.Whois("empty.com").startsWith("[ERROR]"));
        // A line end inside the query would start a second one.
        QVERIFY(dns.Whois("a.com\r\nb.com").startsWith("[ERROR]"));
        // A very long reply is kept up to the cap.
        dns.setMaxWhoisReply(100000);
        dns.setWhoisTimeout(10000);
        QCOMPARE(dns.Whois("big.com").size(), 100000);
        QCOMPARE(dns.whoisCutShort(), QString("only its first 100000 bytes are kept"));

        // A reply cut off by a reset or by the time-out is kept, and said to be cut.
        QString whole = dns.Whois("example.com");
        QVERIFY(dns.whoisCutShort().isEmpty());
        QCOMPARE(dns.Whois("reset.com"), whole.replace("example", "reset").replace("EXAMPLE",
                                                                                   "RESET"));
        QVERIFY2(dns.whoisCutShort().contains(QStringLiteral("(socket error %1)").arg(ECONNRESET)),
                 qPrintable(dns.whoisCutShort()));
        dns.setWhoisTimeout(1500);
        QVERIFY(dns.Whois("stall.com").startsWith("Host: 0\n"));
        QCOMPARE(dns.whoisCutShort(), QString("it did not end within 1 second"));

        DnsComponent closed;
        closed.setWhoisServer(QStringLiteral("127.0.0.1:%1").arg(DnsTestServer::freeUdpPort()));
        const QString refused = closed.Whois("example.com");
        QVERIFY2(refused.startsWith("[ERROR]") && refused.contains("111"), qPrintable(refused));
        QVERIFY(refused.contains("The WHOIS server 127.0.0.1"));
        DnsComponent none;
        QVERIFY(none.Whois("example.com").startsWith("[ERROR]"));
        // A host that cannot be found is named, not only the failure.
        DnsComponent unknown;
        unknown.setWhoisServer(QStringLiteral("whois.no-such-host.invalid"));
        unknown.setWhoisTimeout(3000);
        const QString notFound = unknown.Whois("example.com");
        QVERIFY2(notFound.startsWith("[ERROR] The WHOIS server whois.no-such-host.invalid "
                                     "cannot be reached: "),
                 qPrintable(notFound));
    }
};

QTEST_GUILESS_MAIN(DnsComponentTest)
#include "tst_dnscomponent.moc"
