/*
 * Tests the account dialog's connection test on three levels: the properties configure() gives the
 * SMTP component, the texts report() shows for a status, and whole runs started with the dialog's
 * Test button. The runs meet a local test server, a closed port or a listener that never greets,
 * and are judged by the prompts the fixture records. Components come from a shared factory, which
 * init() sets anew because some tests replace it. A click on the Test button returns when the run
 * has ended, so the results are checked straight after it.
 */
#include "AccountDialogFixture.h"
#include "ComponentProperties.h"
#include "servers/TestSmtpServer.h"

#include "components/smtp/SmtpComponent.h"
#include "sending/ComponentFactory.h"
#include "sending/ConnectionTest.h"
#include "sending/EmailManager.h"
#include "sending/EmailManagerForm.h"
#include "sending/GetComputerName.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

#include <optional>

namespace {

// Every property the test may give, "-" when unset.
QString describe(const SmtpComponent &s)
{
    // Flags, from, notify and enc are listed although the connection test gives none of them:
    // configure_data() expects "-" for these four in all its rows.
    return QStringList{
        "thread=" + shown(s.threadMode()), "server=" + shown(s.mailServer()),
        "port=" + shown(s.port()), "timeout=" + shown(s.timeout()),
        "user=" + shown(s.userName()), "password=" + shown(s.password()),
        "auth=" + shown(s.authMode()), "pipe=" + shown(s.pipelining()),
        "flags=" + shown(s.optionFlags()), "from=" + shown(s.fromAddress()),
        "notify=" + shown(s.dsnNotify()), "enc=" + shown(s.contentEncoding()),
    }.join(u' ');
}

} // namespace

// Lets addColumn() and QFETCH carry AccountFields as the type of a data column.
Q_DECLARE_METATYPE(AccountFields)

class TestConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The components made here accept the test server's
    // certificate; without that, setting up TLS fails, as untrustedCertificateIsNamed() shows.
    void init()
    {
        m_fixture.reset();
        smtpComponentFactory() = [this] {
            auto smtp = std::make_unique<SmtpComponent>();
            smtp->setTrustedCertificateFile(m_server.certificate());
            return smtp;
        };
    }

    void configure_data();
    void configure();
    void statusTexts();
    void componentThatCannotBeMade();
    void againstTheTestServer_data();
    void againstTheTestServer();
    void closingDuringTheTestEndsItUnheard();
    void portOutsideTheRangeIsRefused_data();
    void portOutsideTheRangeIsRefused();
    void untrustedCertificateIsNamed();

private:
    AccountDialogFixture m_fixture;
    // Shared by all rows for the life of the test object. A row that needs a server with faults
    // starts its own, so this one's behaviour stays the same for the others.
    TestSmtpServer m_server;
};

void TestConnectionTest::configure_data()
{
    QTest::addColumn<QString>("threadMode");
    QTest::addColumn<AccountFields>("fields");
    QTest::addColumn<QString>("expected");

    // The port "0025" is read as 25, and the timeout 10 becomes 10 * 60 = 600. The thread mode is
    // not among the fields, so each row gives it apart: "Second" stands for 1.
    AccountFields plain;
    plain.server = QStringLiteral("mail.example.org");
    plain.port = QStringLiteral("0025");
    plain.timeout = QStringLiteral("10");
    plain.userName = QStringLiteral("ann");        // unticked: never given
    plain.password = QStringLiteral("pw");
    plain.authMode = QStringLiteral("NTLM");
    plain.pipeline = true;
    QTest::newRow("authentication off") << "Second" << plain
        << "thread=1 server=\"mail.example.org\" port=25 timeout=600 user=- password=- auth=- "
           "pipe=- flags=- from=- notify=- enc=-";

    // The same account with authentication on: user name, password, mode and pipelining now reach
    // the component. The timeout 3 becomes 180.
    AccountFields auth = plain;
    auth.auth = true;
    auth.timeout = QStringLiteral("3");
    QTest::newRow("authentication on") << "No" << auth
        << "thread=2 server=\"mail.example.org\" port=25 timeout=180 user=\"ann\" "
           "password=\"pw\" auth=4 pipe=1 flags=- from=- notify=- enc=-";

    // "second" and "auth login" differ from the accepted texts in case alone, yet they leave their
    // properties unset. With authentication on, an empty user name and password are given as empty
    // texts and not left out.
    AccountFields odd;
    odd.auth = true;
    odd.authMode = QStringLiteral("auth login");
    odd.timeout = QStringLiteral("05");
    QTest::newRow("texts outside the lists") << "second" << odd
        << "thread=- server=\"\" port=- timeout=- user=\"\" password=\"\" auth=- pipe=0 "
           "flags=- from=- notify=- enc=-";
    // These timeouts leave the property unset. A mode is filled in, but authentication is off, so
    // auth stays "-" as well.
    for (const char *timeout : {"0", "11", ""}) {
        AccountFields f;
        f.timeout = QLatin1String(timeout);
        f.authMode = QStringLiteral("CRAM MD5");
        QTest::addRow("timeout \"%s\"", timeout) << "Single" << f
            << "thread=0 server=\"\" port=- timeout=- user=- password=- auth=- pipe=- flags=- "
               "from=- notify=- enc=-";
    }
}

