#include "../components/htmledit/InspectableEditor.h"
#include "../components/smtp/SavedMessage.h"
#include "../sending/FixtureComposer.h"
#include "components/smtp/SmtpComponent.h"
#include "content/TemplateForm.h"
#include "content/TemplateInsertion.h"
#include "content/TemplatePages.h"
#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "recipients/CheckEmail.h"
#include "sending/MessageAssembly.h"
#include "shell/DocumentCommands.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

// The template dialog: its checks, the pages with their placeholders filled, the
// save step before the document goes, and the picture travelling with the message.
class TestTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void checks_data();
    void checks();
    void pagesFilled_data();
    void pagesFilled();
    void replacementsRunOnEachOthersResult();
    void typedTextsReadAsTyped_data();
    void typedTextsReadAsTyped();
    void insertedPageCountsAsChanged();
    void saveFirst_data();
    void saveFirst();
    void failedSaveKeepsTheDocument();
    void formDoubleClickIsOk();
    void pictureResolvesAndTravels();

private:
    // The ampersand and angle brackets in the company show HTML escaping, and the spaces in the
    // subject show percent-encoding in the link. pagesFilled expects them back as "Acme &amp;
    // &lt;Sons&gt;" and "Stop%20the%20mail".
    static TemplatePages::Inputs inputs()
    {
        return {QStringLiteral("Acme & <Sons>"), QStringLiteral("www.acme-shop.test"),
                QStringLiteral("leave@acme-shop.test"), QStringLiteral("Stop the mail")};
    }

    // Platform is given the addresses of this object and of m_settings, so both are members that
    // live through every test.
    ScriptedPrompts m_prompts;
    MemorySettingsStore m_settings;
    // Shared by all tests of the run and deleted together with this object.
    QTemporaryDir m_dir;
    QString m_programFolder;
};

void TestTemplates::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The trailing slash matters: the tests append bare file names such as Template5.jpg directly
    // to this folder.
    m_programFolder = Folders::withSlash(QStringLiteral(POSTRIDER_PROGRAM_DIR));
    Folders::setProgramFolder(m_programFolder);
    Folders::setTempFolder(m_dir.filePath(QStringLiteral("temp")));
    // As the main window sets it up.
    TemplateInsertion::saveChangesFirst() = DocumentCommands::settleChanges;
}

void TestTemplates::init()
{
    // Tests compare the complete list of messages, so anything recorded by the previous row has to
    // be gone first.
    m_prompts.clear();
    Platform::setPrompts(&m_prompts);
    // Assigning a new store empties the settings while the address handed to Platform stays the
    // same.
    m_settings = MemorySettingsStore();
    Platform::setSettings(&m_settings);
}

void TestTemplates::cleanupTestCase()
{
    // The test object is a local of main, so the global pointers to its members are dropped before
    // it goes out of scope.
    Platform::setPrompts(nullptr);
    Platform::setSettings(nullptr);
}

// Besides the messages, the rows fix the order of the checks: template, company, web site,
// address, subject. Several rows leave later fields empty too, so a check running out of turn
// would report a different message and focus.
void TestTemplates::checks_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("texts");   // company, web site, address, subject
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // Index -1 stands for no selection. All four texts would fail as well, so the single message
    // shows that the selection is checked first.
    QTest::newRow("nothing chosen, all empty") << -1 << QStringList{"", "", "", ""}
                                               << "Please select a template." << "EmailListBox";
    QTest::newRow("company") << 0 << QStringList{"", "w", "a@acme.test", "s"}
                             << "Please enter your company name." << "CompanyTextBox";
    QTest::newRow("web site") << 1 << QStringList{"c", "", "", ""}
                              << "Please enter your web site." << "WebSiteTextBox";
    QTest::newRow("address") << 2 << QStringList{"c", "w", "", ""}
                             << "Please enter unsubscribe email." << "EmailTextBox";
    // The subject is empty as well, so exactly one message shows that the run stops at the
    // malformed address.
    QTest::newRow("invalid address: the check's own message only")
        << 3 << QStringList{"c", "w", "leave at acme", ""} << "Invalid email address."
        << "EmailTextBox";
    QTest::newRow("subject") << 4 << QStringList{"c", "w", "a@acme.test", ""}
                             << "Please enter unsubscribe subject." << "SubjectTextBox";
}

