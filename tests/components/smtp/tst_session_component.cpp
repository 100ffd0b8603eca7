/*
 * Drives the component through its public properties and calls, then checks the returned status,
 * its signals and what arrived at the other end. Most sessions go to a shared test server that
 * records events and received messages. A test that reads those records first takes an EHLO name
 * from TestSmtpServer, gives it to the component as its host name, and later asks the server for
 * the records under that name, which keeps the tests apart. The port tests use a bare local
 * listener instead, since there it matters whether a connection is made at all.
 */
#include "MessageReader.h"
#include "servers/TestSmtpServer.h"

#include "components/smtp/SmtpComponent.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// The component's session calls, fed from its properties, against the test server.
class SessionComponentTest : public QObject
{
    Q_OBJECT

    TestSmtpServer m_server;

    // Sets what a session needs, but no sender, recipient or body, so it has to run before
    // OpenSession() or Send(). The log-in properties are left untouched unless logIn is set.
    void configure(SmtpComponent &smtp, const QString &ehloName, bool logIn = false) const
    {
        smtp.setMailServer(QStringLiteral("127.0.0.1"));
        smtp.setPort(m_server.port());
        smtp.setTimeout(20);
        // This name is the key under which events() and messageFiles() find the session again. A
        // test that needs them must keep the name it passed in.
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
        // Qt Test runs this slot first and skips the tests if it fails, so a server that is down
        // gives one clear message instead of a series of failed connections.
        QVERIFY2(m_server.isRunning(), "the SMTP test server fixture is not running");
    }

    // RFC 6152: an unencoded body that is not ASCII goes 8-bit, declared, to a
    // server that offers 8BITMIME, and quoted-printable to one that does not.
    void eightBitBodies_data()
    {
        // These words become part of the EHLO name, and that is how a single session asks the
        // shared server to leave out an extension.
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("declared");
        QTest::addColumn<QString>("cte");
        QTest::newRow("8BITMIME offered") << QString() << true << QStringLiteral("8bit");
        QTest::newRow("8BITMIME not offered")
            << QStringLiteral("no8bitmime") << false << QStringLiteral("quoted-printable");
    }

    void eightBitBodies()
    {
        QFETCH(QString, words);
        QFETCH(bool, declared);
        QFETCH(QString, cte);
        const QString name = TestSmtpServer::ehloName(words);
        // The umlauts, the sharp s and the euro sign take more than one byte each in UTF-8, so the
        // body cannot pass as ASCII.
        const QString text = QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln, \u20ac 10\r\n");
        SmtpComponent smtp;
        configure(smtp, name);
        smtp.setFromAddress(QStringLiteral("sender@postrider.test"));
        smtp.setCharSet(QStringLiteral("utf-8"));
        // Both rows use the same setting. The encoding that results differs solely through what
        // the server offers.
        smtp.setContentEncoding(0);
        smtp.AddRecipient(QString(), QStringLiteral("b@x.test"), 1);
        smtp.setBodyFormat(0);
        smtp.setBodyText(text);
        // There is no OpenSession() before this, so Send() has to make a session of its own and
        // learn the extensions before it settles the encoding.
        QCOMPARE(smtp.Send(), 0);
        const QStringList mail = TestSmtpServer::matching(m_server.events(name), "MAIL");
        QCOMPARE(mail.size(), 1);
        // The declaration and the part's encoding, checked below, belong together: 8-bit content
        // needs BODY=8BITMIME, and quoted-printable content is plain ASCII and goes without it.
        QCOMPARE(mail.first().contains(QLatin1String("BODY=8BITMIME")), declared);
        const QStringList files = m_server.messageFiles(name);
        QCOMPARE(files.size(), 1);
        const QJsonObject m = readMessage(files.first());
        const QJsonObject part = partOfType(m, QStringLiteral("text/plain"));
        QCOMPARE(part.value("cte").toString(), cte);
        // Compares the decoded text, so the same words must come out of either transfer encoding.
        QCOMPARE(plainLines(part.value("text").toString()), plainLines(text));
    }

