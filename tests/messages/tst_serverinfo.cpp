#include "messages/ExtraForm5.h"
#include "messages/ServerQuery.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"

#include "servers/TestSmtpServer.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// SMTP Server Information against the real test server, a closed port, an unknown
// name and a server that accepts and never greets.
class ServerInfoTest : public QObject
{
    Q_OBJECT

    ScriptedPrompts m_prompts;
    MemorySettingsStore m_settings;
    QTemporaryDir m_dir;

    static QPushButton *button(QWidget *form, const char *name)
    {
        return form->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    static void fill(ExtraForm5 &form, const QString &server, const QString &port)
    {
        form.findChild<QLineEdit *>("ServerTextBox")->setText(server);
        form.findChild<QLineEdit *>("PortTextBox")->setText(port);
    }

private slots:
    void initTestCase()
    {
        Platform::setPrompts(&m_prompts);
        Platform::setSettings(&m_settings);
    }
    void init() { m_prompts.clear(); }

    void inputChecks_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("no server") << "" << "25" << "Please enter your mail server.";
        QTest::newRow("no port") << "mail.test" << "" << "Please enter your port.";
        QTest::newRow("not a number") << "mail.test" << "2x" << "Please enter a valid port.";
        QTest::newRow("zero") << "mail.test" << "0" << "Please enter a valid port.";
        QTest::newRow("too large") << "mail.test" << "65536" << "Please enter a valid port.";
        QTest::newRow("fine") << "mail.test" << "587" << "";
    }
    void inputChecks()
    {
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, message);
        QCOMPARE(ServerQuery::checkInput(server, port), message);
        ExtraForm5 form;
        fill(form, server, "");
        form.findChild<QLineEdit *>("PortTextBox")->setText(port);
        if (message.isEmpty())
            return;
        button(&form, "ProcessButton")->click();
        QCOMPARE(m_prompts.messages(), QStringList{message});
        QVERIFY(form.report().isEmpty());
    }

    void realServer()
    {
        TestSmtpServer server;
        QVERIFY(server.isRunning());
        ExtraForm5 form;
        QCOMPARE(form.findChild<QLineEdit *>("PortTextBox")->text(), QString("25"));
        fill(form, "127.0.0.1", QString::number(server.port()));
        button(&form, "ProcessButton")->click();
        const QString report = form.report();
        QVERIFY2(report.startsWith("220 "), qPrintable(report));
        QVERIFY2(report.contains("\r\n250-") && report.contains("PIPELINING"), qPrintable(report));
        QVERIFY(!report.endsWith('\n'));
        for (const char *name : {"ServerTextBox", "PortTextBox", "Report", "ProcessButton",
                                 "SaveButton", "PrintButton"})
            QVERIFY2(form.findChild<QWidget *>(name)->isEnabled(), name);

        // The saved log: the report with CR LF line ends and one more at its end.
        const QString path = m_dir.filePath("server.txt");
        m_prompts.answerFile(path);
        button(&form, "SaveButton")->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), (report + "\r\n").toUtf8());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("report");
        QTest::newRow("unknown name") << "nowhere.invalid" << 25
                                      << "Error 17: Could not resolve host.";
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const int closed = probe.serverPort();
        probe.close();
        QTest::newRow("closed port") << "127.0.0.1" << closed << "";
    }
    void failures()
    {
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(QString, report);
        ExtraForm5 form;
        fill(form, server, QString::number(port));
        button(&form, "ProcessButton")->click();
        if (!report.isEmpty())
            QCOMPARE(form.report(), report);
        else
            QVERIFY2(QRegularExpression("^Error \\d+: .+\\.$").match(form.report()).hasMatch(),
                     qPrintable(form.report()));
        QVERIFY(m_prompts.messages().isEmpty());
    }

    // A server that accepts and never greets: Cancel (asked and answered) ends the
    // query; the window stays.
    void cancelDuringQuery_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<bool>("answerYes");
        QTest::newRow("cancel button, yes") << false << true;
        QTest::newRow("close box, yes") << true << true;
        QTest::newRow("close box, no, then yes") << true << false;
    }
    void cancelDuringQuery()
    {
        QFETCH(bool, closeBox);
        QFETCH(bool, answerYes);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        ExtraForm5 form;
        form.show();
        fill(form, "127.0.0.1", QString::number(silent.serverPort()));
        QStringList states;
        int asked = 0;
        std::function<void()> press = [&] {
            if (!form.isQuerying()) {
                QTimer::singleShot(50, press);
                return;
            }
            states << (button(&form, "CancelButton")->isEnabled() ? "cancel on" : "cancel off")
                   << (button(&form, "ProcessButton")->isEnabled() ? "process on" : "process off");
            const bool yes = answerYes || asked > 0;
            m_prompts.answerMessage(yes ? MessageAnswer::Yes : MessageAnswer::No);
            ++asked;
            if (closeBox)
                form.close();
            else
                button(&form, "CancelButton")->click();
            if (!yes)
                QTimer::singleShot(300, press);   // still running: ask again
        };
        QTimer::singleShot(100, press);
        button(&form, "ProcessButton")->click();
        QCOMPARE(states.mid(0, 2), (QStringList{"cancel on", "process off"}));
        QCOMPARE(form.report(), QString("Error 20: The operation cancelled."));
        QCOMPARE(m_prompts.messages().first(), QString("Are you sure you want to cancel the process?"));
        QCOMPARE(m_prompts.messages().size(), answerYes ? 1 : 2);
        QVERIFY(form.isVisible());
        QVERIFY(button(&form, "ProcessButton")->isEnabled());

        // Idle, Cancel closes without a question.
        m_prompts.clear();
        button(&form, "CancelButton")->click();
        QVERIFY(!form.isVisible());
        QVERIFY(m_prompts.messages().isEmpty());
    }
};

QTEST_MAIN(ServerInfoTest)
#include "tst_serverinfo.moc"
