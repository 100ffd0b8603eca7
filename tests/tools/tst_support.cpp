/*
 * Tests the support request, from the text blocks it is built of to a mail sent through a local
 * SMTP server. The fixture puts in-memory settings, prompts and a registry behind Platform and
 * sets the factory that makes the SmtpComponent. init() renews those three stores and writes a
 * working account before a test runs, and the test then overrides what it is about. A send is
 * found again on the server by the EHLO name in m_ehlo, which links it to events and message
 * files. Answers to prompts are queued before the click that raises them, since click() returns
 * after its handler has run.
 */
#include "components/smtp/MessageReader.h"
#include "servers/TestSmtpServer.h"
#include "sending/FixtureComposer.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/MemoryRegistry.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ProtectedData.h"
#include "platform/ScriptedPrompts.h"
#include "sending/ComponentFactory.h"
#include "sending/WriteSendStatus.h"
#include "tools/MakerHost.h"
#include "tools/Register.h"
#include "tools/SupportForm.h"
#include "tools/SupportRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Root = RegistryReader::Root;

// Empty parts are dropped, so an index counts printed lines: "a\r\n\r\nb\r\n" gives two entries. A
// setting without a value still prints its label and therefore keeps its place in the list.
QStringList summaryLines()
{
    return SupportRequest::settingsSummary().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestSupport : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), which already needs the protected data to store the
    // account's password.
    void initTestCase()
    {
        m_protected = std::make_unique<ProtectedData>(m_dir.filePath(QStringLiteral("key")));
        Platform::setProtectedData(m_protected.get());
        // Both functions return references, so the assignments change what later calls give. The
        // address comes back as the first recipient, the host as the start of the page opened
        // after a failure.
        MakerHost::supportHost() = QStringLiteral("http://support.postrider.test");
        MakerHost::supportAddress() = QStringLiteral("support@postrider.test");
    }
    // Assigning fresh objects empties the stores but leaves their addresses alone. m_composer and
    // m_server are not renewed: what one test sets in the composer is still there in the next.
    void init()
    {
        m_store = MemorySettingsStore();
        m_prompts.clear();
        m_registry = MemoryRegistry();
        Platform::setSettings(&m_store);
        Platform::setPrompts(&m_prompts);
        Platform::setRegistry(&m_registry);
        mainComposer() = &m_composer;
        m_ehlo = TestSmtpServer::ehloName();
        // The lambda reads m_ehlo when a component is made, not now. A test can therefore still
        // change the name after init(), as long as it does so before it clicks OK.
        smtpComponentFactory() = [this] {
            auto smtp = std::make_unique<SmtpComponent>();
            smtp->setTrustedCertificateFile(m_server.certificate());
            smtp->setLocalHostName(m_ehlo);
            return smtp;
        };
        account("Name", "Ann Lee");
        account("Email", "ann@example.org");
        account("Server", "127.0.0.1");
        account("Port", QString::number(m_server.port()));
        account("Auth", "1");
        account("Username", m_server.user());
        // Stored through Platform instead of account(), so that it takes the path for protected
        // values. The settings store and the protected data have to be set by this point.
        Platform::saveProtectedSetting("Account", "Password", m_server.password());
    }
    // The pointers lead to members of this object, so they are taken back before the members are
    // destroyed.
    void cleanupTestCase()
    {
        Platform::setSettings(nullptr);
        Platform::setPrompts(nullptr);
        Platform::setRegistry(nullptr);
        Platform::setProtectedData(nullptr);
        mainComposer() = nullptr;
    }

    void settingsSummary();
    void systemInformation();
    void registryValues();
    void configuration();
    void emptyDescription();
    void sentAndReadBack();
    void failureOffersThePage();
    void portThatIsNoNumber();
    void failureNamesItsReason_data();
    void failureNamesItsReason();
    void busyWhileSending();