    void openAndClose()
    {
        const QString name = TestSmtpServer::ehloName();
        SmtpComponent smtp;
        configure(smtp, name, true);
        // Attached before the session opens, because a spy records just the signals sent after it
        // is created.
        QSignalSpy log(&smtp, &SmtpComponent::ConnectLog);
        QCOMPARE(smtp.OpenSession(0), 0);
        const QString info = smtp.ServerInfo();
        // ServerInfo() starts with the server's greeting and also holds its EHLO answer, where the
        // extension names are listed.
        QVERIFY2(info.startsWith(QLatin1String("220 ")), qPrintable(info));
        QVERIFY2(info.contains(QLatin1String("PIPELINING")), qPrintable(info));
        QCOMPARE(smtp.CloseSession(0), 0);
        // Closing twice, or without a session, is no failure.
        QCOMPARE(smtp.CloseSession(0), 0);
        QVERIFY(!log.isEmpty());
        const QStringList events = m_server.events(name);
        // One log-in and one QUIT, although CloseSession() was called twice: the second call sent
        // nothing to the server.
        QCOMPARE(TestSmtpServer::matching(events, "AUTH-OK").size(), 1);
        QCOMPARE(TestSmtpServer::matching(events, "QUIT").size(), 1);
    }

    // A run's messages over one session: what the server received, read by
    // Python's email package, is what SaveMessage wrote, byte for byte too.
    void receivedEqualsSaved()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString attachment = dir.filePath(QStringLiteral("data.bin"));
        {
            // The block closes the file, which writes out buffered data before the attachment is
            // read from disk.
            QFile file(attachment);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray data;
            // 7 and 256 have no common factor, so the values run through all 256 bytes before they
            // repeat: 0, 7, 14 up to 252, then 3. The attachment therefore holds zeros, line ends
            // and 8-bit bytes.
            for (int i = 0; i < 5000; ++i)
                data.append(char(i * 7 % 256));
            file.write(data);
        }
        const QString name = TestSmtpServer::ehloName();
        SmtpComponent smtp;
        configure(smtp, name, true);
        smtp.setPipelining(1);
        smtp.setFromName(QStringLiteral("Postrider Test"));
        smtp.setFromAddress(QStringLiteral("sender@postrider.test"));
        smtp.AddHeader(QStringLiteral("X-Mailer"), QStringLiteral("Brisvane Postrider Lindel 9.9"));
        // Opened once, ahead of the loop. The Send() calls below find this session and use it.
        QCOMPARE(smtp.OpenSession(0), 0);