void TestTemplates::checks()
{
    QFETCH(int, index);
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FixtureComposer composer;
    // A changed document would normally raise the save question. The test accepts one message
    // only, so the checks must come before that question.
    composer.document.dirty = true;
    const QString before = composer.document.html;
    const auto result = TemplateInsertion(composer.document)
                            .run(index, {texts[0], texts[1], texts[2], texts[3]});
    QCOMPARE(result.outcome, TemplateInsertion::Outcome::Refused);
    QCOMPARE(result.focus, focus);
    QCOMPARE(m_prompts.messages(), QStringList{message});
    QCOMPARE(m_prompts.asked().constFirst().icon, MessageIcon::Exclamation);
    QCOMPARE(composer.document.html, before);
}

// The index is the position in TemplatePages::names(). The tokens are merge fields that must
// survive the filling, and the size is expected both in the image's HTML attributes and in the
// picture file itself.
void TestTemplates::pagesFilled_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QSize>("pictureSize");
    const QStringList common = {"$*MergeEmail*$", "$*MergeFirstName*$", "$*MergeLastName*$"};
    QTest::newRow("Government") << 0 << common + QStringList{"$*MergeCompany*$"} << QSize(450, 340);
    QTest::newRow("Health") << 1 << common << QSize(450, 200);
    QTest::newRow("Legal") << 2 << common << QSize(400, 70);
    QTest::newRow("Sports") << 3 << common + QStringList{"$*MergeTitle*$"} << QSize(175, 135);
    QTest::newRow("Travel") << 4 << common << QSize(400, 300);
}

// Looks at the page in three stages: as shipped with its placeholders, as inserted into an
// unchanged document, and as shipped once more to show that filling did not alter the source.
void TestTemplates::pagesFilled()
{
    QFETCH(int, index);
    QFETCH(QStringList, tokens);
    QFETCH(QSize, pictureSize);
    const QString name = TemplatePages::names().at(index);
    const QString page = TemplatePages::page(index);
    QVERIFY(!page.isEmpty());
    // The shipped page: its placeholders, once or twice as the block has them.
    QCOMPARE(page.count(QLatin1String(TemplatePages::CompanyPlaceholder)), 1);
    QCOMPARE(page.count(QLatin1String(TemplatePages::WebSitePlaceholder)), 1);
    // The address and the subject occur twice because the page shows them as text and also carries
    // them in its mailto link.
    QCOMPARE(page.count(QLatin1String(TemplatePages::AddressPlaceholder)), 2);
    QCOMPARE(page.count(QLatin1String(TemplatePages::SubjectPlaceholder)), 2);
    QVERIFY(IsValidEmailQuiet(QLatin1String(TemplatePages::AddressPlaceholder)));
    // Equal counts mean that every line feed follows a carriage return. A single bare line feed
    // would make the first count larger.
    QCOMPARE(page.count(u'\n'), page.count(QLatin1String("\r\n")));
    QVERIFY(page.contains(QStringLiteral("<title>%1 Template</title>").arg(name)));
    QVERIFY(page.contains(QLatin1String("charset=windows-1252")));
    QVERIFY(page.contains(QLatin1String("content=\"en-us\"")));
    QVERIFY(page.contains(QLatin1String("SUBSCRIPTION INFORMATION:")));

    FixtureComposer composer;
    QCOMPARE(TemplateInsertion(composer.document).run(index, inputs()).outcome,
             TemplateInsertion::Outcome::Inserted);
    QVERIFY(m_prompts.asked().isEmpty());   // an unchanged document goes without a question
    const QString html = composer.document.html;
    // The document must hold exactly what fill returns for the program folder, so run adds no
    // changes of its own.
    QCOMPARE(html, TemplatePages::fill(index, inputs(), m_programFolder));
    for (const char *placeholder :
         {TemplatePages::CompanyPlaceholder, TemplatePages::WebSitePlaceholder,
          TemplatePages::AddressPlaceholder, TemplatePages::SubjectPlaceholder})
        QVERIFY2(!html.contains(QLatin1String(placeholder)), placeholder);
    // The ampersand has to be escaped before the angle brackets or in the same pass. Otherwise "<"
    // would become "&lt;" first and then "&amp;lt;".
    QCOMPARE(html.count(QLatin1String("Acme &amp; &lt;Sons&gt;")), 1);
    QCOMPARE(html.count(QLatin1String("www.acme-shop.test")), 1);
    QCOMPARE(html.count(QLatin1String("leave@acme-shop.test")), 2);
    // The quotation marks belong to the page, since the typed subject has none. In the visible
    // text the spaces stay as they are; only the link encodes them.
    QVERIFY(html.contains(QLatin1String("\"Stop the mail\"")));
    QVERIFY(html.contains(
        QLatin1String("href=\"mailto:leave@acme-shop.test?subject=Stop%20the%20mail\"")));
    for (const QString &token : tokens)
        QVERIFY2(html.contains(token), qPrintable(token));

    // The picture: an absolute path into the program folder, where the build put it.
    const QString picture = m_programFolder + TemplatePages::pictureName(index);
    QVERIFY(html.contains(QStringLiteral("src=\"%1\"").arg(picture)));
    QVERIFY(html.contains(QStringLiteral("width=\"%1\" height=\"%2\" border=\"0\"")
                              .arg(pictureSize.width())
                              .arg(pictureSize.height())));
    // A picture that is absent or cannot be read gives a size of 0 by 0, so this also proves that
    // the file is there. Matching attributes mean it is shown unscaled.
    QCOMPARE(QImage(picture).size(), pictureSize);

    // Every use starts from the page as shipped.
    QCOMPARE(TemplatePages::page(index), page);
}

