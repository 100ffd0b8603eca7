/*
 * Checks how composer contents and stored settings become a mail message, from single steps such
 * as subject, attachments and body up to a whole BuildMessage call. Settings go into a memory
 * store, a FixtureComposer supplies the message controls, and the function under test fills an
 * SmtpComponent. The tests then look at the component's properties and, through saved(), at the
 * message read back from a file. An empty optional, for something not set or not imported, is a
 * different result from a stored 0 or an empty text, and many checks depend on that.
 */
#include "components/smtp/SmtpComponent.h"
#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "sending/MergeTokens.h"
#include "sending/MessageAssembly.h"
#include "sending/MessageBuild.h"

#include "../components/smtp/SavedMessage.h"
#include "FixtureComposer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestMessageBuild : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void subjectRule_data();
    void subjectRule();
    void attachments_data();
    void attachments();
    void textBody();
    void htmlWithoutOwnFile();
    void htmlWithOwnFile();
    void htmlFromImportedMessage();
    void textPartSetting_data();
    void textPartSetting();
    void buildMessage();
    void longSenderNameCut();

private:
    void set(const QString &section, const QString &key, const QString &value)
    {
        m_store.SaveSetting(section, key, value);
    }
    QJsonObject saved(SmtpComponent &smtp, const QString &name);

    MemorySettingsStore m_store;
    // Shared by all tests of the class, so files written by one test are still there for the next,
    // unlike the settings.
    QTemporaryDir m_dir;
};

void TestMessageBuild::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Folders::setTempFolder(m_dir.filePath(QStringLiteral("temp")));
}

// Runs before each test and each data row, so settings from one row never reach the next. The
// store is emptied by assignment and keeps its address.
void TestMessageBuild::init()
{
    m_store = MemorySettingsStore();
    Platform::setSettings(&m_store);
}

// Platform must let go of the store before this object and its members are destroyed.
void TestMessageBuild::cleanupTestCase()
{
    Platform::setSettings(nullptr);
}

QJsonObject TestMessageBuild::saved(SmtpComponent &smtp, const QString &name)
{
    return saveAndRead(smtp, m_dir.filePath(name));
}

void TestMessageBuild::subjectRule_data()
{
    QTest::addColumn<QString>("advanced");        // "<missing>": key left out
    QTest::addColumn<QString>("headerEncoding");
    QTest::addColumn<QString>("charsetName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");        // "<unset>", the plain text, or a prefix "=?..."
    QTest::addColumn<bool>("reported");

    // Marks a key that is not stored at all, which an empty string could not tell apart from a key
    // stored empty.
    const QString m = QStringLiteral("<missing>");
    QTest::newRow("no header encoding stored: Q") << m << m << m << "Grüße" << "=?Windows-1252?Q?" << false;
    QTest::newRow("None: plain") << "MIME" << "None" << m << "Grüße" << "Grüße" << false;
    QTest::newRow("Base 64") << m << "Base 64" << "Unicode (UTF-8)" << "Grüße" << "=?utf-8?B?" << false;
    // The setting is compared with regard to letter case: "base 64" is not "Base 64", so no
    // subject is set at all.
    QTest::newRow("letter case: unset") << m << "base 64" << m << "Grüße" << "<unset>" << false;
    QTest::newRow("empty with QP: unset") << m << "Quoted Printable" << m << "" << "<unset>" << false;
    QTest::newRow("empty with None: empty") << m << "None" << m << "" << "" << false;
    QTest::newRow("Plain: never encoded") << "Plain" << "Base 64" << m << "Grüße" << "Grüße" << false;
    QTest::newRow("Plain, empty") << "Plain" << m << m << "" << "" << false;
    QTest::newRow("other advanced: unset") << "mime" << "None" << m << "Hello" << "<unset>" << false;
    // US-ASCII has neither "ü" nor "ß", so the subject goes out as plain text and the failure is
    // reported.
    QTest::newRow("charset cannot hold it") << m << m << "US-ASCII" << "Grüße" << "Grüße" << true;
    QTest::newRow("charset outside the table: UTF-8") << m << "Base 64" << "Klingon" << "Grüße"
                                                       << "=?utf-8?B?" << false;
}

