/*
 * Builds message previews from a FixtureComposer and reads back the file that
 * MessagePreview::run() leaves in the temporary folder. The settings supply the sender, and the
 * scripted prompts record what was opened and what the user was told. Store and prompts start
 * afresh for each test, but the temporary folder is shared, so a test that checks for a missing
 * Preview.htm removes it beforehand.
 */
#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "shell/MessagePreview.h"

#include "../components/smtp/MessageReader.h"
#include "../sending/FixtureComposer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestMessagePreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    // Qt Test runs these in the order they are declared here, so a file left by one test is there
    // for the next.
    void documentWithoutFile();
    void documentWithOwnFile();
    void textFormatAndNoGroup();
    void desktopThatCannotOpenItIsSaid();
    void aPictureLeftOutIsSaid();

private:
    // The name is appended as it is, so tempFolder() has to end with a separator.
    QString tempFile(const QString &name) const { return Folders::tempFolder() + name; }

    // Platform is given the addresses of the store and the prompts, so both are members that last
    // as long as the test object.
    MemorySettingsStore m_store;
    ScriptedPrompts m_prompts;
    QTemporaryDir m_dir;
};

void TestMessagePreview::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Folders::setTempFolder(m_dir.filePath(QStringLiteral("temp")));
    Platform::setPrompts(&m_prompts);
}

// Assigning a new store empties it but keeps its address. A setting from an earlier test, such as
// the HeaderEncoding of textFormatAndNoGroup(), does not carry over.
void TestMessagePreview::init()
{
    m_store = MemorySettingsStore();
    m_store.SaveSetting(QStringLiteral("Account"), QStringLiteral("Name"), QStringLiteral("Ann Sender"));
    m_store.SaveSetting(QStringLiteral("Account"), QStringLiteral("Email"), QStringLiteral("ann@example.org"));
    Platform::setSettings(&m_store);
    m_prompts.clear();
}

// Takes the pointers back before the members they point to are destroyed.
void TestMessagePreview::cleanupTestCase()
{
    Platform::setSettings(nullptr);
    Platform::setPrompts(nullptr);
}

