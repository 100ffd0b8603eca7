/*
 * Checks how the signature page and its tick box travel between the editor, the Signature Manager
 * and the settings store. Most tests drive SignatureManager over a fixture document; one opens the
 * real form, and two use a real editor to cover failing and very large reads. A memory store and
 * scripted prompts are installed through Platform before each test, and the checks read the keys
 * Status and Message from that store. The start-up and New code is then run against the same
 * store, to show that it obeys what OK has saved.
 */
#include "../components/htmledit/InspectableEditor.h"
#include "../sending/FixtureEditorDocument.h"
#include "content/SignatureManager.h"
#include "content/SignatureManagerForm.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "shell/DocumentCommands.h"
#include "shell/EditorCommands.h"
#include "shell/MainFormSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QtTest>

namespace {

// Stands in for the editor commands that DocumentCommands asks for. It refuses both, which
// newDocument() does not mind.
class NoCommands : public EditorCommands
{
public:
    bool ExecCommand(int, int) override { return false; }
    bool PrintDocument(QPrinter *) override { return false; }
};

} // namespace

// The Signature Manager: what it shows, what OK, Reset and Cancel leave in the
// section "Signature", and how the main window's start-up and New use it.
class TestSignature : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void firstOpeningShowsTheDefaults();
    void okStoresBoxAndPage_data();
    void okStoresBoxAndPage();
    void reset();
    void startUpAndNewUseTheStoredPage_data();
    void startUpAndNewUseTheStoredPage();
    void formWithTheRealEditor();
    void failedReadKeepsTheStoredSignature_data();
    void failedReadKeepsTheStoredSignature();
    void megabyteSignatureSavedWhole();

private:
    // The fallback text tells a key that is not there from one stored empty, which the reset test
    // relies on.
    QString setting(const char *key) const
    {
        return m_settings.GetSetting(QStringLiteral("Signature"), QString::fromLatin1(key),
                                     QStringLiteral("<missing>"));
    }

    ScriptedPrompts m_prompts;
    MemorySettingsStore m_settings;
};

void TestSignature::init()
{
    m_prompts.clear();
    Platform::setPrompts(&m_prompts);
    // Starts with an empty store for each test and each data row. Assigning a new value keeps the
    // object at the same address, so the pointer given to Platform stays right.
    m_settings = MemorySettingsStore();
    Platform::setSettings(&m_settings);
}

void TestSignature::cleanupTestCase()
{
    // Once at the end is enough, as init() installs both again before each test. The pointers must
    // be gone before this object and its members are.
    Platform::setPrompts(nullptr);
    Platform::setSettings(nullptr);
}

void TestSignature::firstOpeningShowsTheDefaults()
{
    FixtureEditorDocument editor;
    SignatureManager manager(editor);
    // load() does two things: it puts the page into the editor and returns the state for the tick
    // box, which is false when nothing is stored.
    QVERIFY(!manager.load());
    QCOMPARE(editor.html, SignatureManager::defaultPage());
    const QString page = SignatureManager::defaultPage();
    // The page is one single line; the pieces in the source below are joined without breaks.
    QVERIFY(!page.contains(u'\n'));
    QVERIFY(page.startsWith(QLatin1String(
        "<html><head><title></title><style>a:hover { color: red }</style></head>"
        "<body link=\"#0000FF\" vlink=\"#0000FF\" alink=\"#0000FF\"><p>&nbsp;</p><hr>"
        "<p><font face=\"Verdana\" size=\"2\">Information contained in this email is "
        "confidential information.")));
    QVERIFY(page.endsWith(QLatin1String(
        "from your system.</font></p></body></html>")));
}

void TestSignature::okStoresBoxAndPage_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("status");
    QTest::newRow("ticked") << true << "1";
    QTest::newRow("clear: the page is stored all the same") << false << "0";
}

void TestSignature::okStoresBoxAndPage()
{
    QFETCH(bool, ticked);
    QFETCH(QString, status);
    FixtureEditorDocument editor;
    SignatureManager manager(editor);
    manager.load();
    // Replaces the default page that load() put in, as a user's typing would. ok() must store this
    // text and not the one it loaded.
    editor.html = QStringLiteral("<html><body><p>Kind regards, Ann</p></body></html>");
    manager.ok(ticked);
    QCOMPARE(setting("Status"), status);
    QCOMPARE(setting("Message"), editor.html);

    // The next opening shows what was stored.
    FixtureEditorDocument again;
    // A second manager over a new document shares nothing with the first but the store, so the
    // page can only have come from there.
    QCOMPARE(SignatureManager(again).load(), ticked);
    QCOMPARE(again.html, editor.html);
}

