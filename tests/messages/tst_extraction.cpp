/*
 * Runs whole messages through MessageExtraction and compares the outcome, the prompts shown and
 * the bytes left on disk. Test data goes from a message builder through the fixture, which turns
 * it into a file, into a Choices record that names the wanted outputs, and then into run(). The
 * fixture also records the prompts and holds the answers given in advance, so an answer has to be
 * set before the call or click that asks for it. The last test goes through the window instead,
 * with the same path from chosen files to written ones.
 */
#include "messages/ExtraForm4.h"
#include "messages/MessageExtraction.h"
#include "MessageToolsFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <sys/stat.h>

using namespace MessageFixtures;

class MessageExtractionTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by init(), so prompts, paths and work folders are not carried from one test to the
    // next. The assignment builds the new fixture before it destroys the old one, so for a moment
    // two of them exist.
    std::unique_ptr<MessageToolsFixture> m_f;

    // An unopenable file reads as "<missing>", so it cannot be taken for an empty one. Comparing
    // with an empty QByteArray therefore proves two things: the file is there and it has no
    // content.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Sets the message path alone and leaves the other fields at their defaults, so a test names
    // just the outputs it wants to see.
    MessageExtraction::Choices choices(const QByteArray &message)
    {
        MessageExtraction::Choices c;
        c.messagePath = m_f->message(message);
        return c;
    }

    // Creates the folder along with missing parents. A folder that already exists is no error, so
    // a name may be asked for twice within a test.
    QString folder(const QString &name)
    {
        const QString path = m_f->path(name);
        QDir().mkpath(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        // The dates of the trace list follow the system's forms: pinned here.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Qt Test calls this before each test function and also before each data row, so a row starts
    // with an empty list of prompts.
    void init() { m_f = std::make_unique<MessageToolsFixture>(); }

    // The paths under /x need not exist, because the run is refused before anything is opened. The
    // last row gives one path to all three outputs, which makes three conflicting pairs, and
    // expects a single message about the first pair.
    void checksBeforeAnythingIsRead_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("timestamps");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << QString() << QString() << QString()
                                 << QStringLiteral("There is nothing to export.");
        QTest::newRow("body and recipients") << QStringLiteral("/x/a.txt") << QStringLiteral("/x/a.txt") << QString()
            << QStringLiteral("You cannot assign a single file for both Message Body and Recipients.");
        QTest::newRow("body and timestamps") << QStringLiteral("/x/a.txt") << QString() << QStringLiteral("/x/a.txt")
            << QStringLiteral("You cannot assign a single file for both Message Body and Timestamps.");
        QTest::newRow("recipients and timestamps") << QString() << QStringLiteral("/x/b.txt")
            << QStringLiteral("/x/b.txt")
            << QStringLiteral("You cannot assign a single file for both Recipients and Timestamps.");
        QTest::newRow("first conflict wins") << QStringLiteral("/x/a.txt") << QStringLiteral("/x/a.txt")
            << QStringLiteral("/x/a.txt")
            << QStringLiteral("You cannot assign a single file for both Message Body and Recipients.");
    }

    // The message itself is a loadable one, so the refusal can come only from the outputs. A null
    // message() and an empty list of work folders show that the checks run before loading starts.
    void checksBeforeAnythingIsRead()
    {
        QFETCH(QString, body);
        QFETCH(QString, recipients);
        QFETCH(QString, timestamps);
        QFETCH(QString, text);
        MessageExtraction::Choices c = choices(plainText());
        c.bodyFile = body;
        c.recipientsFile = recipients;
        c.timestampsFile = timestamps;
        MessageExtraction extraction;
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::Refused);
        QCOMPARE(m_f->prompts.messages(), QStringList{text});
        QVERIFY(!extraction.message());
        QVERIFY(m_f->workFolders().isEmpty());
    }

    void noMessageFile()
    {
        // Empty Choices lack a message as well as outputs. The prompt asks for the file and does
        // not say that there is nothing to export, which fixes the order of those two checks.
        MessageExtraction extraction;
        QCOMPARE(extraction.run({}), MessageExtraction::Outcome::NoFile);
        QCOMPARE(m_f->prompts.messages(), QStringList{QStringLiteral("Please specify a file.")});
    }

    // The conflict check compares paths with their case, so Out.txt and out.txt pass where two
    // equal paths would be refused. Reading the body back needs a file system that keeps the two
    // names apart, as otherwise one output could replace the other.
    void pathsDifferingInCaseAreTwoFiles()
    {
        MessageExtraction::Choices c = choices(recipients());
        c.bodyFile = m_f->path(QStringLiteral("Out.txt"));
        c.recipientsFile = m_f->path(QStringLiteral("out.txt"));
        MessageExtraction extraction;
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::Extracted);
        QCOMPARE(read(c.bodyFile), QByteArray("x\r\n\r\n"));
    }

    // Loading comes before writing: when it fails, the loader's error is the only prompt and the
    // body file is not even created empty.
    void failedLoadWritesNothing()
    {
        MessageExtraction::Choices c = choices(missingBoundary());
        c.bodyFile = m_f->path(QStringLiteral("body.txt"));
        MessageExtraction extraction;
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::LoadFailed);
        QCOMPARE(m_f->prompts.messages(), QStringList{QStringLiteral("Error 259: Could not find boundry mark.")});
        QVERIFY(!QFileInfo::exists(c.bodyFile));
    }

    // A pipe or a device as the message file is refused at once, with the reason,
    // and nothing is written.
    void pipesAndDevicesAreRefused()
    {
        const QString pipe = m_f->path(QStringLiteral("pipe.eml"));
        // Opening a pipe for reading normally waits for a writer, and none ever comes here.
        // /dev/zero has no end. A loader that tried to read either one would hang this test
        // instead of failing it, so the kind of file has to be checked first.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        for (const QString &path : {pipe, QStringLiteral("/dev/zero")}) {
            MessageExtraction::Choices c;
            c.messagePath = path;
            c.bodyFile = m_f->path(QStringLiteral("body.txt"));
            MessageExtraction extraction;
            QCOMPARE(extraction.run(c), MessageExtraction::Outcome::LoadFailed);
            // Both passes of the loop share one fixture and its prompts pile up, so the newest one
            // is compared and not the whole list.
            QCOMPARE(m_f->prompts.messages().last(),
                     QStringLiteral("Error 258: File IO error.\r\n\r\n") + path
                         + QStringLiteral("\r\nIt is a pipe or a device, not a file."));
            QVERIFY(!QFileInfo::exists(c.bodyFile));
        }
    }

    // An attachment's name that is a link in the chosen folder: the file it leads
    // to stays as it was, and the attachment is listed as not written.
    void linkInTheFolderIsNotWrittenThrough()
    {
        const QString outside = folder(QStringLiteral("outside"));
        const QString target = outside + QStringLiteral("/notes.txt");
        QVERIFY(save(target, "the user's own notes"));
        MessageExtraction::Choices c = choices(attachments());
        c.attachmentsFolder = folder(QStringLiteral("files"));
        // The message has two attachments called same.txt, and the link takes the name of the
        // first. That one fails, yet the second still becomes "same (2).txt": a name is used up
        // even when its file could not be written.
        const QString link = c.attachmentsFolder + QStringLiteral("/same.txt");
        QVERIFY(QFile::link(target, link));
        MessageExtraction extraction;
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::PartlyWritten);
        QCOMPARE(read(target), QByteArray("the user's own notes"));
        // The link must also still be a link. Removing it and putting an ordinary file in its
        // place would leave the target untouched too, but would count as a change to the user's
        // folder.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(m_f->prompts.messages(),
                 QStringList{QStringLiteral("These could not be written:\r\n") + link});
        // The others are written.
        QCOMPARE(read(c.attachmentsFolder + QStringLiteral("/same (2).txt")), QByteArray("second"));
    }

    // A line with "-" closes each entry, the last one included. The comma inside the quoted name
    // does not split the recipient in two, the umlaut is written as UTF-8, and a recipient without
    // a name keeps the label "Name: " with its trailing space.
    void recipientsList()
    {
        MessageExtraction::Choices c = choices(recipients());
        c.recipientsFile = m_f->path(QStringLiteral("recipients.txt"));
        MessageExtraction extraction;
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::Extracted);
        QCOMPARE(read(c.recipientsFile),
                 QByteArray("Name: Bob Baker\r\nAddress: bob@example.org\r\nType: Normal recipient\r\n-\r\n"
                            "Name: Quoted, Name\r\nAddress: q@example.org\r\nType: Normal recipient\r\n-\r\n"
                            "Name: Carl M\xc3\xbcller\r\nAddress: carl@example.org\r\n"
                            "Type: Carbon copy recipient\r\n-\r\n"
                            "Name: \r\nAddress: dora@example.org\r\nType: Blind carbon copy recipient\r\n-\r\n"));
        QCOMPARE(m_f->prompts.messages(), QStringList{QStringLiteral("Extract process has been completed.")});
    }

    // An entry has eight labelled lines and the closing "-", and a missing value leaves its label
    // in place. The bias keeps a column for its sign and ends in a space: "-60 ", " 300 " and " 0
    // ". The doubled space after the label in the second and third entries is therefore intended,
    // and trimming it breaks the comparison.
    void timestampsList()
    {
        MessageExtraction::Choices c = choices(received());
        c.timestampsFile = m_f->path(QStringLiteral("stamps.txt"));
        MessageExtraction extraction;
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::Extracted);
        QCOMPARE(read(c.timestampsFile),
                 QByteArray("By: mx.example.org (Postfix)\r\n"
                            "DateTime: 12/15/26 10:11:12 AM\r\n"
                            "For: <bob@example.org>\r\n"
                            "From: mail.example.com (mail.example.com [192.0.2.1])\r\n"
                            "ID: ABC123\r\n"
                            "Protocol: ESMTPS\r\n"
                            "TimeZoneBias: -60 \r\n"
                            "Via: \r\n"
                            "-\r\n"
                            "By: mail.example.com\r\n"
                            "DateTime: 12/15/26 9:00:00 AM\r\n"
                            "For: \r\n"
                            "From: [10.0.0.2]\r\n"
                            "ID: 42\r\n"
                            "Protocol: HTTP\r\n"
                            "TimeZoneBias:  300 \r\n"
                            "Via: HTTP\r\n"
                            "-\r\n"
                            "By: local.example\r\n"
                            "DateTime: 12/14/26\r\n"
                            "For: \r\n"
                            "From: \r\n"
                            "ID: \r\n"
                            "Protocol: local\r\n"
                            "TimeZoneBias:  0 \r\n"
                            "Via: \r\n"
                            "-\r\n"));
    }

    void everyOutputOfOneMessage()
    {
        MessageExtraction::Choices c = choices(attachments());
        c.attachmentsFolder = folder(QStringLiteral("files"));
        c.bodyFile = m_f->path(QStringLiteral("body.txt"));
        c.recipientsFile = m_f->path(QStringLiteral("recipients.txt"));
        c.timestampsFile = m_f->path(QStringLiteral("stamps.txt"));
        // An earlier message's entries must not survive a message without any.
        QVERIFY(save(c.timestampsFile, "By: old\r\n"));
        QVERIFY(save(c.recipientsFile, "Name: old\r\n"));
        MessageExtraction extraction;
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::Extracted);

        // The list is sorted by name: "same (2).txt" precedes "same.txt" because a space sorts
        // before a dot, and the euro sign comes after the Latin letters.
        QCOMPARE(QDir(c.attachmentsFolder).entryList(QDir::Files, QDir::Name),
                 QStringList({QStringLiteral("evil"), QStringLiteral("same (2).txt"),
                              QStringLiteral("same.txt"), QStringLiteral("€ rates.txt")}));
        QCOMPARE(read(c.attachmentsFolder + QStringLiteral("/same.txt")), QByteArray("first"));
        QCOMPARE(read(c.attachmentsFolder + QStringLiteral("/same (2).txt")), QByteArray("second"));
        QCOMPARE(read(c.bodyFile), QByteArray("See the files.\r\n"));
        QCOMPARE(read(c.recipientsFile), QByteArray());
        QCOMPARE(read(c.timestampsFile), QByteArray());
        // The attachment listed as "evil" above must lie inside the chosen folder and not beside
        // it.
        QVERIFY(!QFileInfo::exists(m_f->path(QStringLiteral("evil"))));

        // Body parts too, when asked.
        c.includeBodyParts = true;
        // A fresh folder keeps the count simple: the four attachments from before and the body
        // part Part1.txt make 5. The same extraction object runs again, so a second run must not
        // depend on a new object.
        c.attachmentsFolder = folder(QStringLiteral("all"));
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::Extracted);
        QVERIFY(QDir(c.attachmentsFolder).entryList(QDir::Files).contains(QStringLiteral("Part1.txt")));
        QCOMPARE(QDir(c.attachmentsFolder).entryList(QDir::Files).size(), 5);
    }

    // An output that cannot be written is named, never reported as done; the
    // others are still written.
    void unwritableOutputIsReported()
    {
        MessageExtraction::Choices c = choices(attachments());
        // The parent folders do not exist, and the extraction is expected to report that rather
        // than create them. The single prompt also shows that the failure notice takes the place
        // of the completion message.
        c.bodyFile = m_f->path(QStringLiteral("missing/folder/body.txt"));
        c.recipientsFile = m_f->path(QStringLiteral("recipients.txt"));
        MessageExtraction extraction;
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::PartlyWritten);
        const QStringList messages = m_f->prompts.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().startsWith(QStringLiteral("These could not be written:")));
        QVERIFY(messages.first().contains(QStringLiteral("body.txt")));
        QVERIFY(QFileInfo::exists(c.recipientsFile));
    }

    // The numbers are the values of Choices::format and match the indexes of the window's
    // FormatButton. The literals are cut before the "e" because that letter is a hex digit and
    // would otherwise be read as part of the \x9f escape.
    void bodyFollowsTheFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("text") << 0 << QByteArray("Gr\xc3\xbc\xc3\x9f" "e\r\nline two\r\n");
        QTest::newRow("html") << 1 << QByteArray("<html><body><p>Gr\xc3\xbc\xc3\x9f" "e <b>HTML</b>");
        QTest::newRow("rtf") << 2 << QByteArray("{\\rtf1");
        QTest::newRow("xml") << 3 << QByteArray("<?xml version=\"1.0\"");
    }

    // One message serves all four formats. Just the start and the closing line break are compared,
    // so the markup in between may change without touching this test. On failure QVERIFY2 prints
    // the whole body.
    void bodyFollowsTheFormat()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, start);
        MessageExtraction::Choices c = choices(alternative());
        c.format = format;
        c.bodyFile = m_f->path(QStringLiteral("body"));
        MessageExtraction extraction;
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::Extracted);
        const QByteArray body = read(c.bodyFile);
        QVERIFY2(body.startsWith(start), body.constData());
        QVERIFY(body.endsWith("\r\n"));
    }

    void bodyWithEmbeddedFiles()
    {
        MessageExtraction::Choices c = choices(related());
        c.format = 1;
        // One folder for both the attachments and the body with its files.
        c.attachmentsFolder = folder(QStringLiteral("out"));
        c.includeBodyParts = true;
        // With both outputs in one folder the picture is written twice: as a body part directly in
        // it, and under Body next to index.htm. The page names the picture without a folder, so
        // the two must stay side by side.
        c.embeddedFolder = c.attachmentsFolder;
        MessageExtraction extraction;
        QCOMPARE(extraction.run(c), MessageExtraction::Outcome::Extracted);
        const QDir out(c.embeddedFolder);
        QVERIFY(out.exists(QStringLiteral("dot.gif")));
        QCOMPARE(read(out.filePath(QStringLiteral("Body/dot.gif"))), QByteArray::fromBase64(gifBase64()));
        QVERIFY(read(out.filePath(QStringLiteral("Body/index.htm"))).contains("<img src=\"dot.gif\">"));
    }

    // The steps build on each other: the files chosen early are the ones Extract uses at the end.
    // CommandButton and ExtractPath share their index, so button 2 fills box 2.
    void windowChoosesAndExtracts()
    {
        ExtraForm4 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Extract Mail Message"));
        QVERIFY(form.FormatButton(0)->isChecked());
        QVERIFY(!form.BodyPartCheckBox()->isChecked());

        m_f->prompts.answerFile(m_f->message(alternative()));
        form.ChooseFolderButton()->click();

        // The body's filter follows the format selected when "..." is pressed.
        form.FormatButton(2)->setChecked(true);
        const QString body = m_f->path(QStringLiteral("body.rtf"));
        m_f->prompts.answerFile(body);
        form.CommandButton(2)->click();
        QCOMPARE(m_f->prompts.asked().last().request.filter, QStringLiteral("RTF Files (*.rtf);;All Files (*)"));
        QCOMPARE(form.ExtractPath(2)->text(), body);

        // A locked file: declining the unlock leaves the box as it was.
        const QString locked = m_f->path(QStringLiteral("locked.txt"));
        QVERIFY(save(locked, "x"));
        QFile::setPermissions(locked, QFileDevice::ReadOwner);
        m_f->prompts.answerFile(locked);
        m_f->prompts.answerMessage(MessageAnswer::No);
        form.CommandButton(4)->click();
        // This click asked twice, first for the file and then about the lock, so the file request
        // is the second entry from the end.
        QCOMPARE(m_f->prompts.asked().at(m_f->prompts.asked().size() - 2).request.filter,
                 QStringLiteral("Text Files (*.txt);;All Files (*)"));
        QCOMPARE(m_f->prompts.messages().last(),
                 QStringLiteral("The output file is locked.\r\nWould you like to unlock it now?"));
        QVERIFY(form.ExtractPath(4)->text().isEmpty());

        const QString files = folder(QStringLiteral("files"));
        m_f->prompts.answerFile(files);
        form.CommandButton(1)->click();
        QCOMPARE(m_f->prompts.asked().last().text, QStringLiteral("Please select the destination folder."));
        QCOMPARE(form.ExtractPath(1)->text(), files);

        // The format at the time of Extract counts.
        form.FormatButton(0)->setChecked(true);
        form.ExtractButton()->click();
        QCOMPARE(m_f->prompts.messages().last(), QStringLiteral("Extract process has been completed."));
        // body.rtf was picked while format 2 was selected, but format 0 is set when Extract is
        // pressed. The file therefore holds plain text: its name does not decide its content.
        QVERIFY(read(body).startsWith("Gr\xc3\xbc\xc3\x9f" "e\r\n"));
    }
};

// In a build with the widgets module this macro creates a QApplication, which the window test
// needs. The moc file is included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(MessageExtractionTest)
#include "tst_extraction.moc"