private:
    // Writes plain text to the Account section and replaces the value init() put there. It acts on
    // m_store directly, so forms and requests made afterwards find the new value.
    void account(const char *key, const QString &value)
    {
        m_store.SaveSetting("Account", QLatin1String(key), value);
    }

    // Declared before m_protected, whose key file lies in it: members are destroyed in reverse
    // order, so the directory outlasts the object using it.
    QTemporaryDir m_dir;
    std::unique_ptr<ProtectedData> m_protected;
    MemorySettingsStore m_store;
    ScriptedPrompts m_prompts;
    MemoryRegistry m_registry;
    FixtureComposer m_composer;
    TestSmtpServer m_server;
    // The name given in EHLO, and the key for the server's events() and messageFiles(). It may
    // also carry words that make the server misbehave, such as spam554 or delaymail.
    QString m_ehlo;
};

void TestSupport::settingsSummary()
{
    // The stored key and the printed label can differ: Wrap is printed as Account-WrapNumber.
    account("Wrap", "72");
    m_store.SaveSetting("SMTP-Thread", "Mode", "No");
    const QStringList lines = summaryLines();
    QCOMPARE(lines.at(0), QStringLiteral("---Postrider Settings---"));
    QVERIFY(lines.at(1).startsWith(QLatin1String("Install Path: ")));
    QVERIFY(lines.at(2).startsWith(QLatin1String("Version: 9.")));
    // Three heading lines and 71 settings make 74 entries. The number does not depend on what is
    // stored, as settings without a value, such as Advanced-Reconnect, are printed too. A setting
    // added to the summary changes this count.
    QCOMPARE(lines.size(), 3 + 71);
    QCOMPARE(lines.at(3), QStringLiteral("Account-Name: Ann Lee"));
    QVERIFY(lines.contains(QStringLiteral("Account-WrapNumber: 72")));
    QVERIFY(lines.contains(QStringLiteral("Advanced-Reconnect: ")));
    QVERIFY(lines.contains(QStringLiteral("Mail-SPAM-Timeout: ")));
    QCOMPARE(lines.at(lines.size() - 3), QStringLiteral("SMTP-Thread: No"));
    QCOMPARE(lines.last(), QStringLiteral("IMAP4-Thread: "));
    // init() has stored a password, so there is one that could show up. Neither its label nor its
    // value may appear in a line.
    for (const QString &line : lines) {
        QVERIFY2(!line.contains(QLatin1String("Password")), qPrintable(line));
        QVERIFY2(!line.contains(m_server.password()), qPrintable(line));
    }
}

void TestSupport::systemInformation()
{
    const QString windows = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion");
    const QString nt = QStringLiteral("Software\\Microsoft\\Windows NT\\CurrentVersion");
    m_registry.setString(Root::LocalMachine, windows, "RegisteredOwner", "Ann Lee");
    m_registry.setString(Root::LocalMachine, nt, "RegisteredOwner", "Ann NT");
    m_registry.setString(Root::LocalMachine, nt, "RegisteredOrganization", "Lee & Co");
    // Kept to be put back at the end. A null array means that the variable was not set, which
    // differs from set but empty.
    const QByteArray os = qgetenv("OS");
    qunsetenv("OS");
    QStringList lines = SupportRequest::systemInformation().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.at(0), QStringLiteral("---System Information---"));
    QVERIFY(lines.at(1).startsWith(QLatin1String("Operating System: ")));
    // Without OS the owner is read from the Windows key. That key has no organisation here, so the
    // line ends after the dash. With OS set to Windows_NT the same line comes from the Windows NT
    // key, with both parts filled.
    QCOMPARE(lines.at(2), QStringLiteral("Registered to: Ann Lee - "));
    QVERIFY(lines.at(3).startsWith(QLatin1String("Windows Directory: ")));
    QVERIFY(QRegularExpression(QStringLiteral("^Screen Resolution: \\d+x\\d+$"))
                .match(lines.at(4)).hasMatch());
    QCOMPARE(lines.at(5), QStringLiteral("Available Drives:"));
    QVERIFY(lines.contains(QStringLiteral("/")));
    qputenv("OS", "Windows_NT");
    lines = SupportRequest::systemInformation().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.at(2), QStringLiteral("Registered to: Ann NT - Lee & Co"));
    // Linux: the owner is the account's full name, no organisation.
    Platform::setRegistry(nullptr);
    lines = SupportRequest::systemInformation().split(QStringLiteral("\r\n"));
    // The name depends on the account running the test, so only the fixed start and the empty
    // organisation at the end are compared.
    QVERIFY2(lines.at(2).startsWith(QLatin1String("Registered to: "))
                 && lines.at(2).endsWith(QLatin1String(" - ")), qPrintable(lines.at(2)));
    if (os.isNull())
        qunsetenv("OS");
    else
        qputenv("OS", os);
}

