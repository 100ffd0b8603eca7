/*
 * Checks the query that asks an SMTP server to introduce itself, both as a plain call and through
 * its window. With valid input, clicking the process button runs the query and comes back only
 * when it has ended, with events still handled meanwhile; a test that acts during the query
 * therefore arms a timer first. The cases are refused input, a real server, failed connections and
 * a cancel against a silent server. The fixture is new for each test, while the SMTP server is
 * shared by them all.
 */
#include "messages/ExtraForm5.h"
#include "messages/ServerInformation.h"
#include "MessageToolsFixture.h"
#include "servers/TestSmtpServer.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

class ServerInformationTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MessageToolsFixture> m_f;
    // Shared by all tests; its events are looked up by the name the client gave, which keeps one
    // session apart from others.
    TestSmtpServer m_server;

    // Runs `step` once the query has started waiting.
    static void whileBusy(ExtraForm5 &form, std::function<void()> step)
    {
        auto *timer = new QTimer(&form);
        timer->setInterval(50);
        // step is copied because whileBusy() returns before the timer fires. form is held by
        // reference and has to outlive the timer, which it does as the timer's parent.
        QObject::connect(timer, &QTimer::timeout, &form, [&form, timer, step] {
            if (!form.information().isRunning())
                return;
            // Stopped before the step, since the step may handle events itself and another tick
            // would run it twice.
            timer->stop();
            step();
        });
        timer->start();
    }

private slots:
    void init() { m_f = std::make_unique<MessageToolsFixture>(); }

    void refusals_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("text");
        QTest::newRow("no server") << "" << "25" << "Please enter your mail server.";
        QTest::newRow("no port") << "mail.example.org" << "" << "Please enter your port.";
        QTest::newRow("letters") << "mail.example.org" << "2a" << "Please enter a valid port.";
        QTest::newRow("zero") << "mail.example.org" << "0" << "Please enter a valid port.";
        QTest::newRow("too large") << "mail.example.org" << "70000" << "Please enter a valid port.";
        QTest::newRow("fine") << "mail.example.org" << "587" << "";
    }

    void refusals()
    {
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, text);
        QCOMPARE(ServerInformation::refusal(server, port), text);
        ExtraForm5 form;
        form.ServerTextBox()->setText(server);
        form.PortTextBox()->setText(port);
        // The "fine" row has no refusal text, and clicking there would start a real query to the
        // example host.
        if (!text.isEmpty()) {
            form.ProcessButton()->click();
            QCOMPARE(m_f->prompts.messages(), QStringList{text});
            QVERIFY(form.Report()->toPlainText().isEmpty());
        }
    }

    void realServerAnnouncesItself()
    {
        QVERIFY(m_server.isRunning());
        const QString name = TestSmtpServer::ehloName();
        ExtraForm5 form;
        QCOMPARE(form.PortTextBox()->text(), QStringLiteral("25"));
        // The name goes to the server in EHLO and is the key for finding this session in its
        // events below.
        form.information().setLocalHostName(name);
        form.ServerTextBox()->setText(QStringLiteral("127.0.0.1"));
        form.PortTextBox()->setText(QString::number(m_server.port()));
        form.ProcessButton()->click();
        const QString report = form.Report()->toPlainText();
        QVERIFY2(report.startsWith(QLatin1String("220")), qPrintable(report));
        QVERIFY2(report.contains(QLatin1String("250")), qPrintable(report));
        QVERIFY(form.ProcessButton()->isEnabled());
        QVERIFY(form.ServerTextBox()->isEnabled());
        // The client can be done before the server has noted its QUIT, so the test waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(
            !TestSmtpServer::matching(m_server.events(name), QStringLiteral("QUIT")).isEmpty(), 30000);

        // The saved report ends every line in CR LF, with one more at the end.
        const QString saved = m_f->path(QStringLiteral("report.txt"));
        m_f->prompts.answerFile(saved);
        form.SaveButton()->click();
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        // Equal counts mean that no LF stands without a CR: "a\r\nb\r\n\r\n" has three of each.
        QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
        QCOMPARE(QString::fromUtf8(bytes).remove(QLatin1Char('\r')).trimmed(), report.trimmed());
    }

    void failuresShowTheirStatus_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("start");
        // Names under .invalid never resolve, so this row fails before the port matters.
        QTest::newRow("unknown name") << "postrider-test.invalid"
                                      << "Error 17: Could not resolve host.";
        QTest::newRow("closed port") << "127.0.0.1" << "Error ";
    }

    void failuresShowTheirStatus()
    {
        QFETCH(QString, server);
        QFETCH(QString, start);
        // A port that nobody listens on any more.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        // Read before close(), after which serverPort() is 0.
        const QString port = QString::number(probe.serverPort());
        probe.close();
        ServerInformation information;
        const QString report = information.query(server, port);
        QVERIFY2(report.startsWith(start), qPrintable(report));
        QVERIFY(!report.contains(QLatin1String("Unknown Error")));
    }

    void cancelDuringASilentServer()
    {
        // A server that accepts and never greets.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> held;
        // Taking the connection without writing to it leaves the client waiting for the greeting.
        connect(&silent, &QTcpServer::newConnection, this,
                [&] { held.append(silent.nextPendingConnection()); });

        ExtraForm5 form;
        form.show();
        form.ServerTextBox()->setText(QStringLiteral("127.0.0.1"));
        form.PortTextBox()->setText(QString::number(silent.serverPort()));
        bool lockedWhileBusy = false;
        bool stayedOpen = false;
        // Results go into flags because a QVERIFY in here would only leave the lambda. It has to
        // be armed before the click, which does not return until the query ends; that also keeps
        // the captured locals alive.
        whileBusy(form, [&] {
            lockedWhileBusy = !form.ProcessButton()->isEnabled() && !form.ServerTextBox()->isEnabled()
                && form.CancelButton()->isEnabled();
            // The close box asks first; No lets the query go on.
            m_f->prompts.answerMessage(MessageAnswer::No);
            form.close();
            stayedOpen = form.isVisible() && form.information().isRunning();
            m_f->prompts.answerMessage(MessageAnswer::Yes);
            form.CancelButton()->click();
        });
        form.ProcessButton()->click();
        QVERIFY(lockedWhileBusy);
        QVERIFY(stayedOpen);
        QCOMPARE(m_f->prompts.messages(),
                 QStringList({QStringLiteral("Are you sure you want to cancel the process?"),
                              QStringLiteral("Are you sure you want to cancel the process?")}));
        QCOMPARE(form.Report()->toPlainText(), QStringLiteral("Error 20: The operation cancelled."));
        QVERIFY(form.ProcessButton()->isEnabled());
        // Cancelling ends the query and leaves the window open.
        QVERIFY(form.isVisible());

        // Idle, Cancel closes without a question.
        form.CancelButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(m_f->prompts.messages().size(), 2);
    }
};

QTEST_MAIN(ServerInformationTest)
#include "tst_serverinfo.moc"