void TestSignature::reset()
{
    m_settings.SaveSetting("Signature", "Status", "1");
    m_settings.SaveSetting("Signature", "Message", "<p>Old</p>");
    FixtureEditorDocument editor;
    SignatureManager manager(editor);

    // The answer is queued before the call that asks the question. After No, reset() returns false
    // and both keys stay.
    m_prompts.answerMessage(MessageAnswer::No);
    QVERIFY(!manager.reset());
    QCOMPARE(setting("Status"), QStringLiteral("1"));
    QCOMPARE(m_prompts.messages(),
             QStringList{"You are just about to wipe out your signature settings.\r\n"
                         "Are you sure you want to proceed?"});
    QCOMPARE(m_prompts.asked().constFirst().icon, MessageIcon::Question);
    QCOMPARE(m_prompts.asked().constFirst().buttons, MessageButtons::YesNo);

    m_prompts.answerMessage(MessageAnswer::Yes);
    QVERIFY(manager.reset());
    // The keys are removed, not set to "0" or to an empty text, so the next load() shows the
    // default page again.
    QCOMPARE(setting("Status"), QStringLiteral("<missing>"));
    QCOMPARE(setting("Message"), QStringLiteral("<missing>"));
    QVERIFY(!manager.load());
    QCOMPARE(editor.html, SignatureManager::defaultPage());

    // With nothing stored Reset still closes.
    m_prompts.answerMessage(MessageAnswer::Yes);
    // The return value true tells the caller to close, and it must not depend on there being
    // something to delete.
    QVERIFY(manager.reset());
}

void TestSignature::startUpAndNewUseTheStoredPage_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ticked: both start from the page") << true;
    QTest::newRow("clear: both start empty") << false;
}

void TestSignature::startUpAndNewUseTheStoredPage()
{
    QFETCH(bool, ticked);
    FixtureEditorDocument signatureEditor;
    SignatureManager manager(signatureEditor);
    manager.load();
    signatureEditor.html = QStringLiteral("<html><body><p>-- Ann</p></body></html>");
    manager.ok(ticked);

    // An empty optional means no signature at start-up. The page itself is still in the store when
    // the box is clear, so Status has to be looked at, not just Message.
    const std::optional<QString> atStart = MainFormSettings::startupSignature(m_settings);
    QCOMPARE(atStart.has_value(), ticked);
    if (ticked)
        QCOMPARE(*atStart, signatureEditor.html);

    // The fixture starts with a page of its own, so an empty text below proves that New has
    // replaced it.
    FixtureEditorDocument message;
    NoCommands commands;
    DocumentCommands(message, commands).newDocument();
    QCOMPARE(message.html, ticked ? signatureEditor.html : QString());
}