void TestSupport::registryValues()
{
    const QString key = QStringLiteral("Software\\Test");
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    // The same holds for Text below.
    m_registry.setValue(Root::LocalMachine, key, {"Word", RegistryReader::Type::Number,
                                                  QByteArray("\x01\x00\x00\x00", 4)});
    m_registry.setValue(Root::LocalMachine, key, {"Minus", RegistryReader::Type::Binary,
                                                  QByteArray("\xff\xff", 2)});
    m_registry.setValue(Root::LocalMachine, key, {"Byte", RegistryReader::Type::Binary,
                                                  QByteArray("\xc8", 1)});
    m_registry.setValue(Root::LocalMachine, key, {"Text", RegistryReader::Type::String,
                                                  QByteArray("abc\0def\0", 8)});
    // The type and the length decide the result. A Number gives an empty text, two binary bytes
    // are read as a signed value (ff ff is -1), one byte as an unsigned one (c8 is 200), and a
    // string ends at its first zero, so "abc\0def\0" gives abc. A missing value reads as empty.
    const QList<QPair<const char *, const char *>> rows = {
        {"Word", ""}, {"Minus", "-1"}, {"Byte", "200"}, {"Text", "abc"}, {"Missing", ""}};
    for (const auto &[name, text] : rows)
        QCOMPARE(Register::GetRegValue(Root::LocalMachine, key, QLatin1String(name)),
                 QLatin1String(text));
    QCOMPARE(Register::GetRegValue(Root::LocalMachine, "Software\\None", "Text"), QString());
    // Checked after six reads, among them one of a missing value and one of a missing key: those
    // paths must not leave a key open either.
    QCOMPARE(m_registry.openKeys(), 0);
}

void TestSupport::configuration()
{
    // init() has stored a user name and a password. With Auth at 0 neither may reach the
    // component.
    account("Auth", "0");
    account("Pipeline", "1");
    account("Timeout", "11");
    // The composer outlives this test, so the priority and the receipt set here stay on for the
    // tests that follow.
    m_composer.priorityText = QStringLiteral("High");
    m_composer.receipt = true;
    SupportRequest::Request request;
    request.topic = QStringLiteral("Bug Report");
    request.product = SupportRequest::productText();
    request.description = QStringLiteral("It broke.");
    request.includeSystem = false;
    request.includeSettings = false;
    request.copyToSender = true;
    SmtpComponent smtp;
    SupportRequest::configure(smtp, request, &m_composer);
    // The getters return optionals, so ! asks whether a value was set at all. Pipeline and Timeout
    // are stored above, but the support request does not pass them on.
    QVERIFY(!smtp.userName() && !smtp.password() && !smtp.pipelining() && !smtp.timeout());
    QCOMPARE(smtp.priority().value_or(QString()), QStringLiteral("1"));
    // section() with -1 takes the last word of the product text, so the subject's wording is fixed
    // here while the version may change.
    QCOMPARE(smtp.subject().value_or(QString()),
             QStringLiteral("Bug Report - Brisvane Postrider Lindel Edition ")
                 + SupportRequest::productText().section(u' ', -1));
    // The order counts: the support address first as To, then the sender's own address as Cc,
    // which is there because copyToSender is set.
    QCOMPARE(smtp.recipients().size(), 2);
    QCOMPARE(smtp.recipients().at(0).address, QStringLiteral("support@postrider.test"));
    QCOMPARE(smtp.recipients().at(0).kind, int(SmtpComponent::To));
    QCOMPARE(smtp.recipients().at(1).address, QStringLiteral("ann@example.org"));
    QCOMPARE(smtp.recipients().at(1).kind, int(SmtpComponent::Cc));
    // With both blocks left out the body ends after the description.
    QVERIFY(smtp.bodyText().endsWith(QLatin1String("---Problem Description---\r\nIt broke.\r\n")));
    // The line breaks on both sides make this match the complete header line. The receipt is asked
    // for at the account's own address.
    QVERIFY(smtp.messageBytes().contains("\r\nDisposition-Notification-To: ann@example.org\r\n"));
}