void TestMessageBuild::subjectRule()
{
    QFETCH(QString, advanced);
    QFETCH(QString, headerEncoding);
    QFETCH(QString, charsetName);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, reported);
    const QString m = QStringLiteral("<missing>");
    if (advanced != m)
        set("Advanced", "Encoding", advanced);
    if (headerEncoding != m)
        set("Account", "HeaderEncoding", headerEncoding);
    if (charsetName != m)
        set("Account", "CharSet", charsetName);

    SmtpComponent smtp;
    // The reset has to clear this old subject; if it stayed, the "<unset>" rows would find
    // "previous" and fail.
    smtp.setSubject(QStringLiteral("previous"));
    smtp.ResetMessage(3);
    QString report;
    MergeTokens::SetMessageSubject(smtp, text, [&](const QString &line) { report += line; });
    // Encoded subjects are compared by their prefix only, which names charset and encoding. In the
    // last branch an unset subject turns into "<unset>", so a row that expects an empty subject
    // fails if none was set.
    if (expected == QLatin1String("<unset>"))
        QVERIFY(!smtp.subject());
    else if (expected.startsWith(QLatin1String("=?")))
        QVERIFY2(smtp.subject().value_or(QString()).startsWith(expected), qPrintable(*smtp.subject()));
    else
        QCOMPARE(smtp.subject().value_or(QStringLiteral("<unset>")), expected);
    // Compared in every row, so an unexpected report fails the test as well as a missing one.
    QCOMPARE(report, reported ? QStringLiteral("Error encoding subject.\r\n\r\n") : QString());

    // Whatever was chosen, the reader gets the text back.
    if (smtp.subject()) {
        smtp.AddRecipient(QString(), QStringLiteral("a@example.org"), 1);
        QCOMPARE(saved(smtp, QStringLiteral("subject.eml")).value("subject").toString(), text);
    }
}

void TestMessageBuild::attachments_data()
{
    QTest::addColumn<QString>("advanced");
    QTest::addColumn<QString>("attachmentEncoding");
    QTest::addColumn<QString>("cte");      // of the text attachment; "plain" uuencoded; "" none

    // Empty settings are not stored by the test, so this row shows what applies when both keys are
    // absent.
    QTest::newRow("defaults: base64") << "" << "" << "base64";
    QTest::newRow("Quoted Printable") << "MIME" << "Quoted Printable" << "quoted-printable";
    QTest::newRow("None") << "MIME" << "None" << "7bit";
    QTest::newRow("letter case adds nothing") << "MIME" << "base 64" << "";
    QTest::newRow("Plain: uuencoded") << "Plain" << "Quoted Printable" << "plain";
    QTest::newRow("other advanced adds nothing") << "Other" << "Base 64" << "";
}

void TestMessageBuild::attachments()
{
    QFETCH(QString, advanced);
    QFETCH(QString, attachmentEncoding);
    QFETCH(QString, cte);
    if (!advanced.isEmpty())
        set("Advanced", "Encoding", advanced);
    if (!attachmentEncoding.isEmpty())
        set("Account", "AttachmentEncoding", attachmentEncoding);
    const QString file = writeFile(m_dir.filePath("list.txt"), "one\r\ntwo\r\n");
    FixtureComposer composer;
    // The missing file stands between two entries of the same file, which shows that the work goes
    // on after a failure and that a file listed twice is attached twice.
    composer.files = {file, m_dir.filePath("missing.txt"), file};

    SmtpComponent smtp;
    smtp.AddRecipient(QString(), QStringLiteral("a@example.org"), 1);
    smtp.setBodyText(QStringLiteral("body"));
    MessageAssembly::AddComposerAttachments(smtp, composer);
    const QJsonObject m = saved(smtp, QStringLiteral("attachments.eml"));
    QVERIFY(!m.isEmpty());

    int found = 0;
    for (const QJsonValue &v : messageParts(m)) {
        const QJsonObject p = v.toObject();
        // The body is a part too; only parts marked as attachments are counted and compared.
        if (p.value("disposition").toString() != QLatin1String("attachment"))
            continue;
        ++found;
        QCOMPARE(p.value("cte").toString(), cte);
        QCOMPARE(partBytes(p), QByteArray("one\r\ntwo\r\n"));
    }
    const QString body = partOfType(m, "text/plain").value("text").toString();
    // Uuencoded files become text inside the body instead of parts of their own, so they are
    // counted by their "begin" lines, one for each of the two readable entries.
    if (cte == QLatin1String("plain")) {
        QCOMPARE(found, 0);
        QCOMPARE(body.count(QStringLiteral("begin 644 list.txt")), 2);
    } else {
        QCOMPARE(found, cte.isEmpty() ? 0 : 2);   // the missing file leaves the message usable
    }
}