        struct Case
        {
            // The format goes to setBodyFormat(). The encoding is given to both ContentEncoding
            // and ContentEncoding2.
            int format;
            int encoding;
            QString body;
            bool attach;
        };
        // The bodies hold what a transfer could alter: lines that start with or consist of dots,
        // bare line feeds, 8-bit letters and a missing last line end. A dot doubled for the wire
        // must be single again in the received file.
        const QList<Case> cases = {
            {0, 0, QStringLiteral(".a line with a dot\r\n.\r\n..\r\nGr\u00fc\u00dfe\r\n"), false},
            {1, 1, QStringLiteral("<html><body><p>.Hello</p>\n.\n<p>\u00e9t\u00e9</p></body></html>"), true},
            {0, 2, QStringLiteral("Base 64 body\r\n.\r\n"), true},
            // One part whose last line has no line end: Send gives it one.
            {0, 1, QStringLiteral("No line end after this line"), false},
            {0, 0, QStringLiteral("Nor after this one"), false},
        };
        // Paths in the order of sending. They are matched by index with the server's files further
        // down, so each round must add exactly one.
        QStringList saved;
        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            // Each round starts from a reset and then sets the recipient, subject, formats and
            // body again, while the session stays open.
            smtp.ResetMessage(3);
            smtp.AddRecipient(QStringLiteral("Reader %1").arg(i),
                              QStringLiteral("reader%1@example.test").arg(i), SmtpComponent::To);
            smtp.setSubject(QStringLiteral("Message %1").arg(i));
            smtp.setBodyFormat(c.format);
            smtp.setContentEncoding(c.encoding);
            smtp.setContentEncoding2(c.encoding);
            smtp.setCharSet(QStringLiteral("utf-8"));
            smtp.setBodyText(c.body);
            if (c.attach)
                QCOMPARE(smtp.AddAttachment(attachment, QString(), 0), 0);
            saved.append(dir.filePath(QStringLiteral("saved%1.eml").arg(i)));
            // Saved before it is sent, with no change in between. The byte comparison at the end
            // holds only if Send() puts out the same headers and part boundaries that were written
            // here.
            QCOMPARE(smtp.SaveMessage(saved.last()), 0);
            QCOMPARE(smtp.Send(), 0);
        }
        QCOMPARE(smtp.CloseSession(0), 0);

        const QStringList received = m_server.messageFiles(name);
        QCOMPARE(received.size(), cases.size());
        // A single connection for five messages shows that Send() did not open sessions of its
        // own.
        QCOMPARE(TestSmtpServer::matching(m_server.events(name), "CONNECT").size(), 1);
        for (int i = 0; i < cases.size(); ++i) {
            QString error;
            const QJsonObject expected = readMessage(saved[i], &error);
            // An empty object means that the file could not be read as a message. Without this
            // check on both sides, two failures would compare as equal.
            QVERIFY2(!expected.isEmpty(), qPrintable(error));
            const QJsonObject actual = readMessage(received[i], &error);
            QVERIFY2(!actual.isEmpty(), qPrintable(error));
            QCOMPARE(actual, expected);
            QFile a(saved[i]);
            QFile b(received[i]);
            // Opened without the Text flag, so line ends are not translated and a difference
            // between LF and CR LF would show.
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            // Stricter than the comparison of parsed messages above, since line ends and header
            // folding must match as well.
            QCOMPARE(b.readAll(), a.readAll());
        }
    }

    void propertiesReachTheWire_data()
    {
        QTest::addColumn<int>("optionFlags");
        QTest::addColumn<QString>("mail");
        QTest::newRow("AUTH= in MAIL FROM")
            << 0 << QStringLiteral("params=AUTH=sender@postrider.test RET=HDRS waiting=2");
        // The value also has the 0x10 bit set, but the expected text differs from the first row
        // just by the missing AUTH parameter.
        QTest::newRow("no AUTH in MAIL FROM (&H100)")
            << 0x110 << QStringLiteral("params=RET=HDRS waiting=2");
    }

    // The sending run's settings, as properties, decide what goes on the wire.
    void propertiesReachTheWire()
    {
        QFETCH(int, optionFlags);
        QFETCH(QString, mail);
        const QString name = TestSmtpServer::ehloName();
        SmtpComponent smtp;
        configure(smtp, name, true);
        smtp.setOptionFlags(optionFlags);
        smtp.setPipelining(1);
        // The value 7 sets three bits, which come out as FAILURE, SUCCESS and DELAY on RCPT. The
        // return setting of 1 on the next line appears as RET=HDRS on MAIL.
        smtp.setDsnNotify(7);
        smtp.setDsnReturn(1);
        smtp.setFromAddress(QStringLiteral("sender@postrider.test"));
        smtp.AddRecipient(QString(), QStringLiteral("reader@example.test"), SmtpComponent::To);
        smtp.setSubject(QStringLiteral("Parameters"));
        smtp.setBodyText(QStringLiteral("Hello."));
        QCOMPARE(smtp.Send(), 0);
        const QStringList events = m_server.events(name);
        const QStringList mails = TestSmtpServer::matching(events, "MAIL");
        QCOMPARE(mails.size(), 1);
        // The text is matched at the end of the event, so an extra parameter after the expected
        // ones would fail too.
        QVERIFY2(mails[0].endsWith(mail), qPrintable(mails[0]));
        const QStringList rcpts = TestSmtpServer::matching(events, "RCPT");
        QCOMPARE(rcpts.size(), 1);
        QVERIFY2(rcpts[0].endsWith(QLatin1String("params=NOTIFY=FAILURE,SUCCESS,DELAY")),
                 qPrintable(rcpts[0]));
    }

    // A run's progress bar: the bytes of the current message, ending full.
    void progressOfSend()
    {
        SmtpComponent smtp;
        configure(smtp, TestSmtpServer::ehloName());
        smtp.setFromAddress(QStringLiteral("sender@postrider.test"));
        smtp.AddRecipient(QString(), QStringLiteral("reader@example.test"), SmtpComponent::To);
        smtp.setSubject(QStringLiteral("Progress"));
        // One line of 20000 characters, to give the transfer some length.
        smtp.setBodyText(QString(20000, QLatin1Char('x')));
        QSignalSpy progress(&smtp, &SmtpComponent::Progress);
        QCOMPARE(smtp.Send(), 0);
        QVERIFY(!progress.isEmpty());
        // The signal carries the bytes done and then the total. The first one reports 0, so that a
        // bar starts empty.
        QCOMPARE(progress.first().at(0).toInt(), 0);
        const int total = progress.last().at(1).toInt();
        // The total may exceed the message's own size, because encoding for DATA can add dots and
        // line ends. For that reason it is compared with "at least" and not for equality.
        QVERIFY(total >= smtp.messageBytes().size());
        QCOMPARE(progress.last().at(0).toInt(), total);
    }

    // The window's Cancel arrives inside a ConnectLog handler.
    void abortFromTheLog()
    {
        SmtpComponent smtp;
        configure(smtp, TestSmtpServer::ehloName());
        // Abort() is called while OpenSession() is still running further up the stack. The
        // component has to note the request and unwind by itself, and OpenSession() then returns
        // 20.
        connect(&smtp, &SmtpComponent::ConnectLog, &smtp, [&smtp] { smtp.Abort(); });
        QCOMPARE(smtp.OpenSession(0), 20);
        smtp.Finish();
        // No session was ever opened here, and closing still reports success, so a caller can
        // close without asking how far it got.
        QCOMPARE(smtp.CloseSession(0), 0);
    }

    void noServer()
    {
        SmtpComponent smtp;
        // No mail server is set. This has its own status, 15, apart from the 9 that a refused port
        // gives.
        QCOMPARE(smtp.OpenSession(0), 15);
    }

    // A port outside 1 to 65535 is refused when a session opens, with the status
    // of a failed connection, whoever set it: it used to be cut to 16 bits, so that
    // 65536 + p reached port p.
    void portOutOfRange_data()
    {
        QTest::addColumn<qint64>("port");      // added to the listener's port when over 65535
        QTest::addColumn<bool>("session");     // OpenSession, or Send without a session
        // Each port is tried on both ways into a session, because Send() without a session opens
        // one itself and must refuse the port just the same.
        for (const bool session : {true, false}) {
            const char *how = session ? "open" : "send alone";
            QTest::addRow("0, %s", how) << qint64(0) << session;
            QTest::addRow("-1, %s", how) << qint64(-1) << session;
            QTest::addRow("65536, %s", how) << qint64(65536) << session;
            // Cut to 16 bits this would be 91139 - 65536 = 25603, a usable port, so the range
            // check must see the full number.
            QTest::addRow("91139, %s", how) << qint64(91139) << session;
            QTest::addRow("65536 + a listener's port, %s", how) << qint64(-65536) << session;
        }
    }

    void portOutOfRange()
    {
        QFETCH(qint64, port);
        QFETCH(bool, session);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        // The listener's port is known only now, so the row's -65536 is turned into 65536 plus
        // that port. With a listener on 50000 this gives 115536, whose low 16 bits are 50000
        // again.
        if (port == -65536)
            port = 65536 + listener.serverPort();
        SmtpComponent smtp;
        smtp.setMailServer(QStringLiteral("127.0.0.1"));
        smtp.setPort(int(port));
        QString log;
        // The lines are joined into one string, so the exact comparison below also fails if
        // anything besides the refusal is logged.
        connect(&smtp, &SmtpComponent::ConnectLog, &smtp, [&log](const QString &t) { log += t; });
        if (session) {
            QCOMPARE(smtp.OpenSession(0), 9);
        } else {
            // A complete envelope, because a missing sender or recipient has a status of its own
            // and would hide the 9 expected for the port.
            smtp.setFromAddress(QStringLiteral("sender@postrider.test"));
            smtp.AddRecipient(QString(), QStringLiteral("a@x.test"), SmtpComponent::To);
            smtp.setBodyText(QStringLiteral("Hello."));
            QCOMPARE(smtp.Send(), 9);
        }
        QCOMPARE(log, QStringLiteral("The port %1 is not one from 1 to 65535.\r\n").arg(port));
        // Runs the event loop for a moment, so that a connection made by mistake has time to show
        // up as pending before the check.
        QTest::qWait(50);
        QVERIFY(!listener.hasPendingConnections());
        QCOMPARE(smtp.CloseSession(0), 0);
    }

    void portAsWritten_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("refusal");   // the log line, empty when the port is taken
        QTest::newRow("abc") << "abc" << "The port abc is not one from 1 to 65535.\r\n";
        QTest::newRow("25x") << "25x" << "The port 25x is not one from 1 to 65535.\r\n";
        // The number does not fit in 32 bits, yet the log must show the digits as given and not
        // what a conversion made of them.
        QTest::newRow("past 32 bits")
            << "99999999999" << "The port 99999999999 is not one from 1 to 65535.\r\n";
        // Read as a number and printed again this would be -25. The zeros in the message show that
        // the original text is kept.
        QTest::newRow("-0025") << "-0025" << "The port -0025 is not one from 1 to 65535.\r\n";
        // The word is replaced by the listener's port when the test runs. The blank after it stays
        // and must not make the port invalid.
        QTest::newRow("a listener's, with a blank") << "LISTENER " << "";
    }

    // A port given as text is refused in the words it was written in, never
    // taken for the default port 25.
    void portAsWritten()
    {
        QFETCH(QString, port);
        QFETCH(QString, refusal);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        port.replace(QLatin1String("LISTENER"), QString::number(listener.serverPort()));
        SmtpComponent smtp;
        smtp.setMailServer(QStringLiteral("127.0.0.1"));
        // Kept short because in the accepted row nothing answers on the connection, and
        // OpenSession() has to wait until it gives up.
        smtp.setTimeout(2);
        smtp.setPort(port);
        QString log;
        connect(&smtp, &SmtpComponent::ConnectLog, &smtp, [&log](const QString &t) { log += t; });
        const int status = smtp.OpenSession(0);
        // An empty refusal marks the row whose port is accepted. It has its own checks and returns
        // before those for a refusal.
        if (refusal.isEmpty()) {
            // Taken: the listener is reached (and never greets).
            QCOMPARE(smtp.port(), int(listener.serverPort()));
            QVERIFY(listener.hasPendingConnections());
            // The connection is made but no greeting follows, so the opening must still end in a
            // failure.
            QVERIFY(status != 0);
            return;
        }
        QCOMPARE(status, 9);
        QCOMPARE(log, refusal);
        // The reason is the same sentence as the log line, without the line end that trimmed()
        // removes here.
        QCOMPARE(smtp.openingFailure().reason, refusal.trimmed());
    }

    void refusedEnvelope_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("recipients");
        // 8 stands for a fault in the recipients and 7 for one in the sender, so the status tells
        // which side to correct.
        QTest::addColumn<int>("status");
        const QString from = QStringLiteral("sender@postrider.test");
        QTest::newRow("no recipient") << from << QStringList() << 8;
        // Placed between "RCPT TO:<" and ">", this text would become two complete commands, the
        // second adding a recipient nobody chose.
        QTest::newRow("command in the address")
            << from << QStringList{QStringLiteral("a@x.test>\r\nRCPT TO:<evil@x.test")} << 8;
        QTest::newRow("line feed") << from << QStringList{QStringLiteral("a@x.test\nDATA")} << 8;
        QTest::newRow("blank") << from << QStringList{QStringLiteral("a@x.test b@x.test")} << 8;
        QTest::newRow("tab") << from << QStringList{QStringLiteral("a@x.test\tb")} << 8;
        // One entry must be one address. A list with a comma, or with a semicolon as below, is not
        // split but refused.
        QTest::newRow("two addresses") << from << QStringList{QStringLiteral("a@x.test,b@x.test")} << 8;
        QTest::newRow("list separator") << from << QStringList{QStringLiteral("a@x.test;b@x.test")} << 8;
        QTest::newRow("empty address") << from << QStringList{QString()} << 8;
        // One bad address refuses the whole message. The good first recipient does not get it, and
        // the bad one is not quietly dropped.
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
        // Added exactly as the row has them. The status that counts is the one Send() returns.
        for (const QString &address : recipients)
            smtp.AddRecipient(QString(), address, SmtpComponent::To);
        QCOMPARE(smtp.Send(), status);
        // No event exists under this name, not even an EHLO, so the envelope was checked before
        // the session began to talk to the server.
        QVERIFY(m_server.events(name).isEmpty());
    }
};

QTEST_GUILESS_MAIN(SessionComponentTest)
#include "tst_session_component.moc"