void TestConnectionTest::configure()
{
    QFETCH(QString, threadMode);
    QFETCH(AccountFields, fields);
    QFETCH(QString, expected);
    // configure() takes the thread mode from the store, so it has to be saved before the call.
    m_fixture.store->SaveSetting("SMTP-Thread", "Mode", threadMode);
    // Stored account values play no part: only the fields count.
    m_fixture.store->SaveSetting("Account", "Server", "stored.example.org");
    // If NoAuth or Email were read from the store, flags and from would show a value where the
    // rows expect "-".
    m_fixture.store->SaveSetting("Account", "NoAuth", "1");
    m_fixture.store->SaveSetting("Account", "Email", "ann@example.org");
    SmtpComponent smtp;
    ConnectionTest::configure(smtp, fields);
    QCOMPARE(describe(smtp), expected);
    // Compared apart from describe() because the name depends on the machine, so no fixed text
    // could be expected in a row.
    QCOMPARE(smtp.localHostName().value_or(QString()), GetComputerName::LocalComputerName());
}

void TestConnectionTest::statusTexts()
{
    // 6 and 23 have no text of their own and fall back to "Unknown Error", while 24, right after
    // 23, has one.
    const QList<QPair<int, QString>> rows = {
        {0, "Your SMTP settings appear to be functioning correctly."},
        {9, "Error 9: There was an error connecting to the SMTP mail server."},
        {6, "Error 6: Unknown Error."},
        {23, "Error 23: Unknown Error."},
        {24, "Error 24: ESMTP Authentication failed."},
    };
    for (const auto &[status, text] : rows) {
        // The fixture collects prompts, so without this the second status would find two messages
        // instead of one.
        m_fixture.prompts->clear();
        ConnectionTest::report(status);
        QCOMPARE(m_fixture.prompts->messages(), QStringList{text});
        QCOMPARE(m_fixture.prompts->asked().first().icon,
                 status == 0 ? MessageIcon::Information : MessageIcon::Exclamation);
        QCOMPARE(m_fixture.prompts->asked().first().caption, QStringLiteral("Postrider"));
    }
}

void TestConnectionTest::componentThatCannotBeMade()
{
    // With an empty pointer from the factory, run() must still return a status other than 0, which
    // would be reported as success. The text expected below shows that it is 1.
    smtpComponentFactory() = [] { return std::unique_ptr<SmtpComponent>(); };
    const int status = ConnectionTest::run(AccountFields());
    QVERIFY(status != 0);
    ConnectionTest::report(status);
    QCOMPARE(m_fixture.prompts->messages(), QStringList{"Error 1: An exception has occurred."});
}

void TestConnectionTest::againstTheTestServer_data()
{
    // "Control=value"; "PORT" is the server's port, "BUSY" its port that turns every
    // session away with 421, "OWN" the port of a server of the row's own with `faults`
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("faults");
    QTest::addColumn<QString>("message");

    const QStringList logIn = {"AuthCheckBox=1", "UsernameTextBox=USER",
                               "PasswordTextBox=PASSWORD", "AuthModeComboBox=CRAM MD5"};
    QTest::newRow("no log-in") << QStringList{"PortTextBox=PORT"} << ""
                               << "Your SMTP settings appear to be functioning correctly.";
    QTest::newRow("log-in") << QStringList{"PortTextBox=PORT"} + logIn << ""
                            << "Your SMTP settings appear to be functioning correctly.";
    // No mode is picked, so the log-in uses the one the dialog starts with. The message has three
    // parts: the text for the status, what went wrong, and the server's reply.
    QTest::newRow("refused log-in") << QStringList{"PortTextBox=PORT", "AuthCheckBox=1",
                                                   "UsernameTextBox=USER",
                                                   "PasswordTextBox=wrong password"}
                                    << ""
                                    << "Error 24: ESMTP Authentication failed.\n"
                                       "The log-in was refused.\n"
                                       "The server's reply: 535 5.7.8 Authentication credentials "
                                       "invalid";
    // No session came about, so there is no server reply; the second line carries the reason the
    // connection failed.
    QTest::newRow("no listener") << QStringList{"PortTextBox=CLOSED"} << ""
                                 << "Error 9: There was an error connecting to the SMTP mail "
                                    "server.\nCould not connect: Connection refused";
    // The connection itself succeeds, so the status is 18 and not the 9 of a port where nobody
    // listens.
    QTest::newRow("421 at the greeting")
        << QStringList{"PortTextBox=BUSY"} << ""
        << "Error 18: Connected but server sent back bad response.\n"
           "The server is closing the session.\n"
           "The server's reply: 421 4.7.0 postrider.test Too many connections, try again later";
    // Two faults work together: TLS is refused, and without TLS the chosen log-in mode is not
    // offered. The message has to name the refused STARTTLS as the cause, not just the missing
    // mode.
    QTest::newRow("454 to STARTTLS") << QStringList{"PortTextBox=OWN"} + logIn
                                     << "refusetls,noauth"
                                     << "Error 25: The selected ESMTP Authentication mode is not "
                                        "supported by the server.\n"
                                        "The server refused STARTTLS, and without TLS it does not "
                                        "offer AUTH CRAM-MD5.\n"
                                        "The server's reply: 454 4.7.0 TLS not available right now";
}