void TestTemplates::replacementsRunOnEachOthersResult()
{
    const QString html = TemplatePages::fill(
        0,
        {QStringLiteral("BrisvaneCo at www.example.com, UnsubscribeNow"),
         QStringLiteral("www.acme.test"), QStringLiteral("a@acme.test"), QStringLiteral("Off")},
        m_programFolder);
    QVERIFY(html.contains(QLatin1String("BrisvaneCo at www.acme.test, Off")));
}

void TestTemplates::typedTextsReadAsTyped_data()
{
    QTest::addColumn<QStringList>("texts");   // company, web site, address, subject
    // Quotation marks in the subject would end the href attribute early if they went into the link
    // unescaped.
    QTest::newRow("markup and quotes")
        << QStringList{"Smith & Sons <UK> \"Ltd\"", "www.smith.test/?a=1&b=<2>",
                       "off+news@smith.test", "Remove \"me\" now"};
    // In a link, a raw "&" would end the subject, "#" would start a fragment and "%20" would
    // decode to a space. The company's "&amp;" must likewise come back as those five characters,
    // not as a lone ampersand. The last two characters are outside ASCII and need several UTF-8
    // bytes each.
    QTest::newRow("what ends a link's subject")
        << QStringList{"A&amp;B", "x.test", "o'hara@smith.test",
                       "a&b=c?d#e%20f+g, <h> 'i' \u00e9\u65e5"};
    // The token's "$" and "*" must not be percent-encoded in the link, or a search for the literal
    // token would miss it there.
    QTest::newRow("a merge token in the subject")
        << QStringList{"Smith", "x.test", "off@smith.test", "$*MergeEmail*$ off"};
}