void TestSignature::formWithTheRealEditor()
{
    // Only Status is stored, without Message: the box must be ticked and the page must still be
    // the default one.
    m_settings.SaveSetting("Signature", "Status", "1");
    {
        SignatureManagerForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Signature Manager"));
        QVERIFY(form.signatureCheckBox()->isChecked());
        QVERIFY(!form.editor()->ShowBorders());
        QVERIFY(!form.editor()->ShowDetails());
        // No page stored yet: the default page, with its notice.
        QVERIFY(form.editor()->outerText().value().contains(QLatin1String("confidential information")));
        form.editor()->setDocumentHTML(
            QStringLiteral("<html><body><p>Best wishes from Ann</p></body></html>"));
        form.signatureCheckBox()->setChecked(false);
        form.accept();
    }
    // The form is gone by now, so this reads what accept() itself stored.
    QCOMPARE(setting("Status"), QStringLiteral("0"));
    // Looks for the sentence only, because the real editor may write the markup around it
    // differently from what it was given.
    QVERIFY(setting("Message").contains(QLatin1String("Best wishes from Ann")));
    {
        // Cancel after editing stores nothing.
        SignatureManagerForm form;
        QVERIFY(!form.signatureCheckBox()->isChecked());
        QVERIFY(form.editor()->outerText().value().contains(QLatin1String("Best wishes from Ann")));
        form.editor()->setDocumentHTML(QStringLiteral("<p>Changed</p>"));
        form.reject();
    }
    QVERIFY(setting("Message").contains(QLatin1String("Best wishes from Ann")));
    {
        // Esc while the page has the focus closes the window and stores nothing.
        SignatureManagerForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Focus reaches the editor some time after it is asked for, so the window is made active
        // first and the check is repeated until it holds.
        form.activateWindow();
        form.editor()->setFocus();
        QTRY_VERIFY(form.editor()->hasFocus());
        form.editor()->setDocumentHTML(QStringLiteral("<p>Changed again</p>"));
        // The key goes to whichever widget really has the focus, which can be a child inside the
        // editor. That is the case to test, since the page could otherwise keep Esc for itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
    QVERIFY(setting("Message").contains(QLatin1String("Best wishes from Ann")));
}

void TestSignature::failedReadKeepsTheStoredSignature_data()
{
    QTest::addColumn<QString>("glue");   // what takes the place of the editor's read
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("reason");
    // The script call throws, so there is no text to store.
    QTest::newRow("the read fails")
        << "postrider.html = function () { throw new Error('broken'); }" << -1
        << "The editor did not hand over the document.";
    // The script keeps busy for 3000 ms against a limit of 300 ms. It then answers with an empty
    // text, so a caller that accepted the late answer would wipe out the stored page.
    QTest::newRow("the engine answers too late")
        << "postrider.html = function () {"
           "  const end = Date.now() + 3000; while (Date.now() < end) {} return '';"
           "}"
        << 300 << "The editor did not hand over the document within a second.";
}

void TestSignature::failedReadKeepsTheStoredSignature()
{
    QFETCH(QString, glue);
    QFETCH(int, waitMs);
    QFETCH(QString, reason);
    m_settings.SaveSetting("Signature", "Status", "1");
    m_settings.SaveSetting("Signature", "Message", "<html><body><p>-- Ann</p></body></html>");
    InspectableEditor editor;
    SignatureManager manager(editor);
    QVERIFY(manager.load());
    // Comes after load(), so that the page is loaded normally and just the read made by ok() is
    // disturbed.
    editor.evaluate(glue);
    editor.setScriptWait(waitMs);

    // The box is passed as clear while "1" is stored. Had Status been written before the read
    // failed, it would now be "0", so nothing may be stored until the page is in hand.
    QVERIFY(!manager.ok(false));
    QCOMPARE(setting("Status"), QStringLiteral("1"));
    QCOMPARE(setting("Message"), QStringLiteral("<html><body><p>-- Ann</p></body></html>"));
    QCOMPARE(m_prompts.messages(),
             QStringList{QStringLiteral("The signature could not be saved.\r\n") + reason
                         + QStringLiteral("\r\n\r\nThe stored signature has not been changed.")});
    QCOMPARE(m_prompts.asked().constFirst().icon, MessageIcon::Exclamation);
}

void TestSignature::megabyteSignatureSavedWhole()
{
    // A stored megabyte comes back whole through the editor's read on OK.
    QString page = QStringLiteral("<html><head></head><body>");
    int lines = 0;
    // Adds numbered paragraphs until the text has at least 1048576 characters. The numbers make a
    // lost or repeated stretch visible, and the entity and the accented letter must survive as
    // well.
    while (page.size() < 1024 * 1024)
        page += QStringLiteral("<p>Line %1 of a long notice, <b>bold</b> &amp; "
                               "<i>\u00e9crit</i>.</p>")
                    .arg(++lines);
    page += QStringLiteral("</body></html>");
    // No Status is stored here; load() puts the page into the editor all the same.
    m_settings.SaveSetting("Signature", "Message", page);
    InspectableEditor editor;
    SignatureManager manager(editor);
    manager.load();
    QVERIFY(manager.ok(true));
    // Compared in full, which works because the page is written the way the editor gives it back,
    // with its head, closing tags and &amp; in place.
    QCOMPARE(setting("Message"), page);
}

int main(int argc, char *argv[])
{
    // This has to run before the QApplication is constructed. QTEST_MAIN would leave no room for
    // it, hence the main() written out here.
    HtmlEditor::prepareApplication();
    QApplication app(argc, argv);
    TestSignature test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_signature.moc"