void TestConnectionTest::againstTheTestServer()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, faults);
    QFETCH(QString, message);
    QVERIFY2(m_server.isRunning(), "the SMTP test server fixture is not running");
    // The optional makes a server just for rows with faults and keeps it running until the
    // function returns.
    std::optional<OwnSmtpServer> own;
    if (!faults.isEmpty()) {
        own.emplace(faults);
        QVERIFY(own->server().isRunning());
    }

    // A port that nobody listens on: taken, then given back.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // Must be read before close(), after which serverPort() gives 0.
    const QString closedPort = QString::number(probe.serverPort());
    probe.close();

    EmailManagerForm form;
    form.findChild<QLineEdit *>("ServerTextBox")->setText(QStringLiteral("127.0.0.1"));
    for (const QString &edit : edits) {
        const QString name = edit.section(u'=', 0, 0);
        QString value = edit.section(u'=', 1);
        // The placeholders are replaced in the value alone, so control names are untouched. The
        // match is case-sensitive: "wrong password" goes in as it stands and is refused.
        value.replace(QLatin1String("PORT"), QString::number(m_server.port()));
        value.replace(QLatin1String("CLOSED"), closedPort);
        value.replace(QLatin1String("BUSY"), QString::number(m_server.busyPort()));
        if (own)
            value.replace(QLatin1String("OWN"), QString::number(own->server().port()));
        value.replace(QLatin1String("USER"), m_server.user());
        value.replace(QLatin1String("PASSWORD"), m_server.password());
        // The name must belong to a control of the dialog; one that is neither a check box nor a
        // list is taken for a line edit.
        QWidget *w = form.findChild<QWidget *>(name);
        // click() toggles the box and the value is not used, so "AuthCheckBox=1" ticks it because
        // it starts unticked.
        if (auto *check = qobject_cast<QCheckBox *>(w))
            check->click();
        else if (auto *list = qobject_cast<QComboBox *>(w))
            list->setCurrentText(value);
        else
            qobject_cast<QLineEdit *>(w)->setText(value);
    }
    form.show();
    // focusWidget() is null while no window of the application is active, so the focus check below
    // depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *test = form.findChild<QPushButton *>("TestPushButton");
    test->click();

    QCOMPARE(m_fixture.prompts->messages(), QStringList{message});
    QVERIFY(test->isEnabled());
    // click() called from code does not move the focus, so the button has it because the dialog
    // put it there.
    QCOMPARE(QApplication::focusWidget(), test);
    // The test writes nothing, and never shows the password.
    QVERIFY(m_fixture.store->writes.isEmpty());
    QVERIFY(!m_fixture.prompts->messages().first().contains(m_server.password()));
}

// A server that takes the connection and never greets keeps the test waiting; the
// user gives up with Cancel. No verdict may pop up later over the main window.
void TestConnectionTest::closingDuringTheTestEndsItUnheard()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    EmailManagerForm form;
    form.findChild<QLineEdit *>("ServerTextBox")->setText(QStringLiteral("127.0.0.1"));
    form.findChild<QLineEdit *>("PortTextBox")->setText(QString::number(silent.serverPort()));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Connected before the Test click, because that call does not return until the run ends. The
    // signal arrives during the wait, so Cancel is clicked from inside the running test. With the
    // form as context, the connection ends with it.
    connect(&silent, &QTcpServer::newConnection, &form, [&form] {
        form.findChild<QPushButton *>("CancelButton")->click();
    });
    form.findChild<QPushButton *>("TestPushButton")->click();

    // No events are handled between the click and these checks, so the dialog must already be
    // closed when click() returns.
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(m_fixture.prompts->messages().isEmpty());
}

