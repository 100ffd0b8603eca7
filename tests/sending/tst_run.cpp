#include "RunFixture.h"
#include "components/smtp/MessageReader.h"
#include "support/DamagedGroup.h"

#include "platform/FormRegistry.h"
#include "platform/QtUserPrompts.h"
#include "sending/SendingForms.h"
#include "sending/SendMailForm1.h"
#include "sending/WriteSendStatus.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString Subject = QStringLiteral("Hello $*MergeFirstName*$ from $*MergeCity*$!");
const QString Body = QStringLiteral(
    "<html><head><title>t</title></head><body><p>Dear $*MergeFirstName*$ $*MergeLastName*$,</p>"
    "<p>Your city: $*MergeCity*$.</p></body></html>");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QList<QVariantList> recipients(const QStringList &addresses)
{
    QList<QVariantList> rows;
    for (const QString &a : addresses)
        rows.append({a, QString(), QStringLiteral("First"), QStringLiteral("Last")});
    return rows;
}

// Records the windows a test's run opens (the countdown) instead of showing them.
class RecordedWindows
{
public:
    RecordedWindows()
    {
        FormRegistry::setRunner([this](const QString &name, QDialog *) {
            names << name;
            return int(QDialog::Rejected);
        });
    }
    ~RecordedWindows() { FormRegistry::setRunner({}); }
    QStringList names;
};

} // namespace

class TestSendingRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(TestSmtpServer().isRunning(), "the SMTP test server fixture is not running");
        RegisterSendingForms();
    }

    // The whole run over the real server: one connection and one log-in, every
    // message merged for its recipient, the refused one reported, the history pair.
    void endToEnd()
    {
        RunFixture f;
        f.account(QStringLiteral("ToField"), QStringLiteral("Last Name"));
        f.addGroup(QStringLiteral("Customers"),
                   {{QStringLiteral("ann@example.org"), QString(), QStringLiteral("Ann"),
                     QStringLiteral("Archer"), QString(), QString(), QStringLiteral("Leeds")},
                    {QStringLiteral("nobody@example.org"), QString(), QVariant(),
                     QStringLiteral("Nameless"), QString(), QString(), QStringLiteral("York")},
                    {QStringLiteral("refuse-me@example.org"), QString(), QStringLiteral("Rex"),
                     QStringLiteral("Refused"), QString(), QString(), QStringLiteral("Hull")},
                    {QStringLiteral("zoe@example.org"), QString(), QStringLiteral("Zoë"),
                     QStringLiteral("Łukasiewicz-Müller"), QString(), QString(),
                     QStringLiteral("Zürich")}});
        f.composer.subjectText = Subject;
        f.composer.document.html = Body;
        QByteArray binary;
        for (int i = 0; i < 70000; ++i)
            binary.append(char((i * 131 + i / 7) % 256));
        const QString binaryPath = writeFile(f.dir.filePath(QStringLiteral("data.bin")), binary);
        const QByteArray text = "Line one\r\nLine two, with a . at the start of a line:\r\n.\r\n";
        const QString textPath = writeFile(f.dir.filePath(QStringLiteral("notes.txt")), text);
        f.composer.files = {binaryPath, textPath};

        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QSignalSpy running(&run, &SendingRun::runningChanged);
        QVERIFY2(run.Send() == SendingRun::End::Normal, qPrintable(run.report()));
        QCOMPARE(running.size(), 2);
        QCOMPARE(run.recipientCount(), 4);
        QCOMPARE(run.sentCount(), 3);
        QCOMPARE(run.failedCount(), 1);

        // One connection, one log-in, the refused recipient reset before the next.
        const QStringList events = f.server.events(f.ehloName);
        QCOMPARE(TestSmtpServer::matching(events, "CONNECT").size(), 1);
        QCOMPARE(TestSmtpServer::matching(events, "AUTH-OK").size(), 1);
        QCOMPARE(TestSmtpServer::matching(events, "DATA").size(), 3);
        QCOMPARE(TestSmtpServer::matching(events, "QUIT").size(), 1);
        const int refusal = int(events.indexOf(QRegularExpression(QStringLiteral("^RCPT .* refused$"))));
        QVERIFY2(refusal > 0, qPrintable(events.join(u'\n')));
        QVERIFY2(events.value(refusal + 1) == QLatin1String("RSET")
                     || events.value(refusal + 2) == QLatin1String("RSET"),
                 qPrintable(events.join(u'\n')));

        // What arrived, read by Python's email package.
        const QStringList received = f.server.messageFiles(f.ehloName);
        QCOMPARE(received.size(), 3);
        struct Expected
        {
            QString to, subject, first, city;
        };
        const QList<Expected> expected = {
            {"Archer <ann@example.org>", "Hello Ann from Leeds!", "Ann", "Leeds"},
            {"Nameless <nobody@example.org>", "Hello $*MergeFirstName*$ from York!",
             "$*MergeFirstName*$", "York"},
            {"Łukasiewicz-Müller <zoe@example.org>", "Hello Zoë from Zürich!", "Zoë", "Zürich"},
        };
        for (int i = 0; i < 3; ++i) {
            QString error;
            const QJsonObject m = readMessage(received[i], &error);
            QVERIFY2(!m.isEmpty(), qPrintable(error));
            QCOMPARE(m.value("defects").toArray().size(), 0);
            QCOMPARE(headerValues(m, "To"), QStringList{expected[i].to});
            QCOMPARE(m.value("subject").toString(), expected[i].subject);
            QCOMPARE(headerValues(m, "X-Mailer").size(), 1);
            const QString html = partOfType(m, "text/html").value("text").toString();
            QVERIFY2(html.contains("Dear " + expected[i].first + " "), qPrintable(html));
            QVERIFY2(html.contains("Your city: " + expected[i].city + "."), qPrintable(html));
            QCOMPARE(partBytes(attachmentNamed(m, "data.bin")), binary);
            QCOMPARE(partBytes(attachmentNamed(m, "notes.txt")), text);
        }

        // The report: start lines, the conversation, one line or block per
        // recipient in order, the summary.
        const QString report = run.report();
        QVERIFY(report.startsWith("Personal Sending process has been started.\r\n"
                                  "Sending to 4 recipients.\r\n"));
        QVERIFY(report.endsWith("Personal Sending process has been completed.\r\n"
                                "3 messages sent during process.\r\n"
                                "1 messages failed during process.\r\n"));
        QCOMPARE(report.count("Message sent successfully.\r\n\r\n"), 3);
        const QString block = WriteSendStatus::SendErrorText(8)
                              + "\r\nThe server's reply: 550 5.1.1 No such user here\r\n\r\n";
        QCOMPARE(report.count(block), 1);
        QVERIFY(report.indexOf(block) > report.indexOf("Message sent successfully."));
        QVERIFY(report.indexOf(block) < report.lastIndexOf("Message sent successfully."));
        QVERIFY2(report.contains("MAIL FROM:"), qPrintable(report));
        // No secret: neither the password nor its encodings.
        const QString password = f.server.password();
        for (const QString &secret : {password, QString::fromLatin1(password.toUtf8().toBase64())})
            QVERIFY(!report.contains(secret));

        // The history pair.
        const QStringList files = f.historyFiles();
        QCOMPARE(files.size(), 2);
        const QRegularExpression name(
            QStringLiteral("^\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d_Hello MergeFirstName from "
                           "MergeCity\\.(eml|txt)$"));
        for (const QString &file : files)
            QVERIFY2(name.match(file).hasMatch(), qPrintable(file));
        QCOMPARE(run.historyBase().count(u'_') - f.dir.path().count(u'_'), 2);
        const QByteArray saved = fileBytes(run.historyBase() + ".txt");
        QCOMPARE(saved, report.toUtf8() + "\r\n");
        QVERIFY(!saved.contains(password.toUtf8()));
        QCOMPARE(fileBytes(run.historyBase() + ".eml"), fileBytes(received[0]));
        // The document had no file: the editor keeps no path and its changed flag.
        QVERIFY(f.composer.document.path.isEmpty());
    }

    // Two runs in the same second with the same subject keep both pairs.
    void sameSecondTwice()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), recipients({"one@example.org"}));
        const QDateTime when(QDate(2024, 3, 7), QTime(14, 5, 9));
        QStringList bases;
        for (int i = 0; i < 2; ++i) {
            SendingRun run(f.composer);
            run.setComponentFactory(f.factory());
            run.setClock([when] { return when; });
            QVERIFY2(run.Send() == SendingRun::End::Normal, qPrintable(run.report()));
            bases << QFileInfo(run.historyBase()).fileName();
        }
        QCOMPARE(bases, (QStringList{"03-07-2024_14-05-09_Hello", "03-07-2024_14-05-09_Hello-2"}));
        QCOMPARE(f.historyFiles().size(), 4);
    }

    // Cancel while the server delays its reply: the close is refused and asks; Yes
    // ends the run after that recipient, with no countdown.
    void cancelDuringDelayedReply()
    {
        RunFixture f;
        f.ehloName = TestSmtpServer::ehloName(QStringLiteral("delaymail"));
        f.addGroup(QStringLiteral("Customers"),
                   recipients({"one@example.org", "two@example.org", "three@example.org"}));
        RecordedWindows countdowns;
        SendMailForm1 window(f.composer);
        window.run().setComponentFactory(f.factory());
        window.ShutDownCheckBox()->setChecked(true);
        window.show();
        bool closeRefused = false;
        bool asked = false;
        connect(&window.run(), &SendingRun::reportAppended, this, [&](const QString &text) {
            if (asked || !text.startsWith("MAIL FROM"))
                return;
            asked = true;
            // Once the server holds the MAIL command and delays its reply.
            auto *poll = new QTimer(&window);
            connect(poll, &QTimer::timeout, &window, [&, poll] {
                if (TestSmtpServer::matching(f.server.events(f.ehloName), "MAIL").isEmpty())
                    return;
                poll->stop();
                QCOMPARE(window.CancelButton()->text(), QStringLiteral("Cancel"));
                QVERIFY(!window.SendButton()->isEnabled());
                f.prompts.answerMessage(MessageAnswer::Yes);
                closeRefused = !window.close();
            });
            poll->start(20);
        });
        QTest::mouseClick(window.SendButton(), Qt::LeftButton);

        QVERIFY(asked);
        QVERIFY(closeRefused);
        QVERIFY(window.isVisible());
        QCOMPARE(f.prompts.messages(), QStringList{SendMailForm1::CancelQuestion});
        QCOMPARE(window.run().sentCount(), 0);
        QCOMPARE(window.run().failedCount(), 1);
        QVERIFY(window.run().report().contains("Error 20: The operation cancelled."));
        // The two recipients never tried are counted in a line of their own.
        QVERIFY(window.run().report().endsWith("Personal Sending process has been completed.\r\n"
                                               "1 messages failed during process.\r\n"
                                               "2 messages not sent: the process was cancelled.\r\n"));
        QCOMPARE(TestSmtpServer::matching(f.server.events(f.ehloName), "MAIL").size(), 1);
        QVERIFY(countdowns.names.isEmpty());
        QCOMPARE(window.CancelButton()->text(), QStringLiteral("Close"));
        QVERIFY(window.SendButton()->isEnabled());
        QVERIFY(QFile::exists(window.run().historyBase() + ".txt"));
        // Idle again: Close closes.
        QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
        QVERIFY(!window.isVisible());
    }

    // While the question whether to cancel is up, the run waits for the answer: no
    // further message goes out, and No lets it go on from where it stood.
    void runWaitsForTheCancelQuestion()
    {
        // The program's own box, answered No by the user a while after it shows.
        class SlowAnswer : public QtUserPrompts
        {
        public:
            std::function<void()> whileAsked;
            QStringList texts;
            MessageAnswer messageBox(const QString &text, MessageIcon icon,
                                     MessageButtons buttons, const QString &caption,
                                     MessageAnswer defaultAnswer) override
            {
                texts << text;
                QTimer::singleShot(1500, [this] {
                    if (whileAsked)
                        whileAsked();
                    for (QWidget *w : QApplication::topLevelWidgets()) {
                        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                            box->button(QMessageBox::No)->click();
                    }
                });
                return QtUserPrompts::messageBox(text, icon, buttons, caption, defaultAnswer);
            }
        } slow;
        RunFixture f;
        Platform::setPrompts(&slow);
        QStringList addresses;
        for (int i = 0; i < 40; ++i)
            addresses << QStringLiteral("r%1@example.org").arg(i);
        f.addGroup(QStringLiteral("Customers"), recipients(addresses));
        SendMailForm1 window(f.composer);
        window.run().setComponentFactory(f.factory());
        window.show();
        qint64 handled = 0;
        qint64 whenAsked = -1;
        qint64 whenAnswered = -1;
        qsizetype receivedWhenAnswered = -1;
        slow.whileAsked = [&] {
            whenAnswered = handled;
            receivedWhenAnswered = f.server.messageFiles(f.ehloName).size();
        };
        connect(&window.run(), &SendingRun::overallProgress, this, [&](qint64 n, qint64) {
            handled = n;
            if (n == 3 && whenAsked < 0) {
                whenAsked = n;
                QTimer::singleShot(0, window.CancelButton(), [&] {
                    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
                });
            }
        });
        QTest::mouseClick(window.SendButton(), Qt::LeftButton);
        Platform::setPrompts(&f.prompts);

        QCOMPARE(slow.texts, QStringList{SendMailForm1::CancelQuestion});
        QCOMPARE(whenAsked, 3);
        QCOMPARE(whenAnswered, 3);
        QCOMPARE(receivedWhenAnswered, 3);
        QCOMPARE(window.run().sentCount(), 40);
    }

    void focusAtBothEnds_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("normal end") << false;
        QTest::newRow("cancel end") << true;
    }

    // When a run ends, the focus and the default button are on Close: Enter then
    // closes the window and never mails the group again.
    void focusAtBothEnds()
    {
        QFETCH(bool, cancel);
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"),
                   recipients({"one@example.org", "two@example.org", "three@example.org"}));
        SendMailForm1 window(f.composer);
        window.run().setComponentFactory(f.factory());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bool cancelFocused = false;
        bool asked = false;
        connect(&window.run(), &SendingRun::reportAppended, this, [&](const QString &text) {
            if (asked || !text.startsWith("MAIL FROM"))
                return;
            asked = true;
            cancelFocused = window.CancelButton()->hasFocus() && window.CancelButton()->isDefault();
            if (cancel) {
                f.prompts.answerMessage(MessageAnswer::Yes);
                QTimer::singleShot(0, window.CancelButton(), &QPushButton::click);
            }
        });
        QTest::mouseClick(window.SendButton(), Qt::LeftButton);
        QVERIFY(cancelFocused);
        QCOMPARE(window.run().sentCount() < 3, cancel);
        QCOMPARE(window.CancelButton()->text(), QStringLiteral("Close"));
        QTRY_VERIFY(window.CancelButton()->hasFocus());
        QVERIFY(window.CancelButton()->isDefault());
        QVERIFY(!window.SendButton()->isDefault());

        const qsizetype mails = TestSmtpServer::matching(f.server.events(f.ehloName), "MAIL").size();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!window.isVisible());
        QCOMPARE(TestSmtpServer::matching(f.server.events(f.ehloName), "MAIL").size(), mails);
    }

    void noSecondRunByOneKey_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    // After a run the keys that close the window never mail the group again: a
    // window opened afresh has Close as its default, and Send in the window of a
    // finished run asks first, with No as the default answer.
    void noSecondRunByOneKey()
    {
        QFETCH(bool, again);
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), recipients({"one@example.org", "two@example.org"}));
        auto mails = [&f] {
            return TestSmtpServer::matching(f.server.events(f.ehloName), "MAIL").size();
        };
        auto open = [&f](SendMailForm1 &window) {
            window.run().setComponentFactory(f.factory());
            window.show();
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
        };

        SendMailForm1 window(f.composer);
        open(window);
        // The first run starts without a question.
        QTest::mouseClick(window.SendButton(), Qt::LeftButton);
        QCOMPARE(window.run().sentCount(), 2);
        QCOMPARE(mails(), 2);
        QVERIFY(f.prompts.messages().isEmpty());
        const QString report = window.run().report();

        // Enter closes the finished window; Space on the main window's Send opens
        // it afresh, and Enter there closes it again.
        QTRY_COMPARE(QApplication::focusWidget(), window.CancelButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!window.isVisible());
        {
            SendMailForm1 fresh(f.composer);
            open(fresh);
            QTRY_COMPARE(QApplication::focusWidget(), fresh.CancelButton());
            QVERIFY(fresh.CancelButton()->isDefault());
            QVERIFY(!fresh.SendButton()->isDefault());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(!fresh.isVisible());
        }
        QCOMPARE(mails(), 2);
        QVERIFY(f.prompts.messages().isEmpty());

        // A click on Send asks.
        open(window);
        f.prompts.answerMessage(again ? MessageAnswer::Yes : MessageAnswer::No);
        QTest::mouseClick(window.SendButton(), Qt::LeftButton);
        QCOMPARE(f.prompts.messages(), QStringList{SendMailForm1::SendAgainQuestion});
        QCOMPARE(f.prompts.asked().constFirst().buttons, MessageButtons::YesNo);
        QCOMPARE(f.prompts.asked().constFirst().defaultAnswer, MessageAnswer::No);
        if (!again) {
            QCOMPARE(mails(), 2);
            QCOMPARE(window.run().report(), report);
        } else {
            QCOMPARE(mails(), 4);
            QCOMPARE(window.run().sentCount(), 2);
        }
        QTRY_COMPARE(QApplication::focusWidget(), window.CancelButton());
    }

    // A refused log-in ends the run at once instead of trying again per recipient.
    void wrongPassword()
    {
        RunFixture f;
        Platform::saveProtectedSetting("Account", "Password", "not the password");
        f.addGroup(QStringLiteral("Customers"), recipients({"one@example.org", "two@example.org"}));
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QVERIFY2(run.Send() == SendingRun::End::Cancelled, qPrintable(run.report()));
        const QString report = run.report();
        QCOMPARE(report.count(WriteSendStatus::LeadLine), 1);
        QVERIFY2(report.contains("Error 24: ESMTP Authentication failed.\r\nThe server's reply: 535 "
                                 "5.7.8 Authentication credentials invalid\r\n\r\n"),
                 qPrintable(report));
        // Stopped before the first message: every recipient counts as failed.
        QVERIFY2(report.endsWith("\r\nPersonal Sending process has been completed.\r\n"
                                 "2 messages failed during process.\r\n"),
                 qPrintable(report));
        QCOMPARE(run.failedCount(), 2);
        QCOMPARE(run.sentCount(), 0);
        QVERIFY(!report.contains("not the password"));
        const QStringList events = f.server.events(f.ehloName);
        QCOMPARE(TestSmtpServer::matching(events, "CONNECT").size(), 1);
        QCOMPARE(TestSmtpServer::matching(events, "MAIL").size(), 0);
        QCOMPARE(f.historyFiles().size(), 1);   // the report, no first message
    }

    // No server listening: the opening's block, then every send tried and reported.
    void noListener()
    {
        RunFixture f;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        f.account(QStringLiteral("Port"), QString::number(port));
        f.addGroup(QStringLiteral("Customers"), recipients({"one@example.org", "two@example.org"}));
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 0);
        QCOMPARE(run.failedCount(), 2);
        // The opening's block, then one per recipient, which no RCPT TO names.
        QCOMPARE(run.report().count(WriteSendStatus::SendErrorText(9)), 1);
        for (const char *address : {"one@example.org", "two@example.org"})
            QCOMPARE(run.report().count(
                         QStringLiteral("There was an error sending your message to <%1>.\r\n")
                             .arg(QLatin1String(address))
                         + WriteSendStatus::statusRow(9) + "\r\n\r\n"),
                     1);
        QVERIFY(run.report().endsWith("completed.\r\n2 messages failed during process.\r\n"));
    }

    void portOutOfRange_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("91139") << QStringLiteral("91139");
        QTest::newRow("no number") << QStringLiteral("abc");
        QTest::newRow("past 32 bits") << QStringLiteral("99999999999");
    }

    // A port out of range in the settings is never cut to 16 bits, and one that is
    // no number is never taken for port 25: the opening fails with its status text,
    // naming the port as written, and so does the send; nothing is connected to.
    void portOutOfRange()
    {
        QFETCH(QString, port);
        RunFixture f;
        f.account(QStringLiteral("Port"), port);
        f.addGroup(QStringLiteral("Customers"), recipients({"one@example.org"}));
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.failedCount(), 1);
        const QString report = run.report();
        QVERIFY2(report.contains("The port " + port + " is not one from 1 to 65535.\r\n"
                                 + WriteSendStatus::SendErrorText(9)),
                 qPrintable(report));
        QVERIFY(!report.contains("Connecting to"));
        QVERIFY(f.server.events(f.ehloName).isEmpty());
    }

    // A server that turns every session away (421 at the greeting, as one with a
    // connection limit does) is tried three times, not once per recipient: the run
    // stops, names the server's reply and counts whom it never tried.
    void serverThatRefusesEverySession()
    {
        OwnSmtpServer own;
        QVERIFY(own.server().isRunning());
        RunFixture f;
        f.account(QStringLiteral("Port"), QString::number(own.server().busyPort()));
        f.addGroup(QStringLiteral("Customers"),
                   recipients({"one@example.org", "two@example.org", "three@example.org",
                               "four@example.org", "five@example.org", "six@example.org"}));
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Stopped);
        QCOMPARE(TestSmtpServer::matching(own.server().events(QStringLiteral("busy")), "CONNECT")
                     .size(),
                 3);
        QCOMPARE(run.sentCount(), 0);
        QCOMPARE(run.failedCount(), 2);
        // Read back from the history's report file.
        const QString report = run.report();
        QVERIFY2(report.endsWith(
                     "\r\nThe process was stopped: the session with the mail server could not be "
                     "opened 3 times with no message accepted in between.\r\nThe server's last "
                     "reply: 421 4.7.0 postrider.test Too many connections, try again later.\r\n"
                     "Personal Sending process has been completed.\r\n"
                     "2 messages failed during process.\r\n"
                     "4 messages not sent: the process was stopped.\r\n"),
                 qPrintable(report));
        QCOMPARE(report.count(WriteSendStatus::statusRow(18)), 3);
    }

    void refusedSenderStopsTheRun_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("login");      // Account\Auth
        QTest::addColumn<QString>("pipeline");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("why");
        const QString times = QStringLiteral("the server refused the sender 3 times with no "
                                             "message accepted in between.");
        QTest::newRow("530, no log-in set")
            << "mail530" << "0" << "0" << "530 5.7.0 Authentication required"
            << "the server takes mail only after a log-in, and refused the sender 3 times. Tick "
               "\"My server requires authentication\" in Email Manager and enter the user name "
               "and password of your account.";
        QTest::newRow("450") << "mail450" << "1" << "0" << "450 4.7.1 too much mail" << times;
        QTest::newRow("450, pipelined") << "mail450" << "1" << "1" << "450 4.7.1 too much mail"
                                        << times;
    }

    // A server that refuses the sender refuses every recipient alike: each failure
    // shows the server's reply under its status row, and after three in a row the
    // run stops, names the reply and counts whom it never tried.
    void refusedSenderStopsTheRun()
    {
        QFETCH(QString, fault);
        QFETCH(QString, login);
        QFETCH(QString, pipeline);
        QFETCH(QString, reply);
        QFETCH(QString, why);
        RunFixture f;
        f.ehloName = TestSmtpServer::ehloName(fault);
        f.account(QStringLiteral("Auth"), login);
        f.account(QStringLiteral("Pipeline"), pipeline);
        f.addGroup(QStringLiteral("Customers"),
                   recipients({"one@example.org", "two@example.org", "three@example.org",
                               "four@example.org", "five@example.org"}));
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Stopped);
        QCOMPARE(TestSmtpServer::matching(f.server.events(f.ehloName), "MAIL").size(), 3);
        QCOMPARE(run.sentCount(), 0);
        QCOMPARE(run.failedCount(), 3);
        const QString report = run.report();
        QString block = WriteSendStatus::statusRow(7) + "\r\nThe server's reply: " + reply + "\r\n";
        if (reply.startsWith("530"))
            block += "The server takes mail only after a log-in.\r\n";
        QCOMPARE(report.count(block + "\r\n"), 3);
        QVERIFY2(report.contains("\r\nThe process was stopped: " + why
                                 + "\r\nThe server's last reply: " + reply + ".\r\n"),
                 qPrintable(report.right(1000)));
        QVERIFY2(report.endsWith("\r\nPersonal Sending process has been completed.\r\n"
                                 "3 messages failed during process.\r\n"
                                 "2 messages not sent: the process was stopped.\r\n"),
                 qPrintable(report.right(1000)));
    }

    // A TLS handshake that never ends fails every session alike: the run stops after
    // the first, with the reason, instead of waiting it out once per recipient.
    void stalledHandshakeStopsAtOnce()
    {
        RunFixture f;
        f.ehloName = TestSmtpServer::ehloName(QStringLiteral("stalltls"));
        f.account(QStringLiteral("Timeout"), QStringLiteral("0"));   // the factory's stays
        f.addGroup(QStringLiteral("Customers"),
                   recipients({"one@example.org", "two@example.org", "three@example.org"}));
        SendingRun run(f.composer);
        run.setComponentFactory([factory = f.factory()] {
            auto smtp = factory();
            smtp->setTimeout(2);
            return smtp;
        });
        QCOMPARE(run.Send(), SendingRun::End::Stopped);
        QCOMPARE(TestSmtpServer::matching(f.server.events(f.ehloName), "CONNECT").size(), 1);
        const QString report = run.report();
        QVERIFY2(report.endsWith("\r\nThe process was stopped: TLS could not be set up: The "
                                 "server did not complete the handshake within 2 seconds.\r\n"
                                 "Personal Sending process has been completed.\r\n"
                                 "3 messages not sent: the process was stopped.\r\n"),
                 qPrintable(report));
        QVERIFY(report.contains(WriteSendStatus::SendErrorText(5)));
    }

    // Openings that fail count only in a row: a message taken in between starts the
    // count again, so a server that turns two sessions of three away is not given up.
    void failedOpeningsCountOnlyInARow()
    {
        RunFixture f;
        f.ehloName = TestSmtpServer::ehloName(QStringLiteral("thirds"));
        const QStringList addresses = {"one@example.org",  "two@example.org",
                                       "three@example.org", "four@example.org",
                                       "five@example.org", "six@example.org",
                                       "seven@example.org"};
        f.addGroup(QStringLiteral("Customers"), recipients(addresses));
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        const QStringList events = f.server.events(f.ehloName);
        const int taken = TestSmtpServer::matching(events, "DATA").size();
        QCOMPARE(run.sentCount(), taken);
        QVERIFY2(taken >= 2, qPrintable(events.join(u'\n')));
        QCOMPARE(run.sentCount() + run.failedCount(), addresses.size());
        QVERIFY2(!run.report().contains(QStringLiteral("The process was stopped")),
                 qPrintable(run.report()));
    }

    // A certificate that is not trusted fails every session alike: the run stops
    // after the first, with the reason, before any message.
    void untrustedCertificateStopsAtOnce()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"),
                   recipients({"one@example.org", "two@example.org", "three@example.org"}));
        SendingRun run(f.composer);
        // The system's store alone, which does not know the test server's certificate.
        run.setComponentFactory([name = f.ehloName] {
            auto smtp = std::make_unique<SmtpComponent>();
            smtp->setLocalHostName(name);
            return smtp;
        });
        QCOMPARE(run.Send(), SendingRun::End::Stopped);
        const QStringList events = f.server.events(f.ehloName);
        QCOMPARE(TestSmtpServer::matching(events, "CONNECT").size(), 1);
        QVERIFY(TestSmtpServer::matching(events, "AUTH").isEmpty());
        QVERIFY(TestSmtpServer::matching(events, "MAIL").isEmpty());
        QCOMPARE(run.sentCount(), 0);
        QCOMPARE(run.failedCount(), 0);
        const QString report = run.report();
        const QRegularExpression end(QStringLiteral(
            "\r\nThe process was stopped: TLS could not be set up: [^\r\n]+\\.\r\n"
            "Personal Sending process has been completed.\r\n"
            "3 messages not sent: the process was stopped.\r\n$"));
        QVERIFY2(end.match(report).hasMatch(), qPrintable(report));
        QVERIFY(report.contains(WriteSendStatus::SendErrorText(5)));
        QCOMPARE(f.historyFiles().size(), 1);   // the report, no first message
    }

    // The question before a second run is about mailing people twice: after runs
    // that got no message through, Send starts the next one without it.
    void noQuestionAfterARunThatSentNothing()
    {
        RunFixture f;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        f.account(QStringLiteral("Port"), QString::number(closed.serverPort()));
        closed.close();
        f.addGroup(QStringLiteral("Customers"), recipients({"one@example.org"}));
        SendMailForm1 window(f.composer);
        window.run().setComponentFactory(f.factory());
        window.show();
        QStringList bases;
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(window.SendButton(), Qt::LeftButton);
            QCOMPARE(window.run().failedCount(), 1);
            bases << window.run().historyBase();
        }
        QVERIFY(f.prompts.messages().isEmpty());
        QCOMPARE(bases.removeDuplicates(), 0);

        // One that gets through: the next Send asks.
        f.account(QStringLiteral("Port"), QString::number(f.server.port()));
        QTest::mouseClick(window.SendButton(), Qt::LeftButton);
        QCOMPARE(window.run().sentCount(), 1);
        QVERIFY(f.prompts.messages().isEmpty());
        f.prompts.answerMessage(MessageAnswer::No);
        QTest::mouseClick(window.SendButton(), Qt::LeftButton);
        QCOMPARE(f.prompts.messages(), QStringList{SendMailForm1::SendAgainQuestion});
        QCOMPARE(TestSmtpServer::matching(f.server.events(f.ehloName), "MAIL").size(), 1);
    }

    // An empty group: the start lines, the summary without counts, the report
    // written, no first message; a ticked box still opens the countdown.
    void emptyGroup()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), {});
        f.composer.subjectText = QStringLiteral("!!!");
        RecordedWindows countdowns;
        SendMailForm1 window(f.composer);
        window.run().setComponentFactory(f.factory());
        window.ShutDownCheckBox()->setChecked(true);
        QTest::mouseClick(window.SendButton(), Qt::LeftButton);
        const QString report = window.run().report();
        QVERIFY(report.startsWith("Personal Sending process has been started.\r\n"
                                  "Sending to 0 recipients.\r\n"));
        QVERIFY(report.endsWith("250 2.0.0 Ok\r\nPersonal Sending process has been completed.\r\n")
                || report.endsWith("\r\nPersonal Sending process has been completed.\r\n"));
        QVERIFY(!report.contains("messages"));
        const QStringList files = f.historyFiles();
        QCOMPARE(files.size(), 1);
        QVERIFY2(files[0].endsWith("_No Subject.txt"), qPrintable(files[0]));
        QCOMPARE(countdowns.names, QStringList{"ShutDownForm"});
        QCOMPARE(window.Report()->toPlainText(), QString(report).remove(u'\r'));
    }

    // The database goes missing between the send checks and the run: the report says
    // so rather than reading as an empty group.
    void unopenedDatabaseIsSaidInTheReport()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), recipients({"one@example.org"}));
        QVERIFY(QFile::remove(GroupDatabase::fileName()));
        f.composer.subjectText = QStringLiteral("News");
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 0);
        const QString said = QStringLiteral("The recipient database could not be opened (%1).\r\n%2"
                                            "\r\n\r\nNo message was sent.\r\n")
                                 .arg(qt_error_string(ENOENT),
                                      QDir::toNativeSeparators(GroupDatabase::fileName()));
        QVERIFY2(run.report().contains(said), qPrintable(run.report()));
        QVERIFY(run.report().endsWith("Personal Sending process has been completed.\r\n"));
    }

    // Rows that cannot be read stop the run with the database's reason, and the
    // recipients never reached are counted as not sent, in the report and its history
    // file; the messages that went out are exactly those of the rows read.
    void damagedGroupStopsTheRun()
    {
        RunFixture f;
        const DamagedGroup damaged = makeDamagedGroup(GroupDatabase::fileName(),
                                                      GroupDatabase::password(), "Customers", 305);
        QVERIFY(damaged.readable > 0);
        f.composer.group = QStringLiteral("Customers");
        f.composer.subjectText = QStringLiteral("News");
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Cancelled);
        QCOMPARE(run.sentCount(), damaged.readable);
        const QString report = run.report();
        const QString reason = QStringLiteral("The recipient database could not be read (");
        QVERIFY2(report.contains(reason), qPrintable(report.right(2000)));
        const QString stopped =
            QStringLiteral("%1\r\n\r\nThe process was stopped.\r\n")
                .arg(QDir::toNativeSeparators(GroupDatabase::fileName()));
        QVERIFY2(report.indexOf(stopped) > report.lastIndexOf(reason),
                 qPrintable(report.right(2000)));
        const QString summary =
            QStringLiteral("Personal Sending process has been completed.\r\n"
                           "%1 messages sent during process.\r\n"
                           "%2 messages not sent: the process was stopped because the "
                           "recipients could not be read.\r\n")
                .arg(damaged.readable)
                .arg(damaged.total - damaged.readable);
        QVERIFY2(report.endsWith(summary), qPrintable(report.right(2000)));

        const QStringList received = f.server.messageFiles(f.ehloName);
        QProcess python;
        python.start(QStringLiteral(POSTRIDER_PYTHON),
                     QStringList{QStringLiteral("-c"),
                                 QStringLiteral("import email, email.utils, sys\n"
                                                "for name in sys.argv[1:]:\n"
                                                "    with open(name, 'rb') as f:\n"
                                                "        message = email.message_from_binary_file(f)\n"
                                                "    print(email.utils.parseaddr(message['To'])[1])\n")}
                         + received);
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        QStringList to = QString::fromUtf8(python.readAllStandardOutput()).split(
            u'\n', Qt::SkipEmptyParts);
        to.sort();
        QStringList expected;
        for (int i = 1; i <= damaged.readable; ++i)
            expected << damagedGroupEmail(i);
        QCOMPARE(to, expected);
    }

    // A stored order that is no list of the recipients' columns is not used: the report
    // says why, once, and every recipient gets the message, in the database's order.
    void costlyOrderIsSaidAndEveryoneIsSentTo()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"),
                   recipients({"c@example.org", "a@example.org", "b@example.org"}));
        {
            GroupDatabase db = OpenGroupDatabase();
            QVERIFY(db.connection().execute(
                "UPDATE [Groups] SET [SortSQL] = ?",
                {QStringLiteral("instr([G-Address1], [G-Address2])")}));
        }
        f.composer.subjectText = QStringLiteral("News");
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 3);
        const QString report = run.report();
        const QString said = QStringLiteral(
            "The stored order of the group \"Customers\" cannot be used (it is not a list of the "
            "recipients' columns). Its recipients are taken in the order of the database.\r\n");
        QCOMPARE(report.count(said), 1);
        QVERIFY(report.indexOf(said) < report.indexOf(QStringLiteral("RCPT TO:")));
        QStringList rcpt;
        for (const QString &line : report.split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("RCPT TO:")))
                rcpt << line;
        QCOMPARE(rcpt, QStringList({"RCPT TO:<a@example.org>", "RCPT TO:<b@example.org>",
                                    "RCPT TO:<c@example.org>"}));
    }

    // A subject the charset cannot hold: one report line per recipient, and the
    // messages still go out with the plain subject.
    void subjectEncodingFails()
    {
        RunFixture f;
        f.account(QStringLiteral("CharSet"), QStringLiteral("US-ASCII"));
        f.addGroup(QStringLiteral("Customers"), recipients({"one@example.org", "two@example.org"}));
        f.composer.subjectText = QStringLiteral("Grüße $*MergeFirstName*$");
        f.composer.formatText = QStringLiteral("Text");
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 2);
        QCOMPARE(run.report().count("Error encoding subject.\r\n\r\n"), 2);
    }

    // A picture that cannot go out is left out of every message, and the report
    // says so once: each message is built from the same document.
    void aPictureLeftOutIsSaidOnce()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), recipients({"one@example.org", "two@example.org"}));
        const QString empty = f.dir.filePath(QStringLiteral("empty.png"));
        writeFile(empty, QByteArray());
        f.composer.document.html =
            QString(Body).replace(QStringLiteral("</body>"),
                                  QStringLiteral("<img src=\"%1\"></body>").arg(empty));
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 2);
        const QString said = QStringLiteral(
            "The picture \"%1\" was left out of the message: It is empty.\r\n").arg(empty);
        QCOMPARE(run.report().count(said), 1);
        const QStringList received = f.server.messageFiles(f.ehloName);
        QCOMPARE(received.size(), 2);
        for (const QString &file : received) {
            const QJsonObject m = readMessage(file);
            const QString html = partOfType(m, "text/html").value("text").toString();
            QVERIFY(html.contains("Dear First Last,"));
            QVERIFY2(!html.contains(empty), qPrintable(html));
        }
    }

    // A document with a file of its own is saved there and sent from it; the
    // temporary copy is not written.
    void documentWithOwnFile()
    {
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"), recipients({"one@example.org", "two@example.org"}));
        const QString own = f.dir.filePath(QStringLiteral("letter.htm"));
        f.composer.document.path = own;
        f.composer.document.dirty = true;
        f.composer.document.html = Body;
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 2);
        QCOMPARE(fileBytes(own), Body.toUtf8());
        QVERIFY(!f.composer.document.dirty);
        QCOMPARE(f.composer.document.path, own);
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("temp/Preview.htm"))));
        const QStringList received = f.server.messageFiles(f.ehloName);
        QCOMPARE(received.size(), 2);
        const QJsonObject m = readMessage(received[1]);
        QVERIFY(partOfType(m, "text/html").value("text").toString().contains("Dear First Last,"));
    }

    // The file the document is sent from, changed by another program between two
    // recipients (its own file, or the temporary copy): the next recipient's copy is
    // written again, so every message carries the document as composed and the
    // file ends holding it.
    void documentChangedBetweenRecipients_data()
    {
        QTest::addColumn<bool>("ownFile");
        QTest::addColumn<QString>("change");
        for (const bool own : {true, false}) {
            for (const char *change : {"same size", "same size, time put back", "replaced",
                                       "removed"})
                QTest::addRow("%s, %s", own ? "own file" : "temporary copy", change)
                    << own << QString::fromLatin1(change);
        }
    }

    void documentChangedBetweenRecipients()
    {
        QFETCH(bool, ownFile);
        QFETCH(QString, change);
        RunFixture f;
        f.addGroup(QStringLiteral("Customers"),
                   recipients({"one@example.org", "two@example.org", "three@example.org"}));
        f.composer.document.html = Body;
        const QString own = f.dir.filePath(QStringLiteral("letter.htm"));
        if (ownFile)
            f.composer.document.path = own;
        const QString file =
            ownFile ? own : f.dir.filePath(QStringLiteral("temp/Preview.htm"));
        QByteArray other;
        SendingRun run(f.composer);
        run.setComponentFactory(f.factory());
        connect(&run, &SendingRun::overallProgress, this, [&](qint64 handled, qint64) {
            if (handled != 1)
                return;
            // The same number of bytes, so that only the file's times tell the change.
            other = fileBytes(file);
            QVERIFY(other.contains("Dear $*MergeFirstName*$"));
            other.replace("Dear", "Dead");
            struct stat before{};
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
            if (change == QLatin1String("replaced")) {
                writeFile(file + QStringLiteral(".new"), other);
                QCOMPARE(::rename(QFile::encodeName(file + QStringLiteral(".new")).constData(),
                                  QFile::encodeName(file).constData()),
                         0);
            } else if (change == QLatin1String("removed")) {
                QVERIFY(QFile::remove(file));
            } else {
                writeFile(file, other);
            }
            if (change == QLatin1String("same size, time put back")) {
                const timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
            }
        });
        QCOMPARE(run.Send(), SendingRun::End::Normal);
        QCOMPARE(run.sentCount(), 3);

        const QStringList received = f.server.messageFiles(f.ehloName);
        QCOMPARE(received.size(), 3);
        for (const QString &message : received) {
            const QString html = partOfType(readMessage(message), "text/html").value("text").toString();
            QVERIFY2(html.contains("Dear First Last,"), qPrintable(html));
        }
        const QByteArray last = fileBytes(file);
        QVERIFY2(last.contains("Dear $*MergeFirstName*$"), last.constData());
        QVERIFY(!last.contains("Dead"));
    }
};

QTEST_MAIN(TestSendingRun)
#include "tst_run.moc"