void TestMessagePreview::documentWithoutFile()
{
    // An old preview, write-protected, is replaced.
    QVERIFY(Folders::makePrivateFolder(Folders::tempFolder()));
    {
        QFile old(tempFile("Preview.eml"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old preview");
    }
    QFile::setPermissions(tempFile("Preview.eml"), QFileDevice::ReadOwner);

    FixtureComposer composer;
    // The two blanks are deliberate test data: the header check below fails if they are squeezed
    // into one.
    composer.group = QStringLiteral("Spring  Customers");
    // The merge field must come through unfilled, and the dash and accents must survive being
    // encoded in the header and decoded again.
    composer.subjectText = QStringLiteral("Hello $*MergeFirstName*$ – été");
    composer.document.html = QStringLiteral("<html><body><p>Dear $*MergeFirstName*$</p></body></html>");
    composer.document.dirty = true;

    MessagePreview(composer).run();

    QCOMPARE(m_prompts.opened(), QStringList{tempFile("Preview.eml")});
    QVERIFY(m_prompts.messages().isEmpty());
    // The document keeps no path and stays changed; the copy lies in the temporary folder.
    QCOMPARE(composer.document.path, QString());
    QVERIFY(composer.document.dirty);
    QVERIFY(QFile::exists(tempFile("Preview.htm")));

    const QJsonObject m = readMessage(tempFile("Preview.eml"));
    QVERIFY(!m.isEmpty());
    QCOMPARE(m.value("subject").toString(), composer.subjectText);
    // The group's name stands as name and address, blanks and all.
    QFile saved(tempFile("Preview.eml"));
    // Read as raw bytes, because a parsed header could hide a change in the blanks. The line break
    // in front ties the match to the start of a header line.
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("\r\nTo: Spring  Customers <Spring  Customers>\r\n"));
    QVERIFY(headerValues(m, "From").value(0).contains(QStringLiteral("ann@example.org")));
    QCOMPARE(headerValues(m, "X-Priority"), QStringList{"3"});
    QVERIFY(partOfType(m, "text/html").value("text").toString().contains("Dear $*MergeFirstName*$"));
    // An HTML message carries a plain text version of the same words as well.
    QVERIFY(partOfType(m, "text/plain").value("text").toString().contains("Dear $*MergeFirstName*$"));
}

void TestMessagePreview::documentWithOwnFile()
{
    const QString own = m_dir.filePath(QStringLiteral("letter.htm"));
    FixtureComposer composer;
    composer.document.path = own;
    composer.document.html = QStringLiteral("<p>Current text</p>");
    composer.document.dirty = true;
    // documentWithoutFile() leaves this copy behind; it must be gone for the check below to show
    // that none is written when the document has its own file.
    QFile::remove(tempFile("Preview.htm"));

    MessagePreview(composer).run();

    // The document's own file is rewritten with what the editor holds and imported.
    QCOMPARE(composer.document.path, own);
    // Writing to the document's own file counts as saving, so it is no longer changed, unlike a
    // document without a file.
    QVERIFY(!composer.document.dirty);
    QFile file(own);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<p>Current text</p>"));
    QVERIFY(!QFile::exists(tempFile("Preview.htm")));
    const QJsonObject m = readMessage(tempFile("Preview.eml"));
    QVERIFY(partOfType(m, "text/html").value("text").toString().contains("Current text"));
}

// The message is built; when the desktop has no program for it, one message names
// the file so that the user can open it by hand.
void TestMessagePreview::desktopThatCannotOpenItIsSaid()
{
    FixtureComposer composer;
    composer.document.html = QStringLiteral("<p>Hi</p>");
    m_prompts.setOpenResult(false);
    MessagePreview(composer).run();
    // Put back before the checks, since a failing check returns at once and would leave later
    // tests with a desktop that refuses.
    m_prompts.setOpenResult(true);

    QVERIFY(QFile::exists(tempFile("Preview.eml")));
    // On any other count the test ends here, so at(0) below is reached only when there is a
    // message.
    QCOMPARE(m_prompts.messages().size(), 1);
    QVERIFY(m_prompts.messages().at(0).contains(tempFile("Preview.eml")));
    QCOMPARE(m_prompts.asked().last().icon, MessageIcon::Exclamation);
}

// A picture that cannot go out is missing from the preview as from the mails:
// the user is told which, and why, before the preview opens.
void TestMessagePreview::aPictureLeftOutIsSaid()
{
    const QString pipe = m_dir.filePath(QStringLiteral("camera.png"));
    // Opening a pipe with no writer for reading normally blocks, so the preview must see what it
    // is without reading it. The picture ending in its name and the owner's read permission rule
    // out other reasons for leaving it out.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    FixtureComposer composer;
    composer.document.html = QStringLiteral("<p>Hi</p><img src=\"file://%1\">").arg(pipe);
    MessagePreview(composer).run();

    // The whole list is compared, so the picture is reported once and nothing else is said.
    QCOMPARE(m_prompts.messages(),
             QStringList{QStringLiteral("The picture \"%1\" was left out of the message: It is a "
                                        "pipe or a device, not a file.")
                             .arg(pipe)});
    // A missing picture does not stop the preview; it is still built and opened.
    QCOMPARE(m_prompts.opened(), QStringList{tempFile("Preview.eml")});
    const QJsonObject m = readMessage(tempFile("Preview.eml"));
    // The reference is gone from the HTML too, so the message does not show a local path.
    QVERIFY(!partOfType(m, "text/html").value("text").toString().contains(pipe));
}

void TestMessagePreview::textFormatAndNoGroup()
{
    m_store.SaveSetting(QStringLiteral("Account"), QStringLiteral("HeaderEncoding"), QStringLiteral("None"));
    FixtureComposer composer;
    composer.group.clear();
    composer.formatText = QStringLiteral("Text");
    composer.document.html = QStringLiteral("<p>Plain words</p>");
    QFile::remove(tempFile("Preview.htm"));

    MessagePreview(composer).run();

    // In text format no HTML copy is saved, although this document has no file of its own either.
    QVERIFY(!QFile::exists(tempFile("Preview.htm")));
    QCOMPARE(m_prompts.opened(), QStringList{tempFile("Preview.eml")});
    const QJsonObject m = readMessage(tempFile("Preview.eml"));
    // The whole message is plain text, with no HTML part beside it.
    QCOMPARE(m.value("type").toString(), QStringLiteral("text/plain"));
    QCOMPARE(plainLines(partOfType(m, "text/plain").value("text").toString()), QStringLiteral("Plain words"));
    QCOMPARE(m.value("subject").toString(), QStringLiteral("Hello"));
    // Without a group the message still has its one To header.
    QCOMPARE(headerValues(m, "To").size(), 1);
}

// Needs no screen: the prompts are scripted and nothing here makes a widget, so a core application
// is enough.
QTEST_GUILESS_MAIN(TestMessagePreview)
#include "tst_preview.moc"
