/*
 * Imports whole messages into a stand-alone composer and checks what becomes of its subject,
 * format, document and file list. The fixture turns message bytes into a file and records the
 * prompts, MessageImport loads that file and fills the composer, and attachments and pictures land
 * below the import folder. Several tests prepare that folder or the composer first, since the
 * result depends on names already taken and on unsaved changes. Answers to prompts have to be set
 * before run() or the click that asks.
 */
#include "messages/ExtraForm2.h"
#include "messages/MessageImport.h"
#include "MessageToolsFixture.h"
#include "sending/FixtureComposer.h"
#include "shell/DocumentCommands.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

using namespace MessageFixtures;

class MessageImportTest : public QObject
{
    Q_OBJECT

private:
    // Both are rebuilt by init() before each test function and data row. The composer is declared
    // last, so it is destroyed before the fixture.
    std::unique_ptr<MessageToolsFixture> m_f;
    std::unique_ptr<FixtureComposer> m_composer;

    // Gives the path without creating the folder. Tests that want something lying there before the
    // import create it themselves.
    QString importFolder() const { return m_f->path(QStringLiteral("data/ImportBody")); }

    // A file that cannot be opened reads as empty, so a missing file and an empty one look the
    // same here. Where the difference matters, a test has to check for existence as well.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        m_f = std::make_unique<MessageToolsFixture>();
        m_composer = std::make_unique<FixtureComposer>();
        // One file is listed from the start, so a test can tell whether an import adds to the
        // list, replaces it or leaves it alone. "Hello" and "HTML", expected below after failed
        // imports, are the values the composer starts with.
        m_composer->files = {QStringLiteral("/already/listed.pdf")};
    }

    void noFileAsksForOne()
    {
        MessageImport import(*m_composer);
        QCOMPARE(import.run(QString()), MessageImport::Outcome::NoFile);
        QCOMPARE(m_f->prompts.messages(), QStringList{QStringLiteral("Please specify a file.")});
        QCOMPARE(m_composer->subjectText, QStringLiteral("Hello"));
    }

    // The two messages fail for different reasons, one at the boundary between its parts and the
    // other at an encoding, and both must leave the composer alone.
    void failedLoadLeavesTheComposer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("boundary") << missingBoundary() << QStringLiteral("Error 259: Could not find boundry mark.");
        QTest::newRow("encoding") << unknownEncoding() << QStringLiteral("Error 275: Encoding method unknown.");
    }

    void failedLoadLeavesTheComposer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // Taken before the run, because the document has to be compared with its own earlier
        // state. Together with the subject, the format and the file count this shows that nothing
        // is handed to the composer until the message has loaded.
        const QString html = m_composer->document.html;
        MessageImport import(*m_composer);
        QCOMPARE(import.run(m_f->message(bytes)), MessageImport::Outcome::LoadFailed);
        QCOMPARE(m_f->prompts.messages(), QStringList{text});
        QCOMPARE(m_f->prompts.asked().first().icon, MessageIcon::Exclamation);
        QCOMPARE(m_composer->subjectText, QStringLiteral("Hello"));
        QCOMPARE(m_composer->formatText, QStringLiteral("HTML"));
        QCOMPARE(m_composer->document.html, html);
        QCOMPARE(m_composer->files.size(), 1);
    }

    void changedDocumentAsksFirst_data()
    {
        QTest::addColumn<MessageAnswer>("answer");
        QTest::newRow("Cancel") << MessageAnswer::Cancel;
        QTest::newRow("No") << MessageAnswer::No;
        QTest::newRow("Yes") << MessageAnswer::Yes;
    }

    // An import over unsaved work asks the File menu's save question first: Cancel
    // leaves the whole message as it was, No replaces it, Yes saves the work first.
    void changedDocumentAsksFirst()
    {
        QFETCH(MessageAnswer, answer);
        // As the main window sets it up.
        MessageImport::saveChangesFirst() = DocumentCommands::settleChanges;
        const QString letter = m_f->path(QStringLiteral("letter.htm"));
        m_composer->document.path = letter;
        m_composer->document.html = QStringLiteral("<p>The edited newsletter</p>");
        // The dirty mark is what brings up the question. The letter does not exist on disk yet, so
        // whether it was saved can be told from the file alone.
        m_composer->document.dirty = true;
        m_f->prompts.answerMessage(answer);

        MessageImport import(*m_composer);
        const MessageImport::Outcome outcome = import.run(m_f->message(attachments()));
        const QString question = QString::fromLatin1(DocumentCommands::SaveQuestion);
        QCOMPARE(m_f->prompts.messages().first(), question);
        QCOMPARE(m_f->prompts.asked().first().buttons, MessageButtons::YesNoCancel);
        // Cancel ends the import with its own outcome, Kept, and without a completion message. The
        // dirty mark and the path must survive too, or the user could no longer save the work to
        // the right place.
        if (answer == MessageAnswer::Cancel) {
            QCOMPARE(outcome, MessageImport::Outcome::Kept);
            QCOMPARE(m_f->prompts.messages(), QStringList{question});
            QCOMPARE(m_composer->document.html, QStringLiteral("<p>The edited newsletter</p>"));
            QVERIFY(m_composer->document.dirty);
            QCOMPARE(m_composer->document.path, letter);
            QCOMPARE(m_composer->subjectText, QStringLiteral("Hello"));
            QCOMPARE(m_composer->formatText, QStringLiteral("HTML"));
            QCOMPARE(m_composer->files, QStringList{QStringLiteral("/already/listed.pdf")});
            QVERIFY(!QFileInfo::exists(letter));
            return;
        }
        QCOMPARE(outcome, MessageImport::Outcome::Imported);
        QCOMPARE(m_f->prompts.messages().last(), QStringLiteral("Import process has been completed."));
        QVERIFY(m_composer->document.html != QStringLiteral("<p>The edited newsletter</p>"));
        QCOMPARE(m_composer->formatText, QStringLiteral("Text"));
        // One file listed before plus the four attachments of the message. An answer of No or Yes
        // settles the document only, and the list still grows.
        QCOMPARE(m_composer->files.size(), 5);
        // After Yes the letter must hold the old text, which proves that saving happens before the
        // document is replaced. After No it was never written, and read() gives an empty array for
        // it.
        QCOMPARE(read(letter), answer == MessageAnswer::Yes
                                   ? QByteArray("<p>The edited newsletter</p>") : QByteArray());
    }

    // The hook is installed here as well, so the lack of a question comes from the unchanged
    // document and not from a missing hook. The completion message must be the only prompt.
    void unchangedDocumentIsReplacedWithoutAQuestion()
    {
        MessageImport::saveChangesFirst() = DocumentCommands::settleChanges;
        MessageImport import(*m_composer);
        QCOMPARE(import.run(m_f->message(plainText())), MessageImport::Outcome::Imported);
        QCOMPARE(m_f->prompts.messages(), QStringList{QStringLiteral("Import process has been completed.")});
    }

    void plainTextStaysText()
    {
        // The user's own file is open; the imported text must not become its content.
        m_composer->document.path = m_f->path(QStringLiteral("letter.htm"));
        MessageImport import(*m_composer);
        QCOMPARE(import.run(m_f->message(plainText())), MessageImport::Outcome::Imported);
        QCOMPARE(m_composer->subjectText, QStringLiteral("Plain hello"));
        QCOMPARE(m_composer->formatText, QStringLiteral("Text"));
        // CR becomes a break, LF stays; markup of the text is shown, not applied.
        QCOMPARE(m_composer->document.html,
                 QStringLiteral("a<br>\nb &lt;b&gt;bold&lt;/b&gt; &amp; more<br>\n"));
        // The path is cleared because the document still pointed to letter.htm. If it stayed, the
        // next save would write the imported text over the user's file.
        QCOMPARE(m_composer->document.path, QString());
        QCOMPARE(m_composer->files, QStringList{QStringLiteral("/already/listed.pdf")});
        QCOMPARE(m_f->prompts.messages(), QStringList{QStringLiteral("Import process has been completed.")});
        QCOMPARE(m_f->prompts.asked().last().icon, MessageIcon::Information);
        // The work folder is named by the moment, in the private temporary folder.
        QCOMPARE(m_f->workFolders().size(), 1);
        // The pattern fixes the shape of the name: two, two and four digits, an underscore, then
        // three pairs of digits.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}_\\d\\d-\\d\\d-\\d\\d$"))
                    .match(m_f->workFolders().first()).hasMatch());
    }

    void htmlBodyWithItsPicture()
    {
        MessageImport import(*m_composer);
        QCOMPARE(import.run(m_f->message(related())), MessageImport::Outcome::Imported);
        QCOMPARE(m_composer->formatText, QStringLiteral("HTML"));
        QCOMPARE(m_composer->subjectText, QStringLiteral("With a picture"));
        const QString document = m_composer->document.path;
        // The exact folder is left open because a later import may need another one. What counts
        // is that the document lies below the import folder and is called index.htm, with the
        // picture beside it so that the plain "dot.gif" in the page resolves.
        QVERIFY2(document.startsWith(importFolder() + QLatin1Char('/')), qPrintable(document));
        QCOMPARE(QFileInfo(document).fileName(), QStringLiteral("index.htm"));
        QVERIFY(m_composer->document.html.contains(QLatin1String("<img src=\"dot.gif\">")));
        // The picture resolves from the document's folder.
        QCOMPARE(read(QFileInfo(document).dir().filePath(QStringLiteral("dot.gif"))),
                 QByteArray::fromBase64(gifBase64()));
        // Body parts are not listed as attachments.
        QCOMPARE(m_composer->files, QStringList{QStringLiteral("/already/listed.pdf")});

        // A second import of the same message keeps the first document whole.
        QFile::remove(document);
        MessageImport again(*m_composer);
        QCOMPARE(again.run(m_f->message(related())), MessageImport::Outcome::Imported);
        QVERIFY(m_composer->document.path != document);
        QVERIFY(QFileInfo::exists(m_composer->document.path));
    }

    // same.txt is already taken on disk, and the message brings two more files of that name. The
    // first becomes "same (2).txt" and the second "same (3).txt", so both the files on disk and
    // those saved a moment ago count. The composer's list is compared in order and has to show the
    // final names.
    void attachmentsAreSavedAndListed()
    {
        QVERIFY(QDir().mkpath(importFolder()));
        QVERIFY(save(importFolder() + QStringLiteral("/same.txt"), "left by an earlier import"));
        MessageImport import(*m_composer);
        QCOMPARE(import.run(m_f->message(attachments())), MessageImport::Outcome::Imported);
        QCOMPARE(m_composer->formatText, QStringLiteral("Text"));
        const QString folder = importFolder() + QLatin1Char('/');
        QCOMPARE(m_composer->files,
                 QStringList({QStringLiteral("/already/listed.pdf"), folder + QStringLiteral("same (2).txt"),
                              folder + QStringLiteral("same (3).txt"), folder + QStringLiteral("evil"),
                              folder + QStringLiteral("€ rates.txt")}));
        QCOMPARE(read(folder + QStringLiteral("same.txt")), QByteArray("left by an earlier import"));
        QCOMPARE(read(folder + QStringLiteral("same (2).txt")), QByteArray("first"));
        QCOMPARE(read(folder + QStringLiteral("same (3).txt")), QByteArray("second"));
        QCOMPARE(read(folder + QStringLiteral("evil")), QByteArray("evil"));
        QVERIFY(!QFileInfo::exists(m_f->path(QStringLiteral("evil"))));
    }

    // A link in the import folder under an attachment's name counts as taken: the
    // attachment gets the next number and the link's target stays as it was.
    void linkInTheFolderIsATakenName()
    {
        QVERIFY(QDir().mkpath(importFolder()));
        const QString target = m_f->path(QStringLiteral("notes.txt"));
        QVERIFY(save(target, "the user's own notes"));
        const QString folder = importFolder() + QLatin1Char('/');
        QVERIFY(QFile::link(target, folder + QStringLiteral("same.txt")));
        // This link leads to a file that does not exist. QFileInfo::exists() follows links and
        // would call the name free, and writing to it would then create "gone" outside the import
        // folder. The link itself has to be looked for. As "evil" has no extension, the number
        // goes at its end: "evil (2)".
        QVERIFY(QFile::link(m_f->path(QStringLiteral("gone")), folder + QStringLiteral("evil")));
        MessageImport import(*m_composer);
        QCOMPARE(import.run(m_f->message(attachments())), MessageImport::Outcome::Imported);
        QCOMPARE(read(target), QByteArray("the user's own notes"));
        QVERIFY(!QFileInfo::exists(m_f->path(QStringLiteral("gone"))));
        QCOMPARE(m_composer->files,
                 QStringList({QStringLiteral("/already/listed.pdf"), folder + QStringLiteral("same (2).txt"),
                              folder + QStringLiteral("same (3).txt"), folder + QStringLiteral("evil (2)"),
                              folder + QStringLiteral("€ rates.txt")}));
        QCOMPARE(read(folder + QStringLiteral("same (2).txt")), QByteArray("first"));
    }

    // A pipe or a device as the message file is refused at once, with the reason;
    // the composer stays as it was.
    void pipesAndDevicesAreRefused()
    {
        const QString pipe = m_f->path(QStringLiteral("pipe.eml"));
        // No writer ever opens this pipe, so a loader that began to read it would wait without
        // end. The test would then hang instead of reporting an error.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        for (const QString &path : {pipe, QStringLiteral("/dev/zero")}) {
            MessageImport import(*m_composer);
            QCOMPARE(import.run(path), MessageImport::Outcome::LoadFailed);
            QCOMPARE(m_f->prompts.messages().last(),
                     QStringLiteral("Error 258: File IO error.\r\n\r\n") + path
                         + QStringLiteral("\r\nIt is a pipe or a device, not a file."));
            QCOMPARE(m_composer->subjectText, QStringLiteral("Hello"));
        }
    }

    void unsavedAttachmentIsNotListed()
    {
        // "ImportBody" is taken by a file: nothing can be saved into it.
        QVERIFY(save(importFolder(), "not a folder"));
        // With an empty list to begin with, isEmpty() afterwards proves that no unsaved file was
        // added.
        m_composer->files.clear();
        MessageImport import(*m_composer);
        QCOMPARE(import.run(m_f->message(attachments())), MessageImport::Outcome::PartlyImported);
        QVERIFY(m_composer->files.isEmpty());
        // The completion message names every file that is missing.
        const QString folder = importFolder() + QLatin1Char('/');
        // The failed files keep the names they would have had, so the second same.txt is reported
        // as "same (2).txt" although the first was never written. Everything is said in one
        // prompt, whose icon changes from Information to Exclamation.
        QCOMPARE(m_f->prompts.messages().last(),
                 QStringLiteral("Import process has been completed.\r\n\r\nThese could not be written:\r\n")
                     + QStringList({folder + QStringLiteral("same.txt"), folder + QStringLiteral("same (2).txt"),
                                    folder + QStringLiteral("evil"), folder + QStringLiteral("€ rates.txt")})
                           .join(QStringLiteral("\r\n")));
        QCOMPARE(m_f->prompts.asked().last().icon, MessageIcon::Exclamation);
    }

    void longNamesAreImported()
    {
        MessageImport import(*m_composer);
        QCOMPARE(import.run(m_f->message(longNames())), MessageImport::Outcome::Imported);
        QCOMPARE(m_f->prompts.messages(), QStringList{QStringLiteral("Import process has been completed.")});
        QCOMPARE(m_composer->formatText, QStringLiteral("HTML"));

        // The picture shows from the imported document's folder under its shortened name.
        const QString picture = japaneseName().left(78) + QStringLiteral(".gif");
        const QFileInfo document(m_composer->document.path);
        QCOMPARE(read(document.dir().filePath(picture)), QByteArray::fromBase64(gifBase64()));
        // The page has to refer to the shortened name, in percent-encoded UTF-8. With the original
        // name in the link the picture would be on disk but would not show.
        QVERIFY(read(document.filePath()).contains(QUrl::toPercentEncoding(picture)));

        const QString attached = importFolder() + QLatin1Char('/') + cjkName().left(78) + QStringLiteral(".txt");
        QCOMPARE(m_composer->files, QStringList({QStringLiteral("/already/listed.pdf"), attached}));
        QCOMPARE(read(attached), QByteArray("attached"));
    }

    // The path box is read-only, so a path reaches it through the file dialog. Choosing a file
    // does not import it yet: the composer changes on the Import button, which is the default one
    // and so answers the Enter key.
    void windowImportsTheChosenFile()
    {
        ExtraForm2 form(*m_composer);
        QCOMPARE(form.windowTitle(), QStringLiteral("Import Mail Message"));
        QVERIFY(form.FilePathTextBox()->isReadOnly());
        QVERIFY(form.ImportButton()->isDefault());

        form.ChooseImportButton()->click();   // cancelled: nothing changes
        QVERIFY(form.FilePathTextBox()->text().isEmpty());
        QCOMPARE(m_f->prompts.asked().last().request.title, QStringLiteral("Import Mail Message"));
        QCOMPARE(m_f->prompts.asked().last().request.filter,
                 QStringLiteral("Email Files (*.eml);;All Files (*)"));

        m_f->prompts.answerFile(m_f->message(plainText()));
        form.ChooseImportButton()->click();
        form.ImportButton()->click();
        QCOMPARE(m_composer->subjectText, QStringLiteral("Plain hello"));
        // The import object belongs to the form and still holds the loaded message after the
        // import has finished.
        QVERIFY(form.import().message());
    }
};

// The window test needs the QApplication that this macro creates in a build with the widgets
// module.
QTEST_MAIN(MessageImportTest)
#include "tst_import.moc"