void TestMessageBuild::textBody()
{
    FixtureComposer composer;
    composer.formatText = QStringLiteral("Text");
    composer.document.html = QStringLiteral("<p>Dear $*MergeFirstName*$</p><p>Line two</p>");
    composer.document.dirty = true;
    // An earlier test may have left this file behind; with it gone, its absence below proves that
    // a text body writes no copy.
    QFile::remove(MessageAssembly::previewDocumentPath());
    SmtpComponent smtp;
    // True for an empty optional only: a text body is set directly, without an import that could
    // give a status. A status of 0 would fail here.
    QVERIFY(!MessageAssembly::SetComposerBody(smtp, composer));
    QCOMPARE(smtp.bodyFormat(), std::optional<int>(0));
    QCOMPARE(smtp.bodyText(), composer.document.outerText().value());
    QVERIFY(!QFile::exists(MessageAssembly::previewDocumentPath()));
    QCOMPARE(composer.document.saves, 0);

    // A format that is neither "Text" nor "HTML" leaves the body format unset.
    composer.formatText = QStringLiteral("Rich");
    SmtpComponent other;
    QVERIFY(!MessageAssembly::SetComposerBody(other, composer));
    QVERIFY(!other.bodyFormat());
}

void TestMessageBuild::htmlWithoutOwnFile()
{
    FixtureComposer composer;
    composer.document.html = QStringLiteral("<html><body><p>Unsaved draft</p></body></html>");
    composer.document.dirty = true;
    SmtpComponent smtp;
    // Here a status of 0 is expected, meaning the import took place, and not the empty optional of
    // a text body.
    QCOMPARE(MessageAssembly::SetComposerBody(smtp, composer), std::optional<int>(0));

    // The copy serves the import only: the document keeps no path and stays changed,
    // so the temporary file is never taken for the user's own.
    QCOMPARE(composer.document.path, QString());
    QVERIFY(composer.document.dirty);
    QCOMPARE(composer.document.saves, 0);
    QFile copy(MessageAssembly::previewDocumentPath());
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(copy.readAll()), composer.document.html);

    smtp.AddRecipient(QString(), QStringLiteral("a@example.org"), 1);
    const QJsonObject m = saved(smtp, QStringLiteral("draft.eml"));
    QVERIFY(partOfType(m, "text/html").value("text").toString().contains("Unsaved draft"));
    // No TextPart setting is stored, so a plain text part made from the same content goes along
    // with the HTML.
    QVERIFY(partOfType(m, "text/plain").value("text").toString().contains("Unsaved draft"));

    // A second build rewrites the copy with the current content.
    composer.document.html = QStringLiteral("<p>Second</p>");
    SmtpComponent again;
    QCOMPARE(MessageAssembly::SetComposerBody(again, composer), std::optional<int>(0));
    QVERIFY(again.messageBytes().contains("Second"));
    QCOMPARE(composer.document.path, QString());
}

void TestMessageBuild::htmlWithOwnFile()
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("letters/pics"));
    writeFile(root.filePath("letters/pics/logo.png"), pngBytes());
    const QString own = writeFile(root.filePath("letters/letter.htm"), "<p>old content</p>");
    // A stale, read-only temporary file from an earlier run goes away.
    const QString stale = writeFile(MessageAssembly::previewDocumentPath(), "stale");
    // Read-only on purpose, so that the removal is shown to cope with a file that cannot be
    // written.
    QFile::setPermissions(stale, QFileDevice::ReadOwner);

    FixtureComposer composer;
    // The file on disk holds the old content and the document the new one, so "New content" can
    // reach the file only through a save.
    composer.document.path = own;
    composer.document.html = QStringLiteral("<p>New content</p><img src=\"pics/logo.png\">");
    composer.document.dirty = true;
    SmtpComponent smtp;
    QCOMPARE(MessageAssembly::SetComposerBody(smtp, composer), std::optional<int>(0));
    // Unlike a draft without a path, a document with its own file is saved there, exactly once,
    // and needs no temporary copy.
    QCOMPARE(composer.document.saves, 1);
    QCOMPARE(composer.document.path, own);
    QVERIFY(!QFile::exists(stale));
    QFile file(own);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("New content"));

    smtp.AddRecipient(QString(), QStringLiteral("a@example.org"), 1);
    const QJsonObject m = saved(smtp, QStringLiteral("own.eml"));
    // The picture was named relative to the letter's folder. It must arrive as a part of the
    // message, with the HTML pointing to that part's content ID instead of the file.
    const QJsonObject picture = partOfType(m, "image/png");
    QCOMPARE(partBytes(picture), pngBytes());
    QVERIFY(partOfType(m, "text/html").value("text").toString().contains(
        QStringLiteral("cid:") + picture.value("cid").toString()));
}

