/*
 * Exports a composer's message to a mail file and checks the result with an independent parser.
 * Before each test and data row, init builds a new fixture and composer and stores the account's
 * name and address. A test then adjusts settings or composer fields, runs the export, and compares
 * the outcome, the recorded prompts and the parsed file. The last test goes through the export
 * window instead, with its dialog answers queued before each click.
 */
#include "messages/ExtraForm3.h"
#include "messages/MessageExport.h"
#include "MessageToolsFixture.h"
#include "sending/FixtureComposer.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace MessageFixtures;

class MessageExportTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MessageToolsFixture> m_f;
    std::unique_ptr<FixtureComposer> m_composer;

    // The saved message as Python's email package reads it.
    QJsonObject parsed(const QString &path)
    {
        // The default policy decodes headers, so the subject compares as plain text whatever its
        // transfer form. Absent headers and bodies become empty strings. "text" prefers the plain
        // part and falls back to HTML, while "html" stays empty for a message without an HTML
        // part. json.dumps escapes non-ASCII characters, so the console encoding cannot damage the
        // output.
        const char *script =
            "import sys, json, email, email.policy\n"
            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
            "body = m.get_body(preferencelist=('plain', 'html'))\n"
            "html = m.get_body(preferencelist=('html',))\n"
            "out = {k: str(m.get(k, '')) for k in ('Subject', 'To', 'From', 'X-Mailer', 'X-Priority',\n"
            "       'Disposition-Notification-To', 'X-Sender', 'X-Receiver')}\n"
            "out['text'] = body.get_content() if body is not None else ''\n"
            "out['html'] = html.get_content() if html is not None else ''\n"
            "out['files'] = [p.get_filename() for p in m.iter_attachments()]\n"
            "out['defects'] = len(m.defects)\n"
            "print(json.dumps(out))\n";
        QProcess python;
        python.start(QStringLiteral(POSTRIDER_PYTHON), {QStringLiteral("-c"), QString::fromLatin1(script), path});
        // Also false if Python could not be started. qFatal ends the whole test program, since no
        // later check could work without the parser.
        if (!python.waitForFinished(60000))
            qFatal("python did not finish");
        // If the script fails, standard output is empty and so is the object. A missing "defects"
        // would then read as 0, so the comparisons with definite text are what notice it.
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }

    // Has to be called after init has created the fixture and before the export that should see
    // the value.
    void setAccount(const QString &key, const QString &value)
    {
        m_f->settings.SaveSetting(QStringLiteral("Account"), key, value);
    }