void TestTemplates::typedTextsReadAsTyped()
{
    QFETCH(QStringList, texts);
    const TemplatePages::Inputs typed{texts[0], texts[1], texts[2], texts[3]};
    // fill is called directly here, past the address check that run makes, so the row itself is
    // checked to be one the dialog would accept.
    QVERIFY(IsValidEmailQuiet(typed.email));
    // The engine that shows and saves the page reads each text back as typed: in
    // the page's text, and as the address and subject of the "Click Here" link.
    InspectableEditor editor;
    editor.setDocumentHTML(TemplatePages::fill(0, typed, m_programFolder));
    // textContent returns text with entities already decoded, so correct escaping shows up as the
    // typed characters and double escaping as stray entities.
    const QString text = editor.evaluate(QStringLiteral("document.body.textContent")).toString();
    QVERIFY2(text.contains(QStringLiteral("subscribe you to %1.").arg(typed.company)),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("entered at %1 by you").arg(typed.webSite)));
    QVERIFY(text.contains(
        QStringLiteral("e-mail to %1 with \"%2\" in").arg(typed.email, typed.subject)));
    // The script takes the mailto link apart as a browser does. "?subject=" is nine characters
    // long, hence the two slices at 9: the first part must be that prefix, the rest is the encoded
    // subject. An unescaped "#" would cut url.search short. decodeURIComponent leaves a plus sign
    // alone, so "f+g" compares as typed.
    const QVariantMap link =
        editor
            .evaluate(QStringLiteral(
                "(function () {"
                "  const links = Array.from(document.links).filter("
                "      function (a) { return a.protocol === 'mailto:'; });"
                "  const url = new URL(links[0].href);"
                "  return { count: links.length, text: links[0].textContent,"
                "           address: decodeURIComponent(url.pathname),"
                "           query: url.search.slice(0, 9),"
                "           subject: decodeURIComponent(url.search.slice(9)) };"
                "})()"))
            .toMap();
    QCOMPARE(link.value("count").toInt(), 1);
    QCOMPARE(link.value("text").toString(), QStringLiteral("Click Here"));
    QCOMPARE(link.value("address").toString(), typed.email);
    QCOMPARE(link.value("query").toString(), QStringLiteral("?subject="));
    QCOMPARE(link.value("subject").toString(), typed.subject);
    // A token stays whole in the link, so that the run resolves it there too.
    if (typed.subject.contains(QLatin1String("$*MergeEmail*$")))
        QVERIFY(editor.DocumentHTML()->contains(QLatin1String("subject=$*MergeEmail*$")));
}

void TestTemplates::insertedPageCountsAsChanged()
{
    // Closing right after the insertion must offer to save the page, as after typing.
    InspectableEditor editor;
    // Starting unchanged matters twice: no save question may appear, and the changed state seen
    // later can come only from the insertion.
    QVERIFY(!editor.IsDirty());
    QCOMPARE(TemplateInsertion(editor).run(2, inputs()).outcome,
             TemplateInsertion::Outcome::Inserted);
    QCOMPARE(editor.title(), QStringLiteral("Legal Template"));
    QVERIFY(editor.IsDirty());
    QVERIFY(m_prompts.asked().isEmpty());
}

// Answers are listed in the order they are asked for: the save question, then the file name, then
// whether to unlock a read-only file. An empty file name means that the file dialog was cancelled.
// The last column counts successful saves, so a refused unlock leaves it at 0.
void TestTemplates::saveFirst_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<QStringList>("answers");   // "Yes", "No", "Cancel", "file", "unlock"...
    QTest::addColumn<bool>("readOnlyTarget");
    QTest::addColumn<bool>("inserted");
    QTest::addColumn<int>("saves");

    QTest::newRow("No: replaced unsaved") << true << QStringList{"No"} << false << true << 0;
    QTest::newRow("Cancel: kept") << true << QStringList{"Cancel"} << false << false << 0;
    QTest::newRow("Yes with a file: saved there") << true << QStringList{"Yes"} << false << true
                                                  << 1;
    QTest::newRow("Yes, no file, dialog cancelled") << false << QStringList{"Yes", ""} << false
                                                    << false << 0;
    QTest::newRow("Yes, no file, new file named") << false << QStringList{"Yes", "new.htm"}
                                                  << false << true << 1;
    QTest::newRow("Yes, read-only file, lock kept")
        << false << QStringList{"Yes", "locked.htm", "No"} << true << false << 0;
    // Same path as the row above up to the last answer. Unlocking lets the save go through, and
    // only then is the page inserted.
    QTest::newRow("Yes, read-only file, unlocked")
        << false << QStringList{"Yes", "locked.htm", "Yes"} << true << true << 1;
}

