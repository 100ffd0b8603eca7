#include "messages/ExtraForm3.h"
#include "messages/MessageExport.h"
#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"

#include "../components/smtp/MessageReader.h"
#include "../sending/FixtureComposer.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Export Mail Message: the composed message written as a file, read back with
// Python's email package.
class ExportTest : public QObject
{
    Q_OBJECT

    ScriptedPrompts m_prompts;
    MemorySettingsStore m_settings;
    QTemporaryDir m_dir;
    FixtureComposer m_composer;

    QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        Platform::setPrompts(&m_prompts);
        Platform::setSettings(&m_settings);
        Folders::setTempFolder(m_dir.filePath("temp"));
        mainComposer() = &m_composer;
    }
    void init()
    {
        m_prompts.clear();
        m_settings = MemorySettingsStore();
        m_settings.SaveSetting("Account", "Name", "Jane Sender");
        m_settings.SaveSetting("Account", "Email", "jane@example.test");
        m_composer = FixtureComposer();
        m_composer.subjectText = "Spring offer for $*MergeFirstName*$";
        m_composer.document.html =
            "<html><body><p>Dear $*MergeFirstName*$, our <b>offer</b>.</p></body></html>";
    }

    void settingsTable_data()
    {
        QTest::addColumn<QString>("encoding");     // Advanced\Encoding
        QTest::addColumn<QString>("headerEncoding");
        QTest::addColumn<QString>("textPart");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<bool>("noHeaders");
        QTest::addColumn<QString>("format");
        QTest::newRow("MIME, QP subject, text part") << "MIME" << "Quoted Printable" << "1"
                                                     << "High" << true << false << "HTML";
        QTest::newRow("MIME, B subject, HTML only") << "MIME" << "Base 64" << "0" << "Low"
                                                    << false << true << "HTML";
        QTest::newRow("plain text body") << "MIME" << "None" << "1" << "Normal" << false
                                         << true << "Text";
        QTest::newRow("Plain encoding") << "Plain" << "Quoted Printable" << "1" << "Normal"
                                        << false << false << "Text";
    }
    void settingsTable()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, headerEncoding);
        QFETCH(QString, textPart);
        QFETCH(QString, priority);
        QFETCH(bool, receipt);
        QFETCH(bool, noHeaders);
        QFETCH(QString, format);
        m_settings.SaveSetting("Advanced", "Encoding", encoding);
        m_settings.SaveSetting("Account", "HeaderEncoding", headerEncoding);
        m_settings.SaveSetting("Account", "TextPart", textPart);
        m_composer.priorityText = priority;
        m_composer.receipt = receipt;
        m_composer.formatText = format;

        const QString path = m_dir.filePath(QString("export-%1.eml").arg(QTest::currentDataTag()));
        QVERIFY(MessageExport::run(m_composer, path, noHeaders));
        QCOMPARE(m_prompts.messages(), QStringList{"Export process has been completed."});

        const QJsonObject message = readMessage(path);
        QVERIFY(!message.isEmpty());
        QCOMPARE(message.value("defects").toArray().size(), 0);
        // The group's name is the one recipient; merge tokens stay as typed.
        QCOMPARE(headerValues(message, "To").value(0), QString("Customers <Customers>"));
        QCOMPARE(message.value("subject").toString(), m_composer.subjectText);
        QCOMPARE(headerValues(message, "X-Mailer"), QStringList{"Brisvane Postrider Lindel 9.9"});
        QCOMPARE(headerValues(message, "Disposition-Notification-To").size(), receipt ? 1 : 0);
        QCOMPARE(headerValues(message, "X-Sender").isEmpty(), noHeaders);
        const QString body = format == "HTML"
            ? partOfType(message, "text/html").value("text").toString()
            : partOfType(message, "text/plain").value("text").toString();
        QVERIFY2(body.contains("$*MergeFirstName*$"), qPrintable(body));
        if (format == "HTML")
            QCOMPARE(partOfType(message, "text/plain").isEmpty(), textPart == "0");
    }

    void formChecksAndFileChoice()
    {
        ExtraForm3 form;
        auto *path = form.findChild<QLineEdit *>("FilePathTextBox");
        form.findChild<QPushButton *>("ExportButton")->click();
        QCOMPARE(m_prompts.messages(), QStringList{"Please specify a file."});

        // Cancelled dialog: the box keeps its text.
        path->setText("kept.eml");
        form.findChild<QPushButton *>("ChooseExportButton")->click();
        QCOMPARE(path->text(), QString("kept.eml"));
        QCOMPARE(m_prompts.asked().last().request.title, QString("Export Mail Message"));

        // A read-only file chosen and not unlocked: the box keeps its text.
        const QString locked = m_dir.filePath("locked.eml");
        QFile(locked).open(QIODevice::WriteOnly);
        QFile::setPermissions(locked, QFileDevice::ReadOwner);
        m_prompts.answerFile(locked);
        m_prompts.answerMessage(MessageAnswer::No);
        form.findChild<QPushButton *>("ChooseExportButton")->click();
        QCOMPARE(path->text(), QString("kept.eml"));
        m_prompts.answerFile(locked);
        m_prompts.answerMessage(MessageAnswer::Yes);
        form.findChild<QPushButton *>("ChooseExportButton")->click();
        QCOMPARE(path->text(), locked);

        // Exported over the unlocked file, with the header box ticked.
        m_prompts.clear();
        form.findChild<QCheckBox *>("HeaderCheckBox")->setChecked(true);
        form.findChild<QPushButton *>("ExportButton")->click();
        QCOMPARE(m_prompts.messages(), QStringList{"Export process has been completed."});
        QVERIFY(contents(locked).contains("Subject:"));
        QVERIFY(!contents(locked).contains("X-Sender:"));
    }

    void failuresKeepTheOldFile()
    {
        const QString path = m_dir.filePath("old.eml");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the earlier export");
        old.close();

        // A body that cannot be read: the message is not built, the old file stays.
        m_composer.document.path = m_dir.filePath("gone/offer.htm");
        QVERIFY(!MessageExport::run(m_composer, path, false));
        QCOMPARE(m_prompts.messages().size(), 1);
        QVERIFY(m_prompts.messages().first().startsWith("The message could not be built."));
        QCOMPARE(contents(path), QByteArray("the earlier export"));

        // A target that cannot be written is said so, never "completed".
        m_prompts.clear();
        m_composer.document.path.clear();
        QVERIFY(!MessageExport::run(m_composer, m_dir.filePath("no/such/folder/x.eml"), false));
        QVERIFY(m_prompts.messages().value(0).startsWith("The message could not be written"));
    }
};

QTEST_MAIN(ExportTest)
#include "tst_export.moc"