// A message imported into the composer lies in "ImportBody", which the program
// deletes when it closes: it is sent from a copy, never saved there (a save would
// clear the changed flag and the close would no longer offer to keep the work), and
// its pictures still come from its own folder.
void TestMessageBuild::htmlFromImportedMessage()
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("data/ImportBody/msg"));
    // Set before the body is built, because whether the document counts as imported depends on
    // where its path lies in relation to the data folder.
    Folders::setDataFolder(root.filePath(QStringLiteral("data")) + QLatin1Char('/'));
    writeFile(root.filePath("data/ImportBody/msg/logo.png"), pngBytes());
    const QString imported =
        writeFile(root.filePath("data/ImportBody/msg/index.htm"), "<p>as imported</p>");

    FixtureComposer composer;
    composer.document.path = imported;
    composer.document.html = QStringLiteral("<p>Edited</p><img src=\"logo.png\">");
    composer.document.dirty = true;
    // A path alone does not make a file the user's own; one under "ImportBody" in the data folder
    // does not count.
    QVERIFY(!MessageAssembly::hasOwnFile(composer.document));
    SmtpComponent smtp;
    QCOMPARE(MessageAssembly::SetComposerBody(smtp, composer), std::optional<int>(0));
    Folders::setDataFolder(QString());

    QCOMPARE(composer.document.saves, 0);
    QVERIFY(composer.document.dirty);
    QCOMPARE(composer.document.path, imported);
    smtp.AddRecipient(QString(), QStringLiteral("a@example.org"), 1);
    const QJsonObject m = saved(smtp, QStringLiteral("imported.eml"));
    QVERIFY(partOfType(m, "text/html").value("text").toString().contains("Edited"));
    // "logo.png" exists only beside the imported file, so finding its bytes shows that relative
    // names are resolved there and not beside the copy.
    QCOMPARE(partBytes(partOfType(m, "image/png")), pngBytes());
}

void TestMessageBuild::textPartSetting_data()
{
    QTest::addColumn<QString>("textPart");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<bool>("hasTextPart");
    // An empty value means the key is not stored, which gives the same result as "1".
    QTest::newRow("missing: 6") << "" << true << true;
    QTest::newRow("1: 6") << "1" << true << true;
    QTest::newRow("0: 2") << "0" << true << false;
    QTest::newRow("other: no body") << "yes" << false << false;
}

void TestMessageBuild::textPartSetting()
{
    QFETCH(QString, textPart);
    QFETCH(bool, imported);
    QFETCH(bool, hasTextPart);
    if (!textPart.isEmpty())
        set("Account", "TextPart", textPart);
    FixtureComposer composer;
    SmtpComponent smtp;
    const std::optional<int> status = MessageAssembly::SetComposerBody(smtp, composer);
    QCOMPARE(status.has_value(), imported);
    smtp.AddRecipient(QString(), QStringLiteral("a@example.org"), 1);
    const QJsonObject m = saved(smtp, QStringLiteral("textpart.eml"));
    QCOMPARE(partOfType(m, "text/html").isEmpty(), !imported);
    // Only the row "0" expects no plain text part: there hasTextPart is false and imported true.
    // In the row "yes" both are false, so the comparison expects a text part even though no body
    // was set.
    QCOMPARE(partOfType(m, "text/plain").isEmpty(), !hasTextPart && imported);
}