void TestConnectionTest::portOutsideTheRangeIsRefused_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("log");     // the component's, given the port straight
    const QString invalid = QStringLiteral("Please enter a valid port.");
    // %1 takes the text as it was typed, so "abc" and 99999999999 turn up unchanged in the log.
    const QString notOne = QStringLiteral("The port %1 is not one from 1 to 65535.\r\n");
    // 65561 - 65536 = 25, so a port cut to 16 bits would end up at the usual SMTP port.
    QTest::newRow("65561, which wraps to 25") << "65561" << invalid << notOne.arg("65561");
    QTest::newRow("0") << "0" << invalid << notOne.arg("0");
    QTest::newRow("beyond 32 bits") << "99999999999" << invalid << notOne.arg("99999999999");
    QTest::newRow("no number") << "abc" << invalid << notOne.arg("abc");
    // Refused as the run refuses an account without a port, never taken for port 25.
    QTest::newRow("empty") << "" << "Please fill out the Mail Account section in Email Manager."
                           << "No port is set.\r\n";
}

// The account dialog's OK refuses these ports; the test must not try a wrapped one.
void TestConnectionTest::portOutsideTheRangeIsRefused()
{
    QFETCH(QString, port);
    QFETCH(QString, message);
    QFETCH(QString, log);
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    EmailManagerForm form;
    form.findChild<QLineEdit *>("ServerTextBox")->setText(QStringLiteral("127.0.0.1"));
    form.findChild<QLineEdit *>("PortTextBox")->setText(port);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *test = form.findChild<QPushButton *>("TestPushButton");
    test->click();
    QCOMPARE(m_fixture.prompts->messages(), QStringList{message});
    QVERIFY(test->isEnabled());
    // After a refused port the focus goes to the field to be corrected, not back to the Test
    // button as it does after a run.
    QCOMPARE(QApplication::focusWidget(), form.findChild<QLineEdit *>("PortTextBox"));

    // Given straight to the component, the port is refused when the session opens,
    // and nothing is tried at the component's default port instead.
    SmtpComponent smtp;
    AccountFields fields;
    fields.server = QStringLiteral("127.0.0.1");
    fields.port = port;
    QString said;
    // The log may come in pieces, so they are joined and compared as a whole.
    connect(&smtp, &SmtpComponent::ConnectLog, &smtp, [&said](const QString &t) { said += t; });
    ConnectionTest::configure(smtp, fields);
    // The port must arrive as a number or as text, even when it is useless. If configure() dropped
    // it, the component could not tell a bad port from one that was never given.
    QVERIFY(smtp.port() || smtp.portText());
    // 9 is the status that report() words as an error connecting to the server.
    QCOMPARE(smtp.OpenSession(0), 9);
    QCOMPARE(said, log);
    QVERIFY(!listener.hasPendingConnections());
}

// A certificate the system does not trust: the test says so, as the run's report
// does, rather than a bare "Error 5".
void TestConnectionTest::untrustedCertificateIsNamed()
{
    QVERIFY2(m_server.isRunning(), "the SMTP test server fixture is not running");
    // Replaces the factory from init() with one that names no certificate file, so the test
    // server's certificate is not accepted.
    smtpComponentFactory() = [] { return std::make_unique<SmtpComponent>(); };
    EmailManagerForm form;
    form.findChild<QLineEdit *>("ServerTextBox")->setText(QStringLiteral("127.0.0.1"));
    form.findChild<QLineEdit *>("PortTextBox")->setText(QString::number(m_server.port()));
    // Authentication is on so that a password is in play, which the prompt must not show.
    form.findChild<QCheckBox *>("AuthCheckBox")->click();
    form.findChild<QLineEdit *>("UsernameTextBox")->setText(m_server.user());
    form.findChild<QLineEdit *>("PasswordTextBox")->setText(m_server.password());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.findChild<QPushButton *>("TestPushButton")->click();

    QCOMPARE(m_fixture.prompts->messages().size(), 1);
    const QString text = m_fixture.prompts->messages().first();
    const QString lead = QStringLiteral("Error 5: There was a problem initiating the conversation "
                                        "with the mail server.\nTLS could not be set up: ");
    // The wording of the TLS reason is left open; the length check just makes sure that some
    // reason follows the lead.
    QVERIFY2(text.startsWith(lead) && text.size() > lead.size(), qPrintable(text));
    QVERIFY(!text.contains(m_server.password()));
    QCOMPARE(m_fixture.prompts->asked().first().icon, MessageIcon::Exclamation);
}

// The dialog is a widget and needs a QApplication, which the guiless variant of this macro would
// not create.
QTEST_MAIN(TestConnectionTest)
#include "tst_connectiontest.moc"
