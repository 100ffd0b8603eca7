/*
 * Drives SmtpSession through whole SMTP conversations with a local test server and checks both
 * ends: the status each call returns, and what the server recorded. A test takes a name from
 * TestSmtpServer::ehloName(), puts it in the settings as the EHLO name, and later asks the server
 * for the events and message files under that name. Words built into the name select the server's
 * behaviour, such as offering no STARTTLS or dropping the connection. The event counts are exact,
 * so conversations that are counted apart must not share a name. The usual order of calls is
 * setSettings(), open(), send(), close().
 */
#include "servers/TestSmtpServer.h"

#include "components/smtp/SmtpSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

namespace {

// The peak resident size of this process so far, in kB.
long peakKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // A high-water mark in kB on Linux: it does not fall when memory is freed, so the difference
    // of two readings shows only growth beyond the earlier peak.
    return usage.ru_maxrss;
}

} // namespace

// The session against the real test server on 127.0.0.1.
class SessionTest : public QObject
{
    Q_OBJECT

    TestSmtpServer m_server;

    // The common starting point: the plain port, a 20 second time-out, and the server's own
    // certificate as trusted. User and password stay unset unless logIn is true, which makes the
    // session skip the log-in. Tests that need something else change the returned copy before they
    // pass it to setSettings().
    SmtpSession::Settings settings(const QString &ehloName, bool logIn = false) const
    {
        SmtpSession::Settings s;
        s.server = QStringLiteral("127.0.0.1");
        s.port = m_server.port();
        s.timeoutSeconds = 20;
        s.localHostName = ehloName;
        s.trustedCertificateFile = m_server.certificate();
        if (logIn) {
            s.userName = m_server.user();
            s.password = m_server.password();
        }
        return s;
    }

    // Builds a complete message with CR LF line ends and the empty line that divides headers from
    // body. The From header is fixed and independent of the envelope sender given to send(). An
    // empty address gives "To: <>", which the test without a recipient uses.
    static QByteArray message(const QString &to, const QByteArray &body = "Hello.\r\n")
    {
        return "From: Sender <sender@postrider.test>\r\nTo: <" + to.toUtf8()
               + ">\r\nSubject: Test\r\n\r\n" + body;
    }

    // Joins the first argument of each recorded signal into one text, so that a search can span
    // several log lines, such as a command together with the reply after it.
    static QString joined(const QSignalSpy &spy)
    {
        QString out;
        for (const QList<QVariant> &call : spy)
            out += call.at(0).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test pass over the test functions, so a missing server shows as
        // one clear message and not as a row of connection errors.
        QVERIFY2(m_server.isRunning(), "the SMTP test server fixture is not running");
    }

    // A bulk run: one connection, one log-in, a refused recipient in the
    // middle that costs only an RSET, and the next message goes on.
    void manyMessagesOverOneConnection()
    {
        const QString name = TestSmtpServer::ehloName();
        SmtpSession session;
        session.setSettings(settings(name, true));
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        QVERIFY(session.isEncrypted());
        const QStringList to = {QStringLiteral("one@example.test"),
                                QStringLiteral("refused-two@example.test"),
                                QStringLiteral("three@example.test"),
                                QStringLiteral("four@example.test")};
        // The statuses are gathered first and compared as one list, so all four messages are tried
        // even when one of them gives an unexpected result.
        QList<int> statuses;
        for (const QString &address : to)
            statuses.append(session.send(QStringLiteral("sender@postrider.test"), {address},
                                         message(address)));
        QCOMPARE(statuses, (QList<int>{0, SmtpSession::RecipientRefused, 0, 0}));
        QVERIFY(session.isOpen());
        QCOMPARE(session.close(), int(SmtpSession::Ok));

        const QStringList events = m_server.events(name);
        QCOMPARE(TestSmtpServer::matching(events, "CONNECT").size(), 1);
        QCOMPARE(TestSmtpServer::matching(events, "AUTH-OK").size(), 1);
        QCOMPARE(TestSmtpServer::matching(events, "MAIL").size(), 4);
        // Four MAILs but three DATAs: the transaction with the refused recipient was begun and
        // then dropped before its message text.
        QCOMPARE(TestSmtpServer::matching(events, "DATA").size(), 3);
        QCOMPARE(TestSmtpServer::matching(events, "QUIT").size(), 1);
        // The RSET follows the refused RCPT, before the next MAIL.
        const int refused = events.indexOf(TestSmtpServer::matching(events, "RCPT")[1]);
        // The RCPT events come in the order of sending, so index 1 is the refused address. Its
        // ending is checked first, to be sure the right event was found before the one after it is
        // judged.
        QVERIFY(events[refused].endsWith(QLatin1String("refused")));
        QVERIFY(events[refused + 1].startsWith(QLatin1String("RSET")));
        QCOMPARE(m_server.messageFiles(name).size(), 3);
    }

    // Without an open session Send connects, sends and quits.
    void sendWithoutSession()
    {
        const QString name = TestSmtpServer::ehloName();
        SmtpSession session;
        session.setSettings(settings(name));
        QCOMPARE(session.send(QStringLiteral("a@postrider.test"), {QStringLiteral("b@x.test")},
                              message(QStringLiteral("b@x.test"))),
                 int(SmtpSession::Ok));
        // A send() that had to connect by itself leaves nothing open behind it; the single QUIT
        // below shows that it ended the conversation properly.
        QVERIFY(!session.isOpen());
        const QStringList events = m_server.events(name);
        QCOMPARE(TestSmtpServer::matching(events, "DATA").size(), 1);
        QCOMPARE(TestSmtpServer::matching(events, "QUIT").size(), 1);
    }