void TestMessageBuild::buildMessage()
{
    set("Account", "Name", QStringLiteral("Zoë Sender"));
    set("Account", "Email", QStringLiteral("zoe@example.org"));
    set("Account", "Boundary", QStringLiteral("1"));
    // Bytes outside ASCII, and enough of them for many encoded lines, show that binary content
    // survives the way there and back.
    const QString file = writeFile(m_dir.filePath("price list.pdf"), QByteArray(5000, '\x9c'));

    FixtureComposer composer;
    composer.group = QStringLiteral("My Customers");
    // The merge token has to come back unchanged, since the checks below expect the same text in
    // the finished subject; building does not fill it in.
    composer.subjectText = QStringLiteral("Offer for $*MergeFirstName*$ – 10 €");
    composer.priorityText = QStringLiteral("High");
    composer.receipt = true;
    composer.files = {file};
    composer.document.html = QStringLiteral("<p>Dear $*MergeFirstName*$, prices in €.</p>");

    SmtpComponent smtp;
    QCOMPARE(MessageBuild::BuildMessage(smtp, composer), std::optional<int>(0));
    QCOMPARE(smtp.threadMode(), std::optional<int>(1));
    // Building covers the message only: options and mail server stay unset.
    QVERIFY(!smtp.optionFlags());
    QVERIFY(!smtp.mailServer());
    // The name of the group stands in as the single recipient.
    QCOMPARE(smtp.envelopeRecipients(), QStringList{"My Customers"});

    const QJsonObject m = saved(smtp, QStringLiteral("built.eml"));
    QCOMPARE(m.value("defects").toArray().size(), 0);
    QCOMPARE(m.value("subject").toString(), composer.subjectText);
    QVERIFY(headerValues(m, "From").value(0).contains(QStringLiteral("Zoë Sender")));
    // The composer's "High" becomes "1" in the header.
    QCOMPARE(headerValues(m, "X-Priority"), QStringList{"1"});
    // The receipt is requested for the sender's own address from the account settings.
    QCOMPARE(headerValues(m, "Disposition-Notification-To"), QStringList{"zoe@example.org"});
    QVERIFY(headerValues(m, "X-Mailer").value(0).startsWith("Brisvane Postrider Lindel "));
    QVERIFY(partOfType(m, "text/html").value("text").toString().contains("Dear $*MergeFirstName*$"));
    const QJsonObject pdf = attachmentNamed(m, QStringLiteral("price list.pdf"));
    QCOMPARE(pdf.value("type").toString(), QStringLiteral("application/pdf"));
    QCOMPARE(partBytes(pdf), QByteArray(5000, '\x9c'));
    // With the "Boundary" setting at "1", each boundary starts with five pairs of a capital letter
    // and a digit from 1 to 9, as in "----=_A1B2C3D4E5_".
    for (const QJsonValue &b : m.value("boundaries").toArray())
        QVERIFY(QRegularExpression(QStringLiteral("^----=_([A-Z][1-9]){5}_")).match(b.toString()).hasMatch());
}

// A sender's name from the settings file is cut to what one header line may hold
// (998 characters), between two characters as the user sees them; a name that
// fits goes whole.
void TestMessageBuild::longSenderNameCut()
{
    // The "e" with its combining accent is two code points and the emoji two UTF-16 units, but
    // each counts as one character, so the size() of this string is 13 and not 11.
    const QString part = QStringLiteral("Jürgen e\u0301 😀 ");   // 11 characters
    // 90 repeats give 990 + 6 = 996 characters and fit; 91 give 1007 and 9000 give 99006, and both
    // must be cut to the same 998.
    for (qsizetype repeats : {90, 91, 9000}) {
        const QString name = part.repeated(repeats) + QStringLiteral("Müller");
        set("Account", "Name", name);
        set("Account", "Email", QStringLiteral("jm@example.org"));
        FixtureComposer composer;
        composer.group = QStringLiteral("My Customers");
        composer.subjectText = QStringLiteral("Hello");
        SmtpComponent smtp;
        QCOMPARE(MessageBuild::BuildMessage(smtp, composer), std::optional<int>(0));
        const QJsonObject m = saved(smtp, QStringLiteral("long-sender.eml"));
        QCOMPARE(m.value("defects").toArray().size(), 0);
        QVERIFY(m.value("longest_line").toInt() <= 998);
        // Python's reader of address headers keeps the blanks between encoded
        // words, which RFC 2047 drops; they are left out on both sides.
        QString from = headerValues(m, "From").value(0);
        // Checked before the address is chopped off, so that a cut reaching into the address would
        // be noticed.
        QVERIFY2(from.endsWith(QLatin1String(" <jm@example.org>")), qPrintable(from.right(40)));
        from.chop(QLatin1String(" <jm@example.org>").size());
        // A name may arrive in quotation marks, which belong to the header and not to the name.
        if (from.startsWith(u'"'))
            from = from.mid(1, from.size() - 2);
        // 90 parts and "Müller" are 996 characters; the 998th ends "Jürgen é".
        const QString expected =
            repeats == 90 ? name : part.repeated(90) + QStringLiteral("Jürgen e\u0301");
        QCOMPARE(from.remove(u' '), QString(expected).remove(u' '));
    }
}

QTEST_GUILESS_MAIN(TestMessageBuild)
#include "tst_build.moc"