// Checks that a changed document is replaced only after "No" or after a completed save. Any other
// way out must leave the draft in place.
void TestTemplates::saveFirst()
{
    QFETCH(bool, hasFile);
    QFETCH(QStringList, answers);
    QFETCH(bool, readOnlyTarget);
    QFETCH(bool, inserted);
    QFETCH(int, saves);

    QTemporaryDir folder;
    FixtureComposer composer;
    composer.document.html = QStringLiteral("<p>My draft</p>");
    composer.document.dirty = true;
    if (hasFile)
        composer.document.path = folder.filePath(QStringLiteral("draft.htm"));
    // Where a save must land: the document's own file or the one named in the dialog.
    const QString target = hasFile ? composer.document.path : folder.filePath(answers.value(1));
    if (readOnlyTarget) {
        // The file exists with other content and without write permission, so choosing it in the
        // file dialog leads to the unlock question.
        const QString locked = writeFile(folder.filePath(QStringLiteral("locked.htm")), "old");
        QFile::setPermissions(locked, QFileDevice::ReadOwner);
    }
    // Any text other than "Yes" or "No" becomes Cancel, which serves the "Cancel" row.
    const auto answer = [](const QString &text) {
        return text == QLatin1String("Yes")  ? MessageAnswer::Yes
               : text == QLatin1String("No") ? MessageAnswer::No
                                             : MessageAnswer::Cancel;
    };
    // The answers have to be queued before run, which asks its questions before it returns.
    m_prompts.answerMessage(answer(answers[0]));
    // The empty name is passed on as an empty path on purpose: folder.filePath of an empty name
    // would return the folder itself and not look like a cancelled dialog.
    if (answers.size() > 1)
        m_prompts.answerFile(answers[1].isEmpty() ? QString() : folder.filePath(answers[1]));
    if (answers.size() > 2)
        m_prompts.answerMessage(answer(answers[2]));

    const auto result = TemplateInsertion(composer.document).run(1, inputs());
    QCOMPARE(m_prompts.messages().constFirst(), QStringLiteral("Do you want to save the changes?"));
    QCOMPARE(m_prompts.asked().constFirst().buttons, MessageButtons::YesNoCancel);
    QCOMPARE(result.outcome, inserted ? TemplateInsertion::Outcome::Inserted
                                      : TemplateInsertion::Outcome::Kept);
    QCOMPARE(composer.document.saves, saves);
    QCOMPARE(composer.document.html.contains(QLatin1String("Health Template")), inserted);
    // The file must contain the draft, not the template, which proves that saving happened before
    // the replacement. The "No" row reaches neither branch, as its draft is discarded.
    if (saves) {
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("<p>My draft</p>"));
    } else if (!inserted) {
        QCOMPARE(composer.document.html, QStringLiteral("<p>My draft</p>"));
    }
    if (readOnlyTarget)
        QVERIFY(m_prompts.messages().contains(
            QStringLiteral("The output file is locked.\r\nWould you like to unlock it now?")));
}

// The folder in the path does not exist, so the save fails although the user said "Yes". Inserting
// anyway would lose the only copy of the draft, so the text and its changed state must both
// remain.
void TestTemplates::failedSaveKeepsTheDocument()
{
    FixtureComposer composer;
    composer.document.html = QStringLiteral("<p>My draft</p>");
    composer.document.dirty = true;
    composer.document.path = m_dir.filePath(QStringLiteral("no such folder/draft.htm"));
    m_prompts.answerMessage(MessageAnswer::Yes);
    const auto result = TemplateInsertion(composer.document).run(2, inputs());
    QCOMPARE(result.outcome, TemplateInsertion::Outcome::Kept);
    QCOMPARE(composer.document.html, QStringLiteral("<p>My draft</p>"));
    QVERIFY(composer.document.dirty);
}