    void bodyArrivesIntact_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("lines");
        // The filler line is 59 bytes long with its CR LF, so 2000 lines make about 118 kB, 60000
        // about 3.5 MB and 100000 about 5.9 MB.
        QTest::newRow("TLS") << QString() << 2000;
        QTest::newRow("plain") << QStringLiteral("notls") << 60000;
        // Megabytes to a server that reads slowly: more than the system takes in
        // one write, so the rest waits in the socket and goes as it drains.
        QTest::newRow("plain, larger than the socket takes at once")
            << QStringLiteral("slowdata.notls") << 100000;
    }

    // What DATA carries arrives byte for byte: dot-stuffing undone by the server.
    void bodyArrivesIntact()
    {
        QFETCH(QString, words);
        QFETCH(int, lines);
        const QString name = TestSmtpServer::ehloName(words);
        SmtpSession session;
        session.setSettings(settings(name));
        QSignalSpy progress(&session, &SmtpSession::progress);
        // The cases that dot-stuffing must handle: a line that begins with a dot, a line that is
        // only a dot and would otherwise end DATA early, and one that already begins with two. On
        // the wire each gets one more dot, so "..two" travels as "...two", and the server takes it
        // off again.
        QByteArray body = ".starts with a dot\r\n.\r\n..two\r\nend\r\n";
        for (int i = 0; i < lines; ++i)
            body += "A line of text to make the message larger than one write.\r\n";
        body += ".the last line starts with a dot\r\n";
        const QByteArray sent = message(QStringLiteral("b@x.test"), body);
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        QCOMPARE(session.send(QStringLiteral("a@postrider.test"), {QStringLiteral("b@x.test")},
                              sent),
                 int(SmtpSession::Ok));
        session.close();
        const QStringList files = m_server.messageFiles(name);
        // Also keeps files.first() from being called on an empty list, since a failed comparison
        // leaves the function.
        QCOMPARE(files.size(), 1);
        QFile file(files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), sent);
        QVERIFY(!progress.isEmpty());
        // The signal carries the amount done and the total. The last one must have reached the
        // total, and the total is the size of what dataPayload() makes of the message, not of the
        // message as it was passed in.
        QCOMPARE(progress.last().at(0).toInt(), progress.last().at(1).toInt());
        QCOMPARE(progress.last().at(1).toInt(), int(SmtpSession::dataPayload(sent).size()));
    }

    void pipelining_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("oneWrite");
        // Pipelining takes both sides: the setting must be on and the server must offer it. Either
        // one missing means a command at a time.
        QTest::newRow("configured and offered") << true << QString() << true;
        QTest::newRow("configured, not offered") << true << QStringLiteral("nopipelining") << false;
        QTest::newRow("offered, not configured") << false << QString() << false;
    }

    // The server counts the lines already waiting when MAIL arrives: RCPT and
    // DATA are there exactly when they left in the same write.
    void pipelining()
    {
        QFETCH(bool, configured);
        QFETCH(QString, words);
        QFETCH(bool, oneWrite);
        const QString name = TestSmtpServer::ehloName(words);
        SmtpSession session;
        SmtpSession::Settings s = settings(name, true);
        s.pipelining = configured;
        session.setSettings(s);
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        QCOMPARE(session.send(QStringLiteral("a@postrider.test"), {QStringLiteral("b@x.test")},
                              message(QStringLiteral("b@x.test"))),
                 int(SmtpSession::Ok));
        // A refused recipient inside a pipelined batch still ends in an RSET.
        QCOMPARE(session.send(QStringLiteral("a@postrider.test"),
                              {QStringLiteral("refused@x.test")},
                              message(QStringLiteral("refused@x.test"))),
                 int(SmtpSession::RecipientRefused));
        QCOMPARE(session.send(QStringLiteral("a@postrider.test"), {QStringLiteral("c@x.test")},
                              message(QStringLiteral("c@x.test"))),
                 int(SmtpSession::Ok));
        QCOMPARE(session.close(), int(SmtpSession::Ok));

        const QStringList events = m_server.events(name);
        const QStringList mails = TestSmtpServer::matching(events, "MAIL");
        QCOMPARE(mails.size(), 3);
        // All three transactions are checked, the refused one included. With pipelining two lines,
        // RCPT and DATA, already wait behind each MAIL; without it the count must be something
        // else.
        for (const QString &mail : mails)
            QCOMPARE(mail.endsWith(QLatin1String("waiting=2")), oneWrite);
        QCOMPARE(TestSmtpServer::matching(events, "RSET").size(), 1);
        // Two are expected in the pipelined row as well, although there the refused message's DATA
        // had already left together with its RCPT. The event therefore stands for a DATA that went
        // through, not for a line received.
        QCOMPARE(TestSmtpServer::matching(events, "DATA").size(), 2);
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("logIn");
        QTest::addColumn<bool>("authInMailFrom");
        // A sum of bits, as the rows below show: 1 is FAILURE, 2 is SUCCESS, 4 is DELAY and 8 is
        // NEVER. So 7 = 1 + 2 + 4 asks for all three conditions. For ret, 1 gives RET=HDRS, 2
        // gives RET=FULL, and 0 sends no RET.
        QTest::addColumn<int>("notify");
        QTest::addColumn<int>("ret");
        QTest::addColumn<QString>("mailParams");
        QTest::addColumn<QString>("rcptParams");
        // What the server records when a command came without parameters.
        const QString none = QStringLiteral("-");
        // The value of AUTH= is written as xtext, in which a plus sign introduces a hex code and
        // so must be escaped itself: a+b becomes a+2Bb. The sender used in the test has a plus
        // sign for this reason.
        const QString auth = QStringLiteral("AUTH=a+2Bb@postrider.test");
        QTest::newRow("log-in, nothing else") << QString() << true << true << 0 << 0 << auth << none;
        QTest::newRow("no AUTH= asked") << QString() << true << false << 0 << 0 << none << none;
        // AUTH= is asked for in the settings, but without a log-in there is no authenticated
        // sender to name, so nothing is sent.
        QTest::newRow("no log-in") << QString() << false << true << 0 << 0 << none << none;
        QTest::newRow("all conditions, full")
            << QString() << true << true << 7 << 2 << auth + QStringLiteral(" RET=FULL")
            << QStringLiteral("NOTIFY=FAILURE,SUCCESS,DELAY");
        QTest::newRow("failure, headers") << QString() << false << true << 1 << 1
                                          << QStringLiteral("RET=HDRS")
                                          << QStringLiteral("NOTIFY=FAILURE");
        QTest::newRow("success") << QString() << false << true << 2 << 0 << none
                                 << QStringLiteral("NOTIFY=SUCCESS");
        QTest::newRow("delay") << QString() << false << true << 4 << 0 << none
                               << QStringLiteral("NOTIFY=DELAY");
        QTest::newRow("never") << QString() << false << true << 8 << 0 << none
                               << QStringLiteral("NOTIFY=NEVER");
        // Only the DSN parameters disappear, both RET on MAIL and NOTIFY on RCPT. AUTH= depends on
        // another extension and still goes out.
        QTest::newRow("DSN not offered")
            << QStringLiteral("nodsn") << true << true << 7 << 2 << auth << none;
    }

    // DSN and AUTH= parameters go out exactly when configured and offered.
    void parameters()
    {
        QFETCH(QString, words);
        QFETCH(bool, logIn);
        QFETCH(bool, authInMailFrom);
        QFETCH(int, notify);
        QFETCH(int, ret);
        QFETCH(QString, mailParams);
        QFETCH(QString, rcptParams);
        const QString name = TestSmtpServer::ehloName(words);
        SmtpSession session;
        SmtpSession::Settings s = settings(name, logIn);
        s.authInMailFrom = authInMailFrom;
        s.dsnNotify = notify;
        s.dsnReturn = ret;
        session.setSettings(s);
        // There is no open() before this, so the one call covers connecting, the log-in where
        // configured, the message and QUIT. That is why exactly one MAIL and one RCPT are
        // expected.
        QCOMPARE(session.send(QStringLiteral("a+b@postrider.test"), {QStringLiteral("b@x.test")},
                              message(QStringLiteral("b@x.test"))),
                 int(SmtpSession::Ok));
        const QStringList events = m_server.events(name);
        const QStringList mail = TestSmtpServer::matching(events, "MAIL");
        const QStringList rcpt = TestSmtpServer::matching(events, "RCPT");
        QCOMPARE(mail.size(), 1);
        QCOMPARE(rcpt.size(), 1);
        // The MAIL event has its waiting= count after the parameters, so a blank must follow the
        // expected text. The RCPT event ends with its parameters and is compared at its end.
        QVERIFY2(mail[0].contains(QStringLiteral(" params=") + mailParams + QStringLiteral(" ")),
                 qPrintable(mail[0]));
        QVERIFY2(rcpt[0].endsWith(QStringLiteral(" params=") + rcptParams), qPrintable(rcpt[0]));
    }

    void authParameterRefused_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("pipelining");
        // Three reply codes with which a server may turn down the parameter; each must lead to the
        // same second try without it, and so must a refusal that arrives in a pipelined batch.
        QTest::newRow("555") << QStringLiteral("authparam555") << false;
        QTest::newRow("501") << QStringLiteral("authparam501") << false;
        QTest::newRow("504") << QStringLiteral("authparam504") << false;
        QTest::newRow("555, pipelined") << QStringLiteral("authparam555") << true;
    }

    // A server that offers AUTH but refuses the parameter on MAIL FROM: each
    // message still goes out, AUTH= is tried once in the session, and the log
    // says so once.
    void authParameterRefused()
    {
        QFETCH(QString, words);
        QFETCH(bool, pipelining);
        const QString name = TestSmtpServer::ehloName(words);
        SmtpSession session;
        SmtpSession::Settings s = settings(name, true);
        s.pipelining = pipelining;
        session.setSettings(s);
        QSignalSpy log(&session, &SmtpSession::connectLog);
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        for (const QString &to : {QStringLiteral("one@x.test"), QStringLiteral("two@x.test"),
                                  QStringLiteral("three@x.test")})
            QCOMPARE(session.send(QStringLiteral("a@postrider.test"), {to}, message(to)),
                     int(SmtpSession::Ok));
        QCOMPARE(session.close(), int(SmtpSession::Ok));

        const QStringList mails = TestSmtpServer::matching(m_server.events(name), "MAIL");
        // Three messages take four MAILs: the first goes out with AUTH=, is refused and is
        // repeated without it, and the other two leave it out from the start, so 2 + 1 + 1.
        QCOMPARE(mails.size(), 4);
        QVERIFY2(mails[0].contains(QLatin1String("params=AUTH=")), qPrintable(mails[0]));
        for (int i = 1; i < mails.size(); ++i)
            QVERIFY2(mails[i].contains(QLatin1String("params=-")), qPrintable(mails[i]));
        QCOMPARE(m_server.messageFiles(name).size(), 3);
        QCOMPARE(joined(log).count(QLatin1String("AUTH= parameter")), 1);

        // A new session tries the parameter again.
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        QCOMPARE(session.send(QStringLiteral("a@postrider.test"), {QStringLiteral("b@x.test")},
                              message(QStringLiteral("b@x.test"))),
                 int(SmtpSession::Ok));
        QCOMPARE(session.close(), int(SmtpSession::Ok));
        const QStringList again = TestSmtpServer::matching(m_server.events(name), "MAIL");
        // The four from before, plus two of the new session: one with AUTH=, which is refused
        // again, and its repetition without. Index 4 is therefore the first MAIL after the second
        // open(). What was learnt about the parameter lasts for one session and not for the life
        // of the object.
        QCOMPARE(again.size(), 6);
        QVERIFY2(again[4].contains(QLatin1String("params=AUTH=")), qPrintable(again[4]));
    }

    void tls_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("logIn");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("implicitTls");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("offered, log-in, trusted")
            << QString() << true << true << false << int(SmtpSession::Ok) << true;
        // With no log-in configured, a certificate that cannot be verified does not stop the
        // session: it goes on, and encrypted. The same certificate with a log-in, in the next row,
        // ends it.
        QTest::newRow("offered, no log-in, not trusted")
            << QString() << false << false << false << int(SmtpSession::Ok) << true;
        QTest::newRow("offered, log-in, not trusted")
            << QString() << true << false << false << int(SmtpSession::InitiateFailed) << false;
        QTest::newRow("not offered, no log-in")
            << QStringLiteral("notls") << false << false << false << int(SmtpSession::Ok) << false;
        QTest::newRow("implicit, log-in, trusted")
            << QString() << true << true << true << int(SmtpSession::Ok) << true;
        QTest::newRow("implicit, log-in, not trusted")
            << QString() << true << false << true << int(SmtpSession::InitiateFailed) << false;
    }

    // STARTTLS is taken whenever offered; a certificate that does not verify
    // ends the session before any log-in when one is configured.
    void tls()
    {
        QFETCH(QString, words);
        QFETCH(bool, logIn);
        QFETCH(bool, trusted);
        QFETCH(bool, implicitTls);
        QFETCH(int, status);
        QFETCH(bool, encrypted);
        const QString name = TestSmtpServer::ehloName(words);
        SmtpSession session;
        SmtpSession::Settings s = settings(name, logIn);
        // Without this file nothing vouches for the test server's certificate, so its verification
        // fails.
        if (!trusted)
            s.trustedCertificateFile.clear();
        if (implicitTls) {
            s.port = m_server.tlsPort();
            s.implicitTls = true;
        }
        session.setSettings(s);
        QSignalSpy log(&session, &SmtpSession::connectLog);
        QCOMPARE(session.open(), status);
        // isEncrypted() is asked only of an open session; where open() failed the expression is
        // false, as the failing rows expect.
        QCOMPARE(session.isOpen() && session.isEncrypted(), encrypted);
        session.close();

        const QStringList events = m_server.events(name);
        // A session that could not be opened must show no AUTH at all: the log-in may not begin
        // before the certificate has been accepted.
        QVERIFY(TestSmtpServer::matching(events, "AUTH").isEmpty() || status == 0);
        // With implicit TLS the connection is encrypted from its first byte and there is no
        // STARTTLS to count, so that case is left out, as are the sessions that failed to open.
        if (!implicitTls && status == 0)
            QCOMPARE(TestSmtpServer::matching(events, "STARTTLS").size(), encrypted ? 1 : 0);
        if (status == SmtpSession::InitiateFailed)
            QVERIFY2(joined(log).contains(QLatin1String("TLS")), qPrintable(joined(log)));
    }

    void faults_data()
    {
        // The words go into the EHLO name and change what the server does, while the change column
        // alters the client's settings. The status is a plain number here; other tests compare the
        // same situations by name, such as 24 with LoginRefused, 25 with MechanismNotOffered and 8
        // with RecipientRefused.
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<int>("status");
        const QString to = QStringLiteral("b@x.test");
        QTest::newRow("no server") << QString() << QStringLiteral("noserver") << to << 15;
        QTest::newRow("name not found") << QString() << QStringLiteral("unknownhost") << to << 17;
        QTest::newRow("connection refused") << QString() << QStringLiteral("closedport") << to << 9;
        QTest::newRow("bad greeting") << QString() << QStringLiteral("badgreeting") << to << 18;
        // HELO is the older greeting without extensions. A server that refuses EHLO is tried with
        // it, and the message still goes out; only when both are refused does opening fail.
        QTest::newRow("EHLO refused, HELO works") << QStringLiteral("refuseehlo") << QString() << to << 0;
        QTest::newRow("EHLO and HELO refused") << QStringLiteral("refusehelo") << QString() << to << 5;
        QTest::newRow("wrong password") << QString() << QStringLiteral("wrongpassword") << to << 24;
        QTest::newRow("CRAM-MD5 with a wrong password")
            << QString() << QStringLiteral("crammd5,wrongpassword") << to << 24;
        QTest::newRow("bad CRAM-MD5 challenge")
            << QStringLiteral("badchallenge") << QStringLiteral("crammd5") << to << 26;
        QTest::newRow("NTLM not offered") << QString() << QStringLiteral("ntlm") << to << 25;
        QTest::newRow("NTLM") << QStringLiteral("ntlm") << QStringLiteral("ntlm") << to << 0;
        QTest::newRow("NTLM with a wrong password")
            << QStringLiteral("ntlm") << QStringLiteral("ntlm,wrongpassword") << to << 24;
        QTest::newRow("no AUTH at all") << QStringLiteral("noauth") << QStringLiteral("login") << to << 25;
        // Nothing sent to a loopback address leaves the machine: LOGIN may go in the clear.
        QTest::newRow("LOGIN without TLS to this machine")
            << QStringLiteral("notls") << QStringLiteral("login") << to << 0;
        QTest::newRow("CRAM-MD5 without TLS") << QStringLiteral("notls") << QStringLiteral("crammd5") << to << 0;
        // A refused STARTTLS does not end the session as an unverified certificate does: with no
        // log-in, and with CRAM-MD5, which does not send the password itself, it goes on
        // unencrypted.
        QTest::newRow("STARTTLS refused, no log-in") << QStringLiteral("refusetls") << QString() << to << 0;
        QTest::newRow("STARTTLS refused, CRAM-MD5")
            << QStringLiteral("refusetls") << QStringLiteral("crammd5") << to << 0;
        QTest::newRow("STARTTLS refused, LOGIN to this machine")
            << QStringLiteral("refusetls") << QStringLiteral("login") << to << 0;
        QTest::newRow("MAIL refused") << QStringLiteral("refusemail") << QString() << to << 7;
        // A 421 is the server closing the session, no fault of the sender's address.
        QTest::newRow("MAIL answered 421, server hangs up")
            << QStringLiteral("closemail") << QString() << to << 18;
        QTest::newRow("MAIL refused, pipelined")
            << QStringLiteral("refusemail") << QStringLiteral("pipelining") << to << 7;
        QTest::newRow("RCPT refused") << QString() << QString() << QStringLiteral("refused@x.test") << 8;
        // An empty list of recipients gives the same status as a refused one, so a caller sees no
        // message pass as sent when it was addressed to nobody.
        QTest::newRow("no recipient") << QString() << QString() << QString() << 8;
        QTest::newRow("DATA refused") << QStringLiteral("refusedata") << QString() << to << 4;
        QTest::newRow("dropped during DATA") << QStringLiteral("dropdata") << QString() << to << 16;
        QTest::newRow("dropped during DATA, plain")
            << QStringLiteral("dropdata.notls") << QString() << to << 16;
        QTest::newRow("reply too late") << QStringLiteral("delaymail") << QStringLiteral("timeout1") << to << 27;
        // Reached only because open() and send() both returned 0: the message has been taken by
        // then, and the status is about the closing alone.
        QTest::newRow("QUIT refused") << QStringLiteral("badquit") << QString() << to << 6;
        // A name that would end the EHLO line and start a command of its own.
        QTest::newRow("EHLO name with CR LF") << QString() << QStringLiteral("injectname") << to << 5;
        QTest::newRow("EHLO name with a blank") << QString() << QStringLiteral("blankname") << to << 5;
    }

    // Each failure gives the status of the phase in which it happened: open,
    // then send, then close, the first that fails.
    void faults()
    {
        QFETCH(QString, words);
        QFETCH(QString, change);
        QFETCH(QString, recipient);
        QFETCH(int, status);
        const QString name = TestSmtpServer::ehloName(words);
        // A change may name several things: "ntlm,wrongpassword" gives two entries. Empty parts
        // are skipped, so an empty column gives an empty list and leaves the settings as they are.
        const QStringList changes = change.split(QLatin1Char(','), Qt::SkipEmptyParts);
        SmtpSession::Settings s = settings(name);
        if (changes.contains(QLatin1String("noserver")))
            s.server = QStringLiteral("  ");
        // The top-level name "invalid" is reserved and is not handed out, so the look-up fails on
        // whatever network the test runs.
        if (changes.contains(QLatin1String("unknownhost")))
            s.server = QStringLiteral("no-such-host.invalid");
        if (changes.contains(QLatin1String("closedport"))) {
            // A port that was free a moment ago and that nobody listens on now.
            QTcpServer probe;
            // listen() without a port lets the system choose a free one. The number has to be read
            // before close(), since a server that is not listening reports port 0.
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            s.port = probe.serverPort();
            probe.close();
        }
        if (changes.contains(QLatin1String("badgreeting")))
            s.port = m_server.badGreetingPort();
        // Each of these changes needs a log-in, so each sets the proper user and password. The
        // wrong password is put in further down and must stay after this loop, or the loop would
        // overwrite it. "wrongpassword" by itself leaves the authentication mode at its default.
        for (const char *mode : {"login", "crammd5", "ntlm", "wrongpassword"}) {
            if (changes.contains(QLatin1String(mode))) {
                s.userName = m_server.user();
                s.password = m_server.password();
            }
        }
        if (changes.contains(QLatin1String("crammd5")))
            s.authMode = SmtpSession::AuthCramMd5;
        if (changes.contains(QLatin1String("ntlm")))
            s.authMode = SmtpSession::AuthNtlm;
        if (changes.contains(QLatin1String("wrongpassword")))
            s.password = QStringLiteral("not the password");
        if (changes.contains(QLatin1String("pipelining")))
            s.pipelining = true;
        if (changes.contains(QLatin1String("timeout1")))
            s.timeoutSeconds = 1;
        if (changes.contains(QLatin1String("injectname")))
            s.localHostName = name + QStringLiteral("\r\nRSET");
        if (changes.contains(QLatin1String("blankname")))
            s.localHostName = name + QStringLiteral(" MAIL FROM:<x@y>");

        SmtpSession session;
        session.setSettings(s);
        int result = session.open();
        if (result == 0) {
            // An empty column must become an empty list. A list holding one empty string would
            // test an empty address instead of a missing recipient.
            const QStringList to = recipient.isEmpty() ? QStringList() : QStringList{recipient};
            result = session.send(QStringLiteral("a@postrider.test"), to, message(recipient));
        }
        if (result == 0)
            result = session.close();
        QCOMPARE(result, status);
    }

    // Servers that would keep the client reading for ever: each is cut off with
    // the status of the phase, with memory and the conversation's log bounded.
    void hostileServers_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("status");
        QTest::newRow("a greeting without a line end") << QStringLiteral("floodline") << 18;
        QTest::newRow("a greeting that never ends") << QStringLiteral("floodreply") << 18;
        // One line a second keeps an inactivity timer alive; the reply as a whole
        // must still come within the time-out.
        QTest::newRow("an EHLO reply that trickles") << QStringLiteral("trickle") << 27;
    }

    void hostileServers()
    {
        QFETCH(QString, server);
        QFETCH(int, status);
        SmtpSession::Settings s = settings(TestSmtpServer::ehloName());
        // These misbehaviours begin with or straight after the greeting, so they are chosen by
        // port and not by words in the EHLO name, and the name is left plain.
        s.port = server == QLatin1String("floodline") ? m_server.floodLinePort()
                 : server == QLatin1String("floodreply") ? m_server.floodReplyPort()
                                                         : m_server.tricklePort();
        QVERIFY(s.port > 0);
        // Short, so that the trickling server runs into the limit soon: at one line a second no
        // single pause reaches three seconds, but the reply as a whole does.
        s.timeoutSeconds = 3;
        SmtpSession session;
        session.setSettings(s);
        QSignalSpy log(&session, &SmtpSession::connectLog);
        const long before = peakKb();
        QCOMPARE(session.open(), status);
        QVERIFY(!session.isOpen());
        // The log may hold as many lines as a reply is allowed, with 20 more for the lines around
        // it. An endless reply that was logged as it came would soon pass this.
        QVERIFY2(log.size() < SmtpSession::MaxReplyLines + 20, qPrintable(QString::number(log.size())));
        // The readings are in kB, so the limit is 32 MB. The peak covers the whole process, and
        // growth that stays below a peak reached by an earlier test is not seen.
        QVERIFY2(peakKb() - before < 32 * 1024,
                 qPrintable(QStringLiteral("peak grew by %1 kB").arg(peakKb() - before)));
    }

    // A session lost in the middle of a run is opened again by the next message,
    // once: one new connection and log-in, and the messages after it go on it.
    void lostSessionOpenedAgain_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("lostStatus");
        QTest::newRow("dropped in DATA") << QStringLiteral("dropdata.once") << 16;
        QTest::newRow("421 to MAIL") << QStringLiteral("closemail.once") << 18;
        QTest::newRow("reply too late") << QStringLiteral("delaymail.once") << 27;
        QTest::newRow("dropped in DATA, plain") << QStringLiteral("dropdata.once.notls") << 16;
        QTest::newRow("421 to MAIL, plain") << QStringLiteral("closemail.once.notls") << 18;
    }

    void lostSessionOpenedAgain()
    {
        QFETCH(QString, words);
        QFETCH(int, lostStatus);
        const QString name = TestSmtpServer::ehloName(words);
        SmtpSession::Settings s = settings(name, true);
        if (words.startsWith(QLatin1String("delaymail")))
            s.timeoutSeconds = 2;   // the server answers MAIL after three seconds
        SmtpSession session;
        session.setSettings(s);
        QSignalSpy log(&session, &SmtpSession::connectLog);
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        QList<int> statuses;
        // The server's fault, limited by the word "once", meets the first message. The three after
        // it find the session lost or already opened again.
        for (int i = 1; i <= 4; ++i) {
            const QString to = QStringLiteral("reader%1@x.test").arg(i);
            statuses.append(session.send(QStringLiteral("a@postrider.test"), {to}, message(to)));
        }
        // The message during which the session was lost keeps its failure and is not sent again by
        // the session itself; whether to repeat it is left to the caller. The next send() opens
        // the connection and succeeds.
        QCOMPARE(statuses, (QList<int>{lostStatus, 0, 0, 0}));
        QCOMPARE(session.close(), int(SmtpSession::Ok));

        const QStringList events = m_server.events(name);
        QCOMPARE(TestSmtpServer::matching(events, "CONNECT").size(), 2);
        QCOMPARE(TestSmtpServer::matching(events, "AUTH-OK").size(), 2);
        // The three later messages. In the rows that drop the connection in the middle of DATA,
        // the broken one is not counted.
        QCOMPARE(TestSmtpServer::matching(events, "DATA").size(), 3);
        // Two connections but one QUIT: the first was lost and could not be ended politely, and
        // close() ends the second.
        QCOMPARE(TestSmtpServer::matching(events, "QUIT").size(), 1);
        QCOMPARE(joined(log).count(QStringLiteral("Opening the session again.")), 1);
    }

    void repliesInPieces_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("pipelining");
        QTest::newRow("each reply in many segments")
            << QStringLiteral("splitreplies.notls") << false;
        QTest::newRow("each reply in many segments, pipelined")
            << QStringLiteral("splitreplies.notls") << true;
        QTest::newRow("pipelined replies in one segment")
            << QStringLiteral("batchreplies.notls") << true;
        QTest::newRow("pipelined replies in one segment, TLS")
            << QStringLiteral("batchreplies") << true;
    }

    // However the server's replies are cut into segments, each is matched to
    // its command: a refused recipient between two messages costs only its own.
    void repliesInPieces()
    {
        QFETCH(QString, words);
        QFETCH(bool, pipelining);
        const QString name = TestSmtpServer::ehloName(words);
        SmtpSession::Settings s = settings(name, true);
        s.pipelining = pipelining;
        SmtpSession session;
        session.setSettings(s);
        QSignalSpy log(&session, &SmtpSession::connectLog);
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        QList<int> statuses;
        for (const QString &to : {QStringLiteral("one@x.test"), QStringLiteral("refused@x.test"),
                                  QStringLiteral("three@x.test")})
            statuses.append(session.send(QStringLiteral("a@postrider.test"), {to}, message(to)));
        QCOMPARE(statuses, (QList<int>{0, SmtpSession::RecipientRefused, 0}));
        QCOMPARE(session.close(), int(SmtpSession::Ok));

        const QStringList events = m_server.events(name);
        QCOMPARE(TestSmtpServer::matching(events, "CONNECT").size(), 1);
        QCOMPARE(TestSmtpServer::matching(events, "RSET").size(), 1);
        QCOMPARE(m_server.messageFiles(name).size(), 2);
        // Makes sure that the row ran in the mode it names, with RCPT and DATA waiting behind MAIL
        // when pipelined and not otherwise.
        for (const QString &mail : TestSmtpServer::matching(events, "MAIL"))
            QCOMPARE(mail.endsWith(QLatin1String("waiting=2")), pipelining);
        // Every reply line reaches the log whole, once.
        QCOMPARE(joined(log).count(QLatin1String("250 2.0.0 OK queued\r\n")), 2);
    }

    void deadlineAfterTheMessage_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("idleMs");
        QTest::newRow("plain") << QStringLiteral("stalldata.notls") << 0;
        QTest::newRow("TLS") << QStringLiteral("stalldata") << 0;
        // With a time-out of 2 seconds and an idle wait of 1200 ms, a deadline that still ran from
        // open() would end the call about 800 ms after it began, well under the 1900 ms required
        // below.
        QTest::newRow("plain, after an idle while") << QStringLiteral("stalldata.notls") << 1200;
    }

    // A server that takes the message and never answers its final dot: the
    // reply's deadline ends the call, counted from the message's end whatever
    // waits came before it, and the connection is given up.
    void deadlineAfterTheMessage()
    {
        QFETCH(QString, words);
        QFETCH(int, idleMs);
        const QString name = TestSmtpServer::ehloName(words);
        SmtpSession::Settings s = settings(name);
        s.timeoutSeconds = 2;
        SmtpSession session;
        session.setSettings(s);
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        if (idleMs > 0)
            QTest::qWait(idleMs);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(session.send(QStringLiteral("a@postrider.test"), {QStringLiteral("b@x.test")},
                              message(QStringLiteral("b@x.test"))),
                 int(SmtpSession::ReplyTimeout));
        // The lower bound is 100 ms under the time-out to allow for timer precision. The upper one
        // is wide, so that a slow machine passes while a call that hangs does not.
        QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!session.isOpen());
        // The server has stored the message although the call reports a time-out. ReplyTimeout
        // after the final dot therefore does not mean that the message was not delivered, and
        // sending it again may give the reader two copies.
        QCOMPARE(m_server.messageFiles(name).size(), 1);
    }

    // A session the caller closed stays closed: a later message is a conversation
    // of its own, ended by QUIT at once.
    void closedSessionStaysClosed()
    {
        const QString name = TestSmtpServer::ehloName();
        SmtpSession session;
        session.setSettings(settings(name));
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        QCOMPARE(session.close(), int(SmtpSession::Ok));
        // The difference from a session that was lost: after close() it is no longer held, so the
        // next send() does not bring it back to stay but connects for its own message only.
        QVERIFY(!session.isHeld());
        QCOMPARE(session.send(QStringLiteral("a@postrider.test"), {QStringLiteral("b@x.test")},
                              message(QStringLiteral("b@x.test"))),
                 int(SmtpSession::Ok));
        QVERIFY(!session.isOpen());
        const QStringList events = m_server.events(name);
        QCOMPARE(TestSmtpServer::matching(events, "CONNECT").size(), 2);
        QCOMPARE(TestSmtpServer::matching(events, "QUIT").size(), 2);
    }

    // Cancel from the window while the server is slow to answer.
    void abortDuringDelayedReply()
    {
        const QString name = TestSmtpServer::ehloName(QStringLiteral("delaymail"));
        SmtpSession session;
        session.setSettings(settings(name));
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        // Runs from the event loop while send() waits for the reply to MAIL, so it also depends on
        // send() processing events as it waits. With the session as context, the call is dropped
        // if the session is destroyed first.
        QTimer::singleShot(300, &session, [&session] { session.abort(); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(session.send(QStringLiteral("a@postrider.test"), {QStringLiteral("b@x.test")},
                              message(QStringLiteral("b@x.test"))),
                 int(SmtpSession::Aborted));
        // The server would answer MAIL after three seconds, so a return within 2.5 shows that the
        // abort ended the wait and not the reply.
        QVERIFY(clock.elapsed() < 2500);
        QVERIFY(!session.isOpen());
        // The session is gone; closing it is no failure.
        QCOMPARE(session.close(), int(SmtpSession::Ok));
    }

    // The window may cancel inside any log line or progress step: wherever it
    // happens, the call then in progress returns Aborted and nothing breaks.
    void abortAtEveryStep()
    {
        // Runs one whole conversation and calls abort() from inside the signal numbered abortAt,
        // counting log lines and progress steps together. Counting starts at 1, so 0 matches no
        // step and gives an undisturbed run. All three calls are made whatever the earlier ones
        // return, so an aborted session is also tested with further use.
        const auto run = [this](int abortAt, int *steps) {
            SmtpSession session;
            session.setSettings(settings(TestSmtpServer::ehloName(), true));
            int seen = 0;
            const auto step = [&] {
                if (++seen == abortAt)
                    session.abort();
            };
            connect(&session, &SmtpSession::connectLog, &session, step);
            connect(&session, &SmtpSession::progress, &session, step);
            QList<int> statuses{session.open()};
            statuses.append(session.send(QStringLiteral("a@postrider.test"),
                                         {QStringLiteral("b@x.test")},
                                         message(QStringLiteral("b@x.test"))));
            statuses.append(session.close());
            *steps = seen;
            return statuses;
        };
        int steps = 0;
        // The undisturbed run must succeed, and it supplies the number of steps for the loop
        // below.
        QCOMPARE(run(0, &steps), (QList<int>{0, 0, 0}));
        // Guards against a loop that tests next to nothing because the signals were not delivered.
        QVERIFY(steps > 10);
        for (int abortAt = 1; abortAt <= steps; ++abortAt) {
            int ignored = 0;
            const QList<int> statuses = run(abortAt, &ignored);
            // It is enough that one of the three calls reports Aborted, since the step may fall
            // into open(), send() or close().
            QVERIFY2(statuses.contains(int(SmtpSession::Aborted)),
                     qPrintable(QStringLiteral("step %1").arg(abortAt)));
        }
    }

    // A second call while one runs (from a handler of connectLog) is refused.
    void reentryRefused()
    {
        const QString name = TestSmtpServer::ehloName();
        SmtpSession session;
        session.setSettings(settings(name));
        QList<int> inner;
        // The list stays empty until the inner send() has returned, so only the first log line
        // starts a second call. This counts on a refused call writing no log line of its own: one
        // that did would enter the handler again without end.
        connect(&session, &SmtpSession::connectLog, &session, [&] {
            if (inner.isEmpty())
                inner.append(session.send(QStringLiteral("a@postrider.test"),
                                          {QStringLiteral("b@x.test")}, "x"));
        });
        // The refused inner call must leave the outer one undisturbed, which goes on and opens the
        // session.
        QCOMPARE(session.open(), int(SmtpSession::Ok));
        QCOMPARE(inner, QList<int>{SmtpSession::Refused});
        QCOMPARE(session.close(), int(SmtpSession::Ok));
    }

    void quitAfterRefusedLogIn_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<int>("status");
        QTest::newRow("LOGIN, wrong password")
            << QString() << int(SmtpSession::AuthLogin) << true << int(SmtpSession::LoginRefused);
        QTest::newRow("CRAM-MD5, wrong password")
            << QString() << int(SmtpSession::AuthCramMd5) << true << int(SmtpSession::LoginRefused);
        QTest::newRow("NTLM, wrong password")
            << QStringLiteral("ntlm") << int(SmtpSession::AuthNtlm) << true
            << int(SmtpSession::LoginRefused);
        // Here the log-in fails without the server having refused anything: the client finds that
        // the method is not on offer. The server still waits for a command, so the QUIT is due all
        // the same.
        QTest::newRow("NTLM not offered")
            << QString() << int(SmtpSession::AuthNtlm) << false
            << int(SmtpSession::MechanismNotOffered);
        QTest::newRow("no AUTH at all") << QStringLiteral("noauth") << int(SmtpSession::AuthLogin)
                                        << false << int(SmtpSession::MechanismNotOffered);
    }

    // A log-in that fails leaves the server listening: the session says QUIT and
    // hears its answer before it closes (RFC 5321), and the refusal stays the status.
    void quitAfterRefusedLogIn()
    {
        QFETCH(QString, words);
        QFETCH(int, mode);
        QFETCH(bool, wrongPassword);
        QFETCH(int, status);
        const QString name = TestSmtpServer::ehloName(words);
        SmtpSession::Settings s = settings(name, true);
        s.authMode = mode;
        if (wrongPassword)
            s.password = QStringLiteral("not the password");
        SmtpSession session;
        session.setSettings(s);
        QSignalSpy log(&session, &SmtpSession::connectLog);
        QCOMPARE(session.open(), status);
        QVERIFY(!session.isOpen());
        const QStringList events = m_server.events(name);
        QCOMPARE(TestSmtpServer::matching(events, "QUIT").size(), 1);
        // Nothing may follow the QUIT, for instance a second attempt at logging in.
        QCOMPARE(events.last(), QStringLiteral("QUIT"));
        // The three parts must stand side by side in the log: the QUIT on a line of its own, and
        // directly after it the server's 221. This shows that the answer was read before the
        // connection was closed.
        QVERIFY2(joined(log).contains(QLatin1String("\r\nQUIT\r\n221 ")), qPrintable(joined(log)));
        // After the failed open() there is nothing left to close. The call succeeds, and the count
        // below shows that it sends no second QUIT.
        QCOMPARE(session.close(), int(SmtpSession::Ok));
        QCOMPARE(TestSmtpServer::matching(m_server.events(name), "QUIT").size(), 1);
    }

    void openingFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        // True where setting up TLS was what failed. The reply column stays empty in those rows,
        // because the server said nothing that explains the failure.
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("reply");     // the start of it
        QTest::addColumn<QString>("reason");    // the start of it
        QTest::newRow("421 at the greeting")
            << "busy" << 18 << false
            << "421 4.7.0 postrider.test Too many connections, try again later"
            << "The server is closing the session.";
        QTest::newRow("certificate not trusted")
            << "untrusted" << 5 << true << "" << "TLS could not be set up: ";
        QTest::newRow("certificate not trusted, implicit TLS")
            << "untrusted,implicit" << 5 << true << "" << "TLS could not be set up: ";
        QTest::newRow("connection refused") << "closedport" << 9 << false << ""
                                            << "Could not connect: ";
        QTest::newRow("wrong password")
            << "wrongpassword" << 24 << false << "535 " << "The log-in was refused.";
        QTest::newRow("log-in method not offered")
            << "ntlm" << 25 << false << "" << "The server does not offer AUTH NTLM.";
        // The text of a port that is not a number is kept beside the number, so that the reason
        // can quote what was entered. The status is the same as for a refused connection; only the
        // reason tells the two apart.
        QTest::newRow("port written as no number")
            << "portabc" << 9 << false << "" << "The port abc is not one from 1 to 65535.";
        QTest::newRow("opened") << "" << 0 << false << "" << "";
    }

    // Why a session could not be opened, for the caller that must decide whether
    // to try again: by open(), and by a send() that opens it again.
    void openingFailureSaysWhy()
    {
        QFETCH(QString, change);
        QFETCH(int, status);
        QFETCH(bool, tls);
        QFETCH(QString, reply);
        QFETCH(QString, reason);
        const QStringList changes = change.split(u',', Qt::SkipEmptyParts);
        const QString name = TestSmtpServer::ehloName();
        SmtpSession::Settings s = settings(name, true);
        if (changes.contains(QLatin1String("busy")))
            s.port = m_server.busyPort();
        if (changes.contains(QLatin1String("untrusted")))
            s.trustedCertificateFile.clear();
        if (changes.contains(QLatin1String("implicit"))) {
            s.port = m_server.tlsPort();
            s.implicitTls = true;
        }
        if (changes.contains(QLatin1String("closedport"))) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            s.port = probe.serverPort();
            probe.close();
        }
        if (changes.contains(QLatin1String("wrongpassword")))
            s.password = QStringLiteral("not the password");
        if (changes.contains(QLatin1String("ntlm")))
            s.authMode = SmtpSession::AuthNtlm;
        if (changes.contains(QLatin1String("portabc"))) {
            // Port 0 together with the text stands for an entry that could not be read as a
            // number.
            s.port = 0;
            s.portText = QStringLiteral("abc");
        }
        SmtpSession session;
        session.setSettings(s);
        // Used after open() and again after send(), reading the failure afresh each time. A failed
        // check leaves only this lambda: the failure is recorded, but the test function itself
        // goes on. Every string starts with an empty one, so where nothing is expected the text is
        // tested for being empty instead.
        const auto check = [&] {
            const SmtpSession::OpeningFailure &failure = session.openingFailure();
            QCOMPARE(failure.failed, status != 0);
            QCOMPARE(failure.tls, tls);
            QVERIFY2(reply.isEmpty() ? failure.reply.isEmpty() : failure.reply.startsWith(reply),
                     qPrintable(failure.reply));
            QVERIFY2(reason.isEmpty() ? failure.reason.isEmpty()
                                      : failure.reason.startsWith(reason),
                     qPrintable(failure.reason));
        };
        QCOMPARE(session.open(), status);
        check();
        // The next message opens the lost session again, with the same outcome.
        const int sent = session.send(QStringLiteral("a@postrider.test"),
                                      {QStringLiteral("b@x.test")},
                                      message(QStringLiteral("b@x.test")));
        // In the row that opens successfully nothing was lost: the message goes over the session
        // already open, and the failure record must still be blank afterwards.
        QCOMPARE(sent, status);
        check();
        session.close();
    }

    void noPasswordInLog_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("words");
        QTest::newRow("AUTH LOGIN") << int(SmtpSession::AuthLogin) << QString();
        QTest::newRow("CRAM-MD5") << int(SmtpSession::AuthCramMd5) << QString();
        QTest::newRow("NTLM") << int(SmtpSession::AuthNtlm) << QStringLiteral("ntlm");
        QTest::newRow("LOGIN in the clear to this machine")
            << int(SmtpSession::AuthLogin) << QStringLiteral("notls");
    }

    // Neither the password nor any encoding of it reaches the conversation.
    void noPasswordInLog()
    {
        QFETCH(int, mode);
        QFETCH(QString, words);
        const QString name = TestSmtpServer::ehloName(words);
        SmtpSession session;
        SmtpSession::Settings s = settings(name, true);
        s.authMode = mode;
        session.setSettings(s);
        QSignalSpy log(&session, &SmtpSession::connectLog);
        // The statuses of the three calls are not looked at, since the log must hold no secret
        // whether the conversation succeeds or fails.
        session.open();
        session.send(QStringLiteral("a@postrider.test"), {QStringLiteral("b@x.test")},
                     message(QStringLiteral("b@x.test")));
        session.close();
        const QString text = joined(log);
        // An empty log would pass the checks below without proving anything, so it must at least
        // hold the greeting.
        QVERIFY(text.contains(QLatin1String("EHLO")));
        const QByteArray user = m_server.user().toUtf8();
        const QByteArray password = m_server.password().toUtf8();
        // The forms in which the secret could show: as it is, in base64 as AUTH LOGIN sends user
        // and password, in hex, and joined with the user name by zero bytes as AUTH PLAIN sends
        // them, with and without the leading zero.
        for (const QByteArray &secret :
             {password, password.toBase64(), password.toHex(), user.toBase64(),
              ('\0' + user + '\0' + password).toBase64(), (user + '\0' + password).toBase64()}) {
            QVERIFY2(!text.contains(QString::fromLatin1(secret)), secret.constData());
        }
        // Each line of the conversation ends with its own CR LF.
        for (const QList<QVariant> &call : log)
            QVERIFY(call.at(0).toString().endsWith(QLatin1String("\r\n")));
    }
};

// Sockets and timers need an event loop but no window, so a core application object is enough and
// the test runs without a display.
QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