private slots:
    void init()
    {
        // The new fixture registers itself before the assignment destroys the old one. A
        // destructor that reset the Platform pointers would therefore clear the new registration.
        m_f = std::make_unique<MessageToolsFixture>();
        m_composer = std::make_unique<FixtureComposer>();
        setAccount(QStringLiteral("Name"), QStringLiteral("Ann Archer"));
        setAccount(QStringLiteral("Email"), QStringLiteral("ann@example.org"));
        // The umlaut and the sharp s are outside ASCII, so the subject also tests how headers are
        // encoded.
        m_composer->subjectText = QStringLiteral("Grüße $*MergeFirstName*$");
        m_composer->document.html =
            QStringLiteral("<html><body><p>Hello $*MergeFirstName*$ and all</p></body></html>");
    }

    void noFile()
    {
        MessageExport exporter(*m_composer);
        QCOMPARE(exporter.run(QString(), false), MessageExport::Outcome::NoFile);
        QCOMPARE(m_f->prompts.messages(), QStringList{QStringLiteral("Please specify a file.")});
    }

    // The rows cover both formats, each encoding choice, and the three named priorities plus an
    // empty one. Receipt and sender headers vary along with them rather than in every combination.
    void settingsGoIntoTheFile_data()
    {
        QTest::addColumn<QString>("headerEncoding");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<bool>("noSenderHeaders");
        QTest::newRow("html, quoted-printable") << "Quoted Printable" << "Quoted Printable" << "HTML"
                                               << "High" << true << false;
        QTest::newRow("html, base 64") << "Base 64" << "Base 64" << "HTML" << "Low" << false << true;
        QTest::newRow("text, unencoded subject") << "None" << "None" << "Text" << "Normal" << false
                                                 << true;
        QTest::newRow("text, no priority") << "Quoted Printable" << "Quoted Printable" << "Text" << ""
                                           << true << false;
    }

    void settingsGoIntoTheFile()
    {
        QFETCH(QString, headerEncoding);
        QFETCH(QString, encoding);
        QFETCH(QString, format);
        QFETCH(QString, priority);
        QFETCH(bool, receipt);
        QFETCH(bool, noSenderHeaders);
        setAccount(QStringLiteral("HeaderEncoding"), headerEncoding);
        setAccount(QStringLiteral("Encoding"), encoding);
        setAccount(QStringLiteral("CharSet"), QStringLiteral("Unicode (UTF-8)"));
        m_composer->formatText = format;
        m_composer->priorityText = priority;
        m_composer->receipt = receipt;
        const QString attachment = m_f->path(QStringLiteral("notes.txt"));
        QVERIFY(save(attachment, "notes"));
        m_composer->files = {attachment};

        const QString path = m_f->path(QStringLiteral("out.eml"));
        // A file already at the path shows that an export replaces it. Old text left in front of
        // the headers would spoil the parsed message.
        QVERIFY(save(path, "an older export"));
        MessageExport exporter(*m_composer);
        QCOMPARE(exporter.run(path, noSenderHeaders), MessageExport::Outcome::Exported);
        // The list is compared as a whole, so overwriting the older file must not have raised a
        // question.
        QCOMPARE(m_f->prompts.messages(), QStringList{QStringLiteral("Export process has been completed.")});

        const QJsonObject m = parsed(path);
        QCOMPARE(m.value("defects").toInt(), 0);
        // Merge tokens stay as written; the group's name is the one recipient.
        QCOMPARE(m.value("Subject").toString(), QStringLiteral("Grüße $*MergeFirstName*$"));
        QCOMPARE(m.value("To").toString(), QStringLiteral("Customers <Customers>"));
        QVERIFY(m.value("From").toString().contains(QLatin1String("ann@example.org")));
        QVERIFY(m.value("X-Mailer").toString().startsWith(QLatin1String("Brisvane Postrider Lindel ")));
        QCOMPARE(m.value("Disposition-Notification-To").toString(),
                 receipt ? QStringLiteral("ann@example.org") : QString());
        // High, Normal and Low map to 1, 3 and 5. An empty priority expects no header, which the
        // parser reports as an empty string.
        const QString expectedPriority = priority == QLatin1String("High") ? QStringLiteral("1")
            : priority == QLatin1String("Low")                           ? QStringLiteral("5")
            : priority == QLatin1String("Normal")                        ? QStringLiteral("3")
                                                                          : QString();
        // Only the first character counts, so descriptive text after the digit is accepted.
        QCOMPARE(m.value("X-Priority").toString().left(1), expectedPriority);
        if (noSenderHeaders)
            QCOMPARE(m.value("X-Sender").toString(), QString());
        QVERIFY(m.value("text").toString().contains(QLatin1String("Hello $*MergeFirstName*$ and all")));
        // For the Text format the parser finds no HTML part, so the left side is false there and
        // must equal the false on the right.
        QCOMPARE(m.value("html").toString().contains(QLatin1String("<p>Hello")), format == QLatin1String("HTML"));
        QCOMPARE(m.value("files").toVariant().toStringList(), QStringList{QStringLiteral("notes.txt")});
    }

    // The export path must not become the document's own file, or later saves of the document
    // would go into the exported message.
    void documentWithoutFileKeepsNone()
    {
        m_composer->formatText = QStringLiteral("HTML");
        MessageExport exporter(*m_composer);
        QCOMPARE(exporter.run(m_f->path(QStringLiteral("a.eml")), false), MessageExport::Outcome::Exported);
        QVERIFY(m_composer->document.path.isEmpty());
    }

    // A picture that cannot go out is left out of the message, and the completion
    // says which and why.
    void aPictureLeftOutIsNamed()
    {
        // The file exists but has zero bytes, so the reason reported is that it is empty, not that
        // it is missing.
        const QString empty = m_f->path(QStringLiteral("empty.png"));
        QVERIFY(save(empty, QByteArray()));
        m_composer->formatText = QStringLiteral("HTML");
        m_composer->document.html =
            QStringLiteral("<html><body><p>Hello</p><img src=\"%1\"></body></html>").arg(empty);
        const QString path = m_f->path(QStringLiteral("left-out.eml"));
        MessageExport exporter(*m_composer);
        QCOMPARE(exporter.run(path, false), MessageExport::Outcome::Exported);
        QCOMPARE(m_f->prompts.messages(),
                 QStringList{QStringLiteral("Export process has been completed.\r\nThe picture "
                                            "\"%1\" was left out of the message: It is empty.")
                                 .arg(empty)});
        const QJsonObject m = parsed(path);
        QVERIFY(m.value("html").toString().contains(QLatin1String("<p>Hello")));
        // The reference goes as well as the picture, so no local path reaches the reader.
        QVERIFY(!m.value("html").toString().contains(empty));
    }

    // One exporter handles both failures in turn, and the prompts accumulate across them. The
    // final search for the completion text therefore covers both runs.
    void failuresAreReported()
    {
        // A write-protected file stays as it was.
        const QString locked = m_f->path(QStringLiteral("locked.eml"));
        QVERIFY(save(locked, "kept"));
        QFile::setPermissions(locked, QFileDevice::ReadOwner);
        MessageExport exporter(*m_composer);
        QCOMPARE(exporter.run(locked, false), MessageExport::Outcome::Failed);
        QCOMPARE(m_f->prompts.messages().last(),
                 QStringLiteral("The message could not be saved to \"%1\".").arg(locked));
        QCOMPARE(m_f->prompts.asked().last().icon, MessageIcon::Exclamation);
        QFile file(locked);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));

        // Neither "missing" nor "folder" exists, so opening the file fails with ENOENT, whose
        // system text is expected on the second line.
        const QString nowhere = m_f->path(QStringLiteral("missing/folder/out.eml"));
        QCOMPARE(exporter.run(nowhere, false), MessageExport::Outcome::Failed);
        QVERIFY(!m_f->prompts.messages().contains(QStringLiteral("Export process has been completed.")));
        // The system's reason follows the path.
        QCOMPARE(m_f->prompts.messages().last(),
                 QStringLiteral("The message could not be saved to \"%1\".\r\n%2")
                     .arg(nowhere, QString::fromLocal8Bit(std::strerror(ENOENT))));
    }

    // Choosing a write-protected file asks a question first. "No" leaves the path box empty. "Yes"
    // fills it in and lifts the protection, which is why the export to the same file then
    // succeeds, whereas failuresAreReported sees a locked file refused.
    void windowChoosesAndExports()
    {
        ExtraForm3 form(*m_composer);
        QCOMPARE(form.windowTitle(), QStringLiteral("Export Mail Message"));
        QVERIFY(!form.FilePathTextBox()->isReadOnly());
        QVERIFY(!form.HeaderCheckBox()->isChecked());

        const QString locked = m_f->path(QStringLiteral("locked.eml"));
        QVERIFY(save(locked, "kept"));
        QFile::setPermissions(locked, QFileDevice::ReadOwner);
        // Each click consumes one file answer and one message answer, so both are queued again
        // before the second click.
        m_f->prompts.answerFile(locked);
        m_f->prompts.answerMessage(MessageAnswer::No);
        form.ChooseExportButton()->click();
        QCOMPARE(m_f->prompts.asked().first().request.title, QStringLiteral("Export Mail Message"));
        QVERIFY(form.FilePathTextBox()->text().isEmpty());

        m_f->prompts.answerFile(locked);
        m_f->prompts.answerMessage(MessageAnswer::Yes);
        form.ChooseExportButton()->click();
        QCOMPARE(form.FilePathTextBox()->text(), locked);
        form.HeaderCheckBox()->setChecked(true);
        form.ExportButton()->click();
        QCOMPARE(m_f->prompts.messages().last(), QStringLiteral("Export process has been completed."));
        // The file held only "kept" before, so a parsed subject proves that the message was really
        // written there.
        const QJsonObject exported = parsed(locked);
        QVERIFY2(exported.value("Subject").toString().startsWith(QStringLiteral("Grüße")),
                 QJsonDocument(exported).toJson().constData());
    }
};

QTEST_MAIN(MessageExportTest)
#include "tst_export.moc"