void TestTemplates::formDoubleClickIsOk()
{
    FixtureComposer composer;
    TemplateForm form(composer.document);
    QCOMPARE(form.windowTitle(), QStringLiteral("Insert Email Template"));
    auto *list = form.findChild<QListWidget *>(QStringLiteral("EmailListBox"));
    QCOMPARE(list->count(), 5);
    // Nothing is preselected, which is how a user can reach the "Please select a template." check.
    QVERIFY(list->selectedItems().isEmpty());
    form.show();
    form.findChild<QLineEdit *>(QStringLiteral("CompanyTextBox"))->setText("Acme");
    form.findChild<QLineEdit *>(QStringLiteral("WebSiteTextBox"))->setText("www.acme.test");
    form.findChild<QLineEdit *>(QStringLiteral("EmailTextBox"))->setText("bad address");
    form.findChild<QLineEdit *>(QStringLiteral("SubjectTextBox"))->setText("Stop");
    // Emitting the signal by hand does not select anything, unlike a real double-click, so the row
    // is made current first. Row 3 is Sports.
    list->setCurrentRow(3);
    emit list->itemDoubleClicked(list->item(3));
    QVERIFY(form.isVisible());
    QCOMPARE(m_prompts.messages(), QStringList{"Invalid email address."});
    // The form's own focusWidget works even when the window is not active, as can happen in a test
    // session.
    QCOMPARE(form.focusWidget()->objectName(), QStringLiteral("EmailTextBox"));
    form.findChild<QLineEdit *>(QStringLiteral("EmailTextBox"))->setText("off@acme.test");
    // The refused attempt left the form open with its texts, so correcting the address alone is
    // enough for the second double-click to succeed.
    emit list->itemDoubleClicked(list->item(3));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(composer.document.html.contains(QLatin1String("Sports Template")));
}

void TestTemplates::pictureResolvesAndTravels()
{
    // The real editor shows the picture from the program folder...
    InspectableEditor editor;
    editor.resize(800, 600);
    editor.show();
    editor.setDocumentHTML(TemplatePages::fill(4, inputs(), m_programFolder));
    // Loading is asynchronous. The expression gives false, read as 0, until the image is complete,
    // and a broken image has a natural width of 0. Only the decoded Travel picture, 400 pixels
    // wide, satisfies it within the 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(
        editor.evaluate(QStringLiteral("document.images[0].complete "
                                       "&& document.images[0].naturalWidth"))
            .toInt(),
        400, 30000);

    // ...and the message built from what the editor gives back carries it as a
    // related part that the HTML refers to.
    FixtureComposer composer;
    composer.document.html = editor.DocumentHTML().value();
    composer.document.dirty = true;
    SmtpComponent smtp;
    QCOMPARE(MessageAssembly::SetComposerBody(smtp, composer), std::optional<int>(0));
    smtp.AddRecipient(QString(), QStringLiteral("reader@example.org"), 1);
    const QJsonObject m = saveAndRead(smtp, m_dir.filePath(QStringLiteral("travel.eml")));
    const QJsonObject picture = partOfType(m, QStringLiteral("image/jpeg"));
    QVERIFY(!picture.isEmpty());
    QFile shipped(m_programFolder + QStringLiteral("Template5.jpg"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // Index 4 uses Template5.jpg. Comparing bytes shows that the picture was attached as it is,
    // without being encoded again.
    QCOMPARE(partBytes(picture), shipped.readAll());
    const QString html = partOfType(m, QStringLiteral("text/html")).value("text").toString();
    // The image source must now name the part's content id. A path into the program folder would
    // mean nothing on the reader's machine.
    QVERIFY(html.contains(QStringLiteral("cid:") + picture.value("cid").toString()));
    QVERIFY(html.contains(QLatin1String("leave@acme-shop.test")));
}

// Written out instead of using QTEST_MAIN so that prepareApplication runs before the QApplication
// object exists.
int main(int argc, char *argv[])
{
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    TestTemplates test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_templates.moc"