void TestSupport::emptyDescription()
{
    SupportForm form;
    QCOMPARE(form.findChild<QComboBox *>("TopicComboBox")->currentText(),
             QStringLiteral("Support Request"));
    QCOMPARE(form.findChild<QLineEdit *>("NameTextBox")->text(), QStringLiteral("Ann Lee"));
    // click() runs the handler before it returns, so the message can be read on the next line.
    form.findChild<QPushButton *>("OKButton")->click();
    QCOMPARE(m_prompts.messages(), QStringList{"Please enter your description."});
    QVERIFY(form.findChild<QPushButton *>("OKButton")->isEnabled());
    // No event under this name: the empty description is refused before a connection is made.
    QVERIFY(m_server.events(m_ehlo).isEmpty());
}

void TestSupport::sentAndReadBack()
{
    QVERIFY2(m_server.isRunning(), "the SMTP test server fixture is not running");
    const QString attachment = m_dir.filePath(QStringLiteral("log.txt"));
    QFile file(attachment);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a log line\r\n");
    file.close();

    SupportForm form;
    form.findChild<QComboBox *>("TopicComboBox")->setCurrentText(QStringLiteral("Bug Report"));
    form.findChild<QPlainTextEdit *>("DescriptionTextBox")->setPlainText("Line one\nLine two");
    form.findChild<QCheckBox *>("CheckBox3")->setChecked(true);
    // The answer has to be queued first, because the file is asked for while the click on
    // AddButton is being handled.
    m_prompts.answerFile(attachment);
    form.findChild<QPushButton *>("AddButton")->click();
    form.findChild<QPushButton *>("OKButton")->click();

    QCOMPARE(m_prompts.messages().last(),
             QStringLiteral("Your message has been successfully sent to Brisvane.\n"
                            "Please click Cancel to quit."));
    // After a success OK stays off, so the same request cannot be sent twice from this dialog.
    // Cancel remains as the way out.
    QVERIFY(!form.findChild<QPushButton *>("OKButton")->isEnabled());
    QVERIFY(form.findChild<QPushButton *>("CancelButton")->isEnabled());

    const QStringList data = TestSmtpServer::matching(m_server.events(m_ehlo), "DATA");
    QCOMPARE(data.size(), 1);
    // One DATA for both addresses: the copy to the sender is a second recipient of the same mail,
    // not a second mail.
    QVERIFY2(data.first().contains(QLatin1String("to=<support@postrider.test>,<ann@example.org>")),
             qPrintable(data.first()));
    const QStringList files = m_server.messageFiles(m_ehlo);
    QCOMPARE(files.size(), 1);
    QString error;
    const QJsonObject message = readMessage(files.first(), &error);
    QVERIFY2(!message.isEmpty(), qPrintable(error));
    QCOMPARE(headerValues(message, "Subject"),
             QStringList{"Bug Report - " + SupportRequest::productText()});
    QVERIFY(headerValues(message, "From").first().contains(QLatin1String("ann@example.org")));
    QVERIFY(headerValues(message, "X-Mailer").first().startsWith(QLatin1String("Brisvane")));
    // The body keeps its CR LF line ends through Python's reader.
    const QString text = messageParts(message).at(0).toObject().value("text").toString();
    QVERIFY2(text.startsWith(QLatin1String("Sender's IP Address: ")), qPrintable(text));
    // The leading blank line in three of the parts shows that the blocks are set apart. The
    // description was entered with a bare \n and must arrive with \r\n.
    for (const char *part : {"\r\n\r\n---Problem Description---\r\nLine one\r\nLine two\r\n",
                             "\r\n\r\n---System Information---\r\n",
                             "\r\n\r\n---Postrider Settings---\r\n",
                             "\r\nAccount-Name: Ann Lee\r\n", "\r\nAccount-Username: "})
        QVERIFY2(text.contains(QLatin1String(part)), part);
    // This is the first line of a uuencoded file, 644 being its mode: the attachment travels
    // inside the body text.
    QVERIFY(text.contains(QLatin1String("begin 644 log.txt")));
    const QByteArray raw = [&] {
        QFile f(files.first());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Searched in the raw file and not in the parsed message, so the headers are covered as well
    // as the body.
    QVERIFY(!raw.contains(m_server.password().toUtf8()));
    QVERIFY(!raw.contains("Password"));
}

void TestSupport::failureOffersThePage()
{
    // Listening for a moment yields a port number from the system. Once the probe is closed
    // nothing listens there, so the connection is refused at once instead of timing out.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    account("Port", QString::number(probe.serverPort()));
    probe.close();

    SupportForm form;
    form.show();
    // Focus is checked at the end, and focusWidget() needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Blanks count as a description: they pass the check that stops an empty one, and must still
    // stand in the box after the failure.
    form.findChild<QPlainTextEdit *>("DescriptionTextBox")->setPlainText("   ");
    // Queued in the order of the boxes: Ok for the error, Yes for the question. The Yes is what
    // opens the page.
    m_prompts.answerMessage(MessageAnswer::Ok);
    m_prompts.answerMessage(MessageAnswer::Yes);
    auto *ok = form.findChild<QPushButton *>("OKButton");
    ok->click();
    QCOMPARE(m_prompts.messages(),
             (QStringList{WriteSendStatus::SendErrorText(9, QString(),
                                                         "Could not connect: Connection refused"),
                          "Sending your support request to Brisvane failed.\n"
                          "Would you like to visit the online support form instead?"}));
    QCOMPARE(m_prompts.opened(), QStringList{"http://support.postrider.test/support.html"});
    // The dialog is ready for another try: OK is on again and has the focus, and the text is kept.
    QVERIFY(ok->isEnabled());
    QCOMPARE(QApplication::focusWidget(), ok);
    QCOMPARE(form.findChild<QPlainTextEdit *>("DescriptionTextBox")->toPlainText(),
             QStringLiteral("   "));
}

// A port that is no number is refused in its own words, as one out of range is,
// and never taken for port 25.
void TestSupport::portThatIsNoNumber()
{
    account("Port", "abc");
    QString log;
    // Replaces the factory from init() until the next init() sets it again. The reference to the
    // local log is therefore not used after this test.
    smtpComponentFactory() = [&log] {
        auto smtp = std::make_unique<SmtpComponent>();
        QObject::connect(smtp.get(), &SmtpComponent::ConnectLog, smtp.get(),
                         [&log](const QString &t) { log += t; });
        return smtp;
    };
    SupportRequest::Request request;
    request.topic = QStringLiteral("Bug Report");
    request.description = QStringLiteral("It broke.");
    // 9 is the status a refused connection gives too. The log line ends in \r\n, while the message
    // box in failureNamesItsReason() shows the same text without it.
    QCOMPARE(SupportRequest::send(request, &m_composer), 9);
    QCOMPARE(log, QStringLiteral("The port abc is not one from 1 to 65535.\r\n"));
}

void TestSupport::failureNamesItsReason_data()
{
    QTest::addColumn<QString>("port");        // "PORT": the test server's
    QTest::addColumn<QString>("faults");      // words of the EHLO name
    QTest::addColumn<QStringList>("messages");
    const QString question = QStringLiteral("Sending your support request to Brisvane failed.\n"
                                            "Would you like to visit the online support form "
                                            "instead?");
    // The server takes the message and then refuses it, so its reply has to appear below the
    // status row.
    QTest::newRow("554 to the message")
        << "PORT" << "spam554"
        << QStringList{QLatin1String(WriteSendStatus::LeadLine) + QStringLiteral("\r\n")
                           + WriteSendStatus::statusRow(4)
                           + "\r\nThe server's reply: 554 5.7.1 rejected as spam",
                       question};
    QTest::newRow("port that is no number")
        << "abc" << ""
        << QStringList{QLatin1String(WriteSendStatus::LeadLine) + QStringLiteral("\r\n")
                           + WriteSendStatus::statusRow(9)
                           + "\r\nThe port abc is not one from 1 to 65535.",
                       question};
    // Refused as the run refuses it, before anything is sent: never to port 25.
    QTest::newRow("empty port")
        << "" << "" << QStringList{"Please fill out the Mail Account section in Email Manager."};
}

// A request that fails says why in its box: the server's own reply, or our reason.
void TestSupport::failureNamesItsReason()
{
    QFETCH(QString, port);
    QFETCH(QString, faults);
    QFETCH(QStringList, messages);
    QVERIFY2(m_server.isRunning(), "the SMTP test server fixture is not running");
    // PORT stands for the running server's port. Other texts, the empty one included, are stored
    // as they are.
    account("Port", port == QLatin1String("PORT") ? QString::number(m_server.port()) : port);
    m_ehlo = TestSmtpServer::ehloName(faults);
    SupportForm form;
    form.findChild<QPlainTextEdit *>("DescriptionTextBox")->setPlainText("It broke.");
    // Two answers for the rows with two boxes. With the empty port a single box appears and no
    // question follows.
    m_prompts.answerMessage(MessageAnswer::Ok);
    m_prompts.answerMessage(MessageAnswer::No);
    form.findChild<QPushButton *>("OKButton")->click();
    QCOMPARE(m_prompts.messages(), messages);
    QCOMPARE(m_prompts.asked().first().icon, MessageIcon::Exclamation);
    QVERIFY(form.findChild<QPushButton *>("OKButton")->isEnabled());
    // The rows without a fault word fail over their port, before any DATA. The 554 answers a
    // message already transferred, so there is one.
    QCOMPARE(TestSmtpServer::matching(m_server.events(m_ehlo), "DATA").size(),
             faults.isEmpty() ? 0 : 1);
}

// The send cannot be stopped half-way: while it runs, Cancel is disabled and Esc
// and the close box are refused, so no outcome ever turns up after the dialog has
// gone; the request, once sent, is reported in the dialog.
void TestSupport::busyWhileSending()
{
    QVERIFY2(m_server.isRunning(), "the SMTP test server fixture is not running");
    // The delay has to be long enough for the timer below to see the MAIL event while the send is
    // still going on.
    m_ehlo = TestSmtpServer::ehloName(QStringLiteral("delaymail"));
    SupportForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.findChild<QPlainTextEdit *>("DescriptionTextBox")->setPlainText("Slow server");
    auto *cancel = form.findChild<QPushButton *>("CancelButton");

    bool checked = false;
    QTimer poll;
    // The timer can fire only because events are handled while the click on OK is still running.
    // The flag is set before the checks, since they handle events themselves and could bring a
    // further tick. A failing QVERIFY leaves just the lambda, but still marks the test as failed.
    connect(&poll, &QTimer::timeout, &form, [&] {
        if (checked || TestSmtpServer::matching(m_server.events(m_ehlo), "MAIL").isEmpty())
            return;
        checked = true;
        QVERIFY(!cancel->isEnabled());
        QVERIFY(QApplication::overrideCursor());
        // Four ways out are tried: the disabled button, Esc, the close box and a direct reject().
        // The form must still be visible after them.
        cancel->click();
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(!form.close());
        form.reject();
        QVERIFY(form.isVisible());
    });
    poll.start(20);
    form.findChild<QPushButton *>("OKButton")->click();
    poll.stop();

    // Without this the test would also pass if the send had ended before the timer saw it running.
    QVERIFY(checked);
    QVERIFY(form.isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(m_prompts.messages(),
             QStringList{"Your message has been successfully sent to Brisvane.\n"
                         "Please click Cancel to quit."});
    QCOMPARE(TestSmtpServer::matching(m_server.events(m_ehlo), "DATA").size(), 1);
    QVERIFY(cancel->isEnabled());
    // The refusal lasts only as long as the send: the same button now closes the form.
    cancel->click();
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(TestSupport)
#include "tst_support.moc"
