/*
 * Drives the account dialog as a user would and checks what it shows, asks and stores. The helpers
 * find each control by its object name, change or read it, and click the form's buttons. A test
 * seeds the settings store first, then builds the form, because the form reads the store as it is
 * built. Afterwards it looks at the shared fixture: the store and its log of writes, the scripted
 * prompts, and the composer that receives the sender and the method. The full-disk test works on a
 * real settings file instead and puts the fixture's store back at its end.
 */
#include "AccountDialogFixture.h"
#include "support/FullDisk.h"

#include "platform/IniSettingsStore.h"
#include "platform/SettingsSave.h"

#include "sending/EmailManagerForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// Sets a control the way a user would leave it: "1"/"0" ticks a check box (through
// its click, so the interlocks run), a list takes its item, a box its text.
void set(QDialog &form, const QString &name, const QString &value)
{
    // The kind of control decides how the value is used; a control of any other kind is left alone
    // without a failure.
    QWidget *w = form.findChild<QWidget *>(name);
    // A failed check returns from this helper only. The calling test runs on, already marked as
    // failed.
    QVERIFY2(w, qPrintable(name));
    if (auto *check = qobject_cast<QCheckBox *>(w)) {
        // A click toggles, so it is made only when the state differs. Asking for the state a box
        // already has runs no interlock.
        if (check->isChecked() != (value == QLatin1String("1")))
            check->click();
    } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
        // The value is not looked at: a radio button can only be switched on here, and it goes off
        // when another of its group is chosen.
        radio->click();
    } else if (auto *list = qobject_cast<QComboBox *>(w)) {
        // findText matches the whole text and its case by default, so "base 64" would not find
        // "Base 64".
        const int index = list->findText(value);
        QVERIFY2(index >= 0, qPrintable(value));
        list->setCurrentIndex(index);
        // Qt emits activated only when a user picks an item, not from setCurrentIndex, so it is
        // emitted by hand to run the handlers tied to it.
        emit list->activated(index);
    } else if (auto *box = qobject_cast<QLineEdit *>(w)) {
        // setText works on a disabled box too and emits textChanged but not textEdited. Tests
        // about typing send real key events instead.
        box->setText(value);
    }
}

// Reads a control back in the form that set() takes, so both sides of a comparison are plain text:
// "1" or "0" for check boxes and radio buttons, otherwise the text on show.
QString shown(QDialog &form, const QString &name)
{
    QWidget *w = form.findChild<QWidget *>(name);
    if (auto *check = qobject_cast<QCheckBox *>(w))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *radio = qobject_cast<QRadioButton *>(w))
        return radio->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->currentText();
    if (auto *box = qobject_cast<QLineEdit *>(w))
        return box->text();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    // A missing control ends up here as well, since qobject_cast of null gives null. The
    // comparison then fails with "?" and the name in its output.
    return QStringLiteral("?") + name;
}

// A missing control counts as disabled, so a name used in a negated check has to match the object
// name in the form exactly.
bool enabled(QDialog &form, const char *name)
{
    QWidget *w = form.findChild<QWidget *>(QLatin1String(name));
    return w && w->isEnabled();
}

void click(QDialog &form, const char *button)
{
    // The button must exist, as the pointer is not checked. A disabled button ignores click(). The
    // prompts a button raises are answered while this call runs, so an answer has to be queued
    // before it.
    form.findChild<QPushButton *>(QLatin1String(button))->click();
}

// The index counts from 0, as do the startTab and tab columns of checks_data().
int tab(QDialog &form)
{
    return form.findChild<QTabWidget *>(QStringLiteral("TabControl"))->currentIndex();
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared here. They share only the
// fixture.
class TestEmailManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and before each data row, so messages and writes of one
    // row are not counted in the next.
    void init() { m_fixture.reset(); }

    void firstOpeningShowsTheDefaults();
    void storedValuesOutsideTheLists();
    void authenticationOffEmptiesAndResets();
    void encodingAndWrapInterlocks();
    void numberBoxesTakeDigitsOnly();
    void upDownStepsWithinItsRange();
    void sendModeChoosesItsFields();
    void checks_data();
    void checks();
    void okWritesTheAccount();
    void passwordIsStoredProtected();
    void resetAsksFirst();
    void fullDiskKeepsTheDialog();
    void queueDirectoryBrowser();

private:
    // The tests see the form's effects through its three parts: store for the settings, prompts
    // for questions and their answers, composer for what the main window is told.
    AccountDialogFixture m_fixture;
};

// With nothing stored, each control has to fall back to its own default, and the controls of
// features that are off have to start disabled.
void TestEmailManager::firstOpeningShowsTheDefaults()
{
    EmailManagerForm form;
    // Pairs of control and expected text, in the notation of shown(). "Label" is the unit beside
    // the time-out, singular because the default is 1.
    const QList<QPair<const char *, const char *>> expected = {
        {"FullNameTextBox", ""}, {"EmailTextBox", ""}, {"ServerTextBox", ""},
        {"PortTextBox", "25"}, {"TimeoutTextBox", "1"}, {"Label", "Minute"},
        {"AuthCheckBox", "0"}, {"UsernameTextBox", ""}, {"PasswordTextBox", ""},
        {"AuthModeComboBox", "AUTH LOGIN"}, {"PipelineCheckBox", "0"}, {"NoAuthCheckBox", "0"},
        {"BoundaryCheckBox", "0"}, {"PersonalRadioButton", "1"},
        {"ToFieldComboBox", "Email Address"}, {"BCCFieldTextBox", "Group"},
        {"ThirdFieldComboBox", "Quiksoft SMTP Express Service"}, {"ThirdPathTextBox", ""},
        {"HeaderEncodingComboBox", "None"}, {"ContentEncodingComboBox", "Quoted Printable"},
        {"AttachmentEncodingComboBox", "Base 64"}, {"CharSetComboBox", "Western European (Windows)"},
        {"AutoWrapCheckBox", "0"}, {"WrapTextBox", "76"}, {"TextPartCheckBox", "1"},
        {"ExtendedCheckBox", "0"}, {"NotifyComboBox", "Do not send command to server"},
        {"ReturnComboBox", "Do not send command to server"},
    };
    for (const auto &[name, value] : expected)
        QCOMPARE(shown(form, QLatin1String(name)), QLatin1String(value));
    // Three switches explain this list: authentication is off, auto wrap is off, and personal
    // sending is chosen, which leaves the BCC and third-party fields closed.
    for (const char *off : {"UsernameTextBox", "PasswordTextBox", "AuthModeComboBox",
                            "PipelineCheckBox", "NoAuthCheckBox", "Label5", "Label6", "AuthLabel",
                            "WrapTextBox", "WrapUpDown", "BCCFieldTextBox", "ThirdFieldComboBox",
                            "ThirdPathTextBox", "ThirdCommandButton"})
        QVERIFY2(!enabled(form, off), off);
    // The content-encoding interlock does not run at load: auto wrap stays offered.
    QVERIFY(enabled(form, "AutoWrapCheckBox"));
    QVERIFY(enabled(form, "ToFieldComboBox"));
    // The counts are fixed numbers, so adding or removing an entry in either list means changing
    // them here.
    QCOMPARE(form.findChild<QComboBox *>("CharSetComboBox")->count(), 37);
    QCOMPARE(form.findChild<QComboBox *>("ToFieldComboBox")->count(), 18);
    QCOMPARE(form.findChild<QLineEdit *>("PasswordTextBox")->echoMode(), QLineEdit::Password);
    // The path can only come from the folder browser behind ThirdCommandButton.
    QVERIFY(form.findChild<QLineEdit *>("ThirdPathTextBox")->isReadOnly());
    form.show();
    // QApplication::focusWidget() is null until a window of the application is active, so the
    // focus check has to wait for that.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), form.findChild<QWidget *>("FullNameTextBox"));
}

// Values that match no choice must not stop the form from opening. Lists go blank, while switches
// and modes fall back.
void TestEmailManager::storedValuesOutsideTheLists()
{
    RecordingSettingsStore &s = *m_fixture.store;
    const QString a = QStringLiteral("Account");
    // Name, address and server are there so that the OK further down passes the form's checks.
    s.SaveSetting(a, "Name", "Ann");
    s.SaveSetting(a, "Email", "ann@example.org");
    s.SaveSetting(a, "Server", "mail.example.org");
    s.SaveSetting(a, "Timeout", "05");
    // Case counts: "bulk" is not "Bulk", so personal sending is chosen, and "base 64" is not "Base
    // 64", so the list shows nothing.
    s.SaveSetting(a, "Method", "bulk");
    s.SaveSetting(a, "Encoding", "base 64");
    s.SaveSetting(a, "CharSet", "Klingon");
    // Only "1" switches authentication on; "yes" reads as off.
    s.SaveSetting(a, "Auth", "yes");
    s.SaveSetting(a, "TextPart", "0");
    EmailManagerForm form;
    QCOMPARE(shown(form, "TimeoutTextBox"), QStringLiteral("05"));
    // The unit goes by the text and not by the number, and here too "05" is plural.
    QCOMPARE(shown(form, "Label"), QStringLiteral("Minutes"));
    QCOMPARE(shown(form, "PersonalRadioButton"), QStringLiteral("1"));
    QCOMPARE(shown(form, "ContentEncodingComboBox"), QString());
    QCOMPARE(shown(form, "CharSetComboBox"), QString());
    QCOMPARE(shown(form, "AuthCheckBox"), QStringLiteral("0"));
    QCOMPARE(shown(form, "TextPartCheckBox"), QStringLiteral("0"));

    // "05" passes the range check as 5, and blank lists raise no message.
    click(form, "OKButton");
    QVERIFY2(m_fixture.prompts->messages().isEmpty(),
             qPrintable(m_fixture.prompts->messages().join(u'|')));
    // What the lists then hold is what OK stores; the time-out stays as typed.
    QCOMPARE(m_fixture.account("Encoding"), QString());
    QCOMPARE(m_fixture.account("CharSet"), QString());
    QCOMPARE(m_fixture.account("Timeout"), QStringLiteral("05"));
    // The unknown "bulk" is replaced by the mode the form fell back to.
    QCOMPARE(m_fixture.account("Method"), QStringLiteral("Personal"));
}

// Switching authentication off empties the login and resets its options, in the form at once and
// in the store with OK.
void TestEmailManager::authenticationOffEmptiesAndResets()
{
    const QString a = QStringLiteral("Account");
    m_fixture.store->SaveSetting(a, "Auth", "1");
    m_fixture.store->SaveSetting(a, "Username", "ann");
    // The password goes through the protected setting functions and the other values straight into
    // the store. The form has to read both.
    Platform::saveProtectedSetting(a, "Password", "secret");
    m_fixture.store->SaveSetting(a, "AuthMode", "NTLM");
    m_fixture.store->SaveSetting(a, "Pipeline", "1");
    m_fixture.store->SaveSetting(a, "NoAuth", "1");
    EmailManagerForm form;
    QCOMPARE(shown(form, "UsernameTextBox"), QStringLiteral("ann"));
    QCOMPARE(shown(form, "PasswordTextBox"), QStringLiteral("secret"));
    QCOMPARE(shown(form, "AuthModeComboBox"), QStringLiteral("NTLM"));
    QVERIFY(enabled(form, "UsernameTextBox") && enabled(form, "AuthLabel"));

    set(form, "AuthCheckBox", "0");
    // The fields are emptied, not just disabled, so ticking the box again does not bring the old
    // login back.
    QCOMPARE(shown(form, "UsernameTextBox"), QString());
    QCOMPARE(shown(form, "PasswordTextBox"), QString());
    QCOMPARE(shown(form, "AuthModeComboBox"), QStringLiteral("AUTH LOGIN"));
    QCOMPARE(shown(form, "PipelineCheckBox"), QStringLiteral("0"));
    QCOMPARE(shown(form, "NoAuthCheckBox"), QStringLiteral("0"));
    QVERIFY(!enabled(form, "PasswordTextBox") && !enabled(form, "Label6"));

    // Ticking again enables the fields and keeps what they hold.
    set(form, "AuthCheckBox", "1");
    QVERIFY(enabled(form, "PasswordTextBox") && enabled(form, "NoAuthCheckBox"));
    QCOMPARE(shown(form, "AuthModeComboBox"), QStringLiteral("AUTH LOGIN"));
    set(form, "AuthCheckBox", "0");

    set(form, "FullNameTextBox", "Ann");
    set(form, "EmailTextBox", "ann@example.org");
    set(form, "ServerTextBox", "mail.example.org");
    // The form now has a name, an address and a server, and with authentication off the empty
    // username and password are not asked for.
    click(form, "OKButton");
    QCOMPARE(m_fixture.account("Auth"), QStringLiteral("0"));
    QCOMPARE(m_fixture.account("Username"), QString());
    // The stored password is overwritten with an empty one, so switching authentication off also
    // removes the secret from the settings.
    QCOMPARE(Platform::protectedSetting(a, "Password"), QString());
    QCOMPARE(m_fixture.account("AuthMode"), QStringLiteral("AUTH LOGIN"));
    QCOMPARE(m_fixture.account("Pipeline"), QStringLiteral("0"));
    QCOMPARE(m_fixture.account("NoAuth"), QStringLiteral("0"));
}

// Two switches guard the wrap width: the content encoding must be "None" before auto wrap can be
// ticked, and auto wrap must be ticked before the width can be edited.
void TestEmailManager::encodingAndWrapInterlocks()
{
    EmailManagerForm form;
    set(form, "ContentEncodingComboBox", "None");
    set(form, "AutoWrapCheckBox", "1");
    // Both conditions hold for the first time here.
    QVERIFY(enabled(form, "WrapTextBox") && enabled(form, "WrapUpDown"));
    set(form, "WrapTextBox", "100");

    set(form, "ContentEncodingComboBox", "Quoted Printable");
    // Leaving "None" unticks auto wrap and puts the width back from 100 to 76, so no odd width
    // stays behind in a closed box.
    QCOMPARE(shown(form, "AutoWrapCheckBox"), QStringLiteral("0"));
    QCOMPARE(shown(form, "WrapTextBox"), QStringLiteral("76"));
    QVERIFY(!enabled(form, "AutoWrapCheckBox") && !enabled(form, "WrapTextBox")
            && !enabled(form, "WrapUpDown") && !enabled(form, "Label16"));
    set(form, "ContentEncodingComboBox", "None");
    set(form, "AutoWrapCheckBox", "1");
    set(form, "ContentEncodingComboBox", "Base 64");
    // "Base 64" closes the wrap controls just as "Quoted Printable" does.
    QVERIFY(!enabled(form, "WrapTextBox") && !enabled(form, "WrapUpDown"));

    // "None" again offers auto wrap alone; ticking it opens the wrap box.
    set(form, "ContentEncodingComboBox", "None");
    QVERIFY(enabled(form, "AutoWrapCheckBox") && enabled(form, "Label16"));
    QVERIFY(!enabled(form, "WrapTextBox"));
    set(form, "AutoWrapCheckBox", "1");
    QVERIFY(enabled(form, "WrapTextBox"));
    set(form, "WrapTextBox", "90");
    set(form, "AutoWrapCheckBox", "0");
    // Unticking auto wrap alone also resets the width, here from 90 to 76.
    QCOMPARE(shown(form, "WrapTextBox"), QStringLiteral("76"));
    QVERIFY(!enabled(form, "WrapUpDown"));

    // Only the exact text "1" is singular. An empty box and "01" both give "Minutes", though "01"
    // is the same number.
    for (const auto &[text, unit] : QList<QPair<const char *, const char *>>{
             {"1", "Minute"}, {"2", "Minutes"}, {"", "Minutes"}, {"10", "Minutes"},
             {"01", "Minutes"}}) {
        set(form, "TimeoutTextBox", QLatin1String(text));
        QCOMPARE(shown(form, "Label"), QLatin1String(unit));
    }
}

// Each box has to drop everything but digits, typed or inserted, and still obey editing keys.
void TestEmailManager::numberBoxesTakeDigitsOnly()
{
    EmailManagerForm form;
    for (const auto &[name, max] : QList<QPair<const char *, int>>{
             {"PortTextBox", 5}, {"TimeoutTextBox", 2}, {"WrapTextBox", 3}}) {
        auto *box = form.findChild<QLineEdit *>(QLatin1String(name));
        // The wrap box starts disabled, and Qt gives a disabled widget no key presses.
        box->setEnabled(true);
        box->clear();
        // The keys arrive one by one: "1" and "2" stay, while the letter, the dash and the blank
        // are dropped. Two digits also fit the shortest box, whose limit is 2.
        QTest::keyClicks(box, QStringLiteral("1a-2 "));
        QCOMPARE(box->text(), QStringLiteral("12"));
        // Backspace must get past the digit filter.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("1"));
        // A paste goes through the same filter: no letter gets in.
        box->insert(QStringLiteral("x"));
        QCOMPARE(box->text(), QStringLiteral("1"));
        box->insert(QStringLiteral("0x"));
        // Only the letter is ruled out. Whether the "0" of the same paste stays is left open.
        QVERIFY2(!box->text().contains(u'x'), qPrintable(box->text()));
        // The lengths fit the largest accepted values: 65535 for the port, 10 for the time-out and
        // 128 for the wrap width.
        QCOMPARE(box->maxLength(), max);
    }
}

// The arrow keys in the time-out box step its value by one and stop at 1 and 10.
void TestEmailManager::upDownStepsWithinItsRange()
{
    EmailManagerForm form;
    auto *timeout = form.findChild<QLineEdit *>("TimeoutTextBox");
    // The box holds its default of 1, the lower end, so Down changes nothing.
    QTest::keyClick(timeout, Qt::Key_Down);
    QCOMPARE(timeout->text(), QStringLiteral("1"));
    QTest::keyClick(timeout, Qt::Key_Up);
    QCOMPARE(timeout->text(), QStringLiteral("2"));
    // The unit follows a step in the same way as typed text.
    QCOMPARE(shown(form, "Label"), QStringLiteral("Minutes"));
    timeout->setText(QStringLiteral("10"));
    QTest::keyClick(timeout, Qt::Key_Up);
    QCOMPARE(timeout->text(), QStringLiteral("10"));
    // A step reads the text as a number and writes it back plain: "05" is 5, and one up is "6",
    // without the zero.
    timeout->setText(QStringLiteral("05"));
    QTest::keyClick(timeout, Qt::Key_Up);
    QCOMPARE(timeout->text(), QStringLiteral("6"));
}

// Each of the three send modes opens its own fields and closes those of the other two, both when
// loaded from the store and when clicked.
void TestEmailManager::sendModeChoosesItsFields()
{
    m_fixture.store->SaveSetting("Account", "Method", "Third");
    m_fixture.store->SaveSetting("Account", "ThirdField", "Merak Mail Server");
    EmailManagerForm form;
    QCOMPARE(shown(form, "ThirdRadioButton"), QStringLiteral("1"));
    QCOMPARE(shown(form, "ThirdFieldComboBox"), QStringLiteral("Merak Mail Server"));
    QVERIFY(enabled(form, "ThirdCommandButton") && enabled(form, "ThirdFieldComboBox"));
    QVERIFY(!enabled(form, "ToFieldComboBox") && !enabled(form, "BCCFieldTextBox"));
    set(form, "BulkRadioButton", "1");
    QVERIFY(enabled(form, "BCCFieldTextBox") && enabled(form, "Label9"));
    QVERIFY(!enabled(form, "ThirdCommandButton"));
    set(form, "PersonalRadioButton", "1");
    QVERIFY(enabled(form, "ToFieldComboBox") && !enabled(form, "BCCFieldTextBox")
            && !enabled(form, "Label11"));
}

// Rows for checks(), which Qt Test pairs with this function by name. Each row lists edits to a
// valid form, the tab open when OK is clicked, and the message, tab and focus expected. An empty
// message means that OK succeeds.
void TestEmailManager::checks_data()
{
    QTest::addColumn<QStringList>("edits");      // "Control=value", in order
    QTest::addColumn<int>("startTab");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("tab");                // -1: the tab stays
    QTest::addColumn<QString>("focus");

    const int same = -1;
    // Two boxes are empty, but only the name is reported: the checks run in order and stop at the
    // first that fails.
    QTest::newRow("1 name") << QStringList{"FullNameTextBox=", "PortTextBox="} << 2
                            << "Please enter your name." << 0 << "FullNameTextBox";
    // The address has no dot after the "@" and is refused.
    QTest::newRow("2 address") << QStringList{"EmailTextBox=ann@example"} << 1
                               << "Invalid email address." << 0 << "EmailTextBox";
    QTest::newRow("3 server") << QStringList{"ServerTextBox="} << 2
                              << "Please enter your mail server." << 0 << "ServerTextBox";
    QTest::newRow("4 port") << QStringList{"PortTextBox="} << 2 << "Please enter your port."
                            << 0 << "PortTextBox";
    QTest::newRow("6 port 0") << QStringList{"PortTextBox=0"} << 1
                              << "Please enter a valid port." << 0 << "PortTextBox";
    // One above the highest port, and still within the five characters the box takes.
    QTest::newRow("6 port 65536") << QStringList{"PortTextBox=65536"} << 0
                                  << "Please enter a valid port." << 0 << "PortTextBox";
    // The box has to be ticked before the password is set, because unticking is what empties it.
    QTest::newRow("7 username") << QStringList{"AuthCheckBox=1", "PasswordTextBox=pw"} << 2
                                << "You must enter the username." << 0 << "UsernameTextBox";
    QTest::newRow("8 password") << QStringList{"AuthCheckBox=1", "UsernameTextBox=ann"} << 1
                                << "You must enter the password." << 0 << "PasswordTextBox";
    // The tab is expected to stay, whichever it was: the time-out rows start from tabs 2 and 0.
    QTest::newRow("9 timeout") << QStringList{"TimeoutTextBox="} << 2
                               << "Please enter your timeout." << same << "TimeoutTextBox";
    QTest::newRow("11 timeout 0") << QStringList{"TimeoutTextBox=0"} << 2
                                  << "Please enter a valid timeout." << same << "TimeoutTextBox";
    QTest::newRow("11 timeout 11") << QStringList{"TimeoutTextBox=11"} << 0
                                   << "Please enter a valid timeout." << same << "TimeoutTextBox";
    QTest::newRow("12 BCC field") << QStringList{"BulkRadioButton=1", "BCCFieldTextBox="} << 2
                                  << "You must enter the BCC Field." << 1 << "BCCFieldTextBox";
    // The focus goes to the browse button, as the path box itself is read-only.
    QTest::newRow("13 queue directory") << QStringList{"ThirdRadioButton=1"} << 0
                                        << "You must enter the queue directory." << 1
                                        << "ThirdCommandButton";
    // The order of the edits matters: the encoding must be "None" before auto wrap is ticked, and
    // the width comes last, since the interlocks put 76 back.
    QTest::newRow("14 wrap") << QStringList{"ContentEncodingComboBox=None", "AutoWrapCheckBox=1",
                                            "WrapTextBox="}
                             << 1 << "Please enter your wrap characters." << same << "WrapTextBox";
    // One below the smallest width, 32.
    QTest::newRow("16 wrap 31") << QStringList{"ContentEncodingComboBox=None",
                                               "AutoWrapCheckBox=1", "WrapTextBox=31"}
                                << 2 << "Please enter a valid wrap characters." << same
                                << "WrapTextBox";
    // One above the largest width, 128.
    QTest::newRow("16 wrap 129") << QStringList{"ContentEncodingComboBox=None",
                                                "AutoWrapCheckBox=1", "WrapTextBox=129"}
                                 << 0 << "Please enter a valid wrap characters." << same
                                 << "WrapTextBox";
    // The bounds themselves pass, and so do blanks in a name.
    QTest::newRow("bounds pass") << QStringList{"FullNameTextBox= ", "PortTextBox=65535",
                                                "TimeoutTextBox=10", "ContentEncodingComboBox=None",
                                                "AutoWrapCheckBox=1", "WrapTextBox=128"}
                                 << 1 << QString() << same << QString();
    QTest::newRow("lower bounds pass") << QStringList{"PortTextBox=1", "TimeoutTextBox=1",
                                                      "ContentEncodingComboBox=None",
                                                      "AutoWrapCheckBox=1", "WrapTextBox=32"}
                                       << 1 << QString() << same << QString();
}

// Starts from a form that would pass, applies the edits of the row, and clicks OK once.
void TestEmailManager::checks()
{
    QFETCH(QStringList, edits);
    QFETCH(int, startTab);
    QFETCH(QString, message);
    QFETCH(int, tab);
    QFETCH(QString, focus);

    EmailManagerForm form;
    set(form, "FullNameTextBox", "Ann Lee");
    set(form, "EmailTextBox", "ann@example.org");
    set(form, "ServerTextBox", "mail.example.org");
    // Splits at the first "=": "PortTextBox=0" gives the name "PortTextBox" and the value "0", and
    // "PortTextBox=" gives an empty value.
    for (const QString &edit : edits)
        set(form, edit.section(u'=', 0, 0), edit.section(u'=', 1));
    // Set after the edits, so any change of tab seen later comes from OK.
    form.findChild<QTabWidget *>("TabControl")->setCurrentIndex(startTab);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    click(form, "OKButton");
    if (message.isEmpty()) {
        QVERIFY2(m_fixture.prompts->messages().isEmpty(),
                 qPrintable(m_fixture.prompts->messages().join(u'|')));
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        return;
    }
    // Exactly one message, however many boxes are wrong.
    QCOMPARE(m_fixture.prompts->messages(), QStringList{message});
    QCOMPARE(m_fixture.prompts->asked().first().icon, MessageIcon::Exclamation);
    // The "::" is needed because the fetched column of the same name hides the helper.
    QCOMPARE(::tab(form), tab < 0 ? startTab : tab);
    QVERIFY(form.isVisible());
    // Checked by itself first, because the next line uses the pointer.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A refused OK must not have stored a part of the account: the checks come before the first
    // write.
    QVERIFY(m_fixture.store->writes.isEmpty());
}

// OK writes the full set of keys, in a fixed order and also for modes not in use, and then tells
// the composer.
void TestEmailManager::okWritesTheAccount()
{
    EmailManagerForm form;
    set(form, "FullNameTextBox", "Ann Lee");
    set(form, "EmailTextBox", "ann@example.org");
    set(form, "ServerTextBox", "mail.example.org");
    set(form, "PortTextBox", "0025");
    set(form, "AuthCheckBox", "1");
    set(form, "UsernameTextBox", "ann");
    set(form, "PasswordTextBox", "pw");
    set(form, "AuthModeComboBox", "CRAM MD5");
    set(form, "BulkRadioButton", "1");
    set(form, "NotifyComboBox", "Do not notify me");
    click(form, "OKButton");
    QVERIFY(!form.isVisible());

    const QStringList order = {
        "Name", "Email", "Server", "Port", "Auth", "Username", "Password", "AuthMode",
        "Pipeline", "NoAuth", "Boundary", "Timeout", "Method", "ToField", "BCCField",
        "ThirdField", "ThirdPath", "HeaderEncoding", "Encoding", "AttachmentEncoding",
        "CharSet", "AutoWrap", "Wrap", "TextPart", "Extended", "DSNNotify", "DSNReturn"};
    QStringList expected;
    for (const QString &key : order)
        expected << QStringLiteral("Account\\") + key;
    // Comparing the whole log catches a key that is missing, extra, written twice or out of order.
    // Each entry is the section, a backslash and the key.
    QCOMPARE(m_fixture.store->writes, expected);
    // The port is checked as a number but stored as typed, with its zeros.
    QCOMPARE(m_fixture.account("Port"), QStringLiteral("0025"));
    QCOMPARE(m_fixture.account("Auth"), QStringLiteral("1"));
    QCOMPARE(m_fixture.account("AuthMode"), QStringLiteral("CRAM MD5"));
    QCOMPARE(m_fixture.account("Method"), QStringLiteral("Bulk"));
    QCOMPARE(m_fixture.account("BCCField"), QStringLiteral("Group"));
    QCOMPARE(m_fixture.account("HeaderEncoding"), QStringLiteral("None"));
    QCOMPARE(m_fixture.account("DSNNotify"), QStringLiteral("Do not notify me"));
    QCOMPARE(m_fixture.account("TextPart"), QStringLiteral("1"));
    // The composer takes name and address joined into one sender text, and the mode under a longer
    // name than the store: "Bulk" becomes "Bulk Sending".
    QCOMPARE(m_fixture.composer->from, QStringLiteral("Ann Lee <ann@example.org>"));
    QCOMPARE(m_fixture.composer->method, QStringLiteral("Bulk Sending"));

    // Cancel writes nothing, whatever was changed.
    m_fixture.store->writes.clear();
    // A second form reads what the first one stored, which shows that the values survive the round
    // trip.
    EmailManagerForm again;
    QCOMPARE(shown(again, "BulkRadioButton"), QStringLiteral("1"));
    set(again, "FullNameTextBox", "Someone Else");
    click(again, "CancelButton");
    QVERIFY(m_fixture.store->writes.isEmpty());
    QCOMPARE(m_fixture.account("Name"), QStringLiteral("Ann Lee"));
}

// Covers the change from a plain to a protected password, which takes no more than opening the
// dialog and clicking OK.
void TestEmailManager::passwordIsStoredProtected()
{
    // An older version kept the password as plain text: it is shown, and the
    // next OK stores it protected.
    m_fixture.store->SaveSetting("Account", "Auth", "1");
    m_fixture.store->SaveSetting("Account", "Username", "ann");
    m_fixture.store->SaveSetting("Account", "Password", "plain old");
    EmailManagerForm form;
    QCOMPARE(shown(form, "PasswordTextBox"), QStringLiteral("plain old"));
    set(form, "FullNameTextBox", "Ann");
    set(form, "EmailTextBox", "ann@example.org");
    set(form, "ServerTextBox", "mail.example.org");
    click(form, "OKButton");
    const QString stored = m_fixture.account("Password");
    // Three things have to hold together: the stored text is marked as protected, does not contain
    // the password, and still gives it back when read through Platform.
    QVERIFY(ProtectedData::isProtected(stored));
    QVERIFY(!stored.contains(QLatin1String("plain old")));
    QCOMPARE(Platform::protectedSetting("Account", "Password"), QStringLiteral("plain old"));
    // The password must not turn up in a prompt either.
    for (const ScriptedPrompts::Asked &asked : m_fixture.prompts->asked())
        QVERIFY(!asked.text.contains(QLatin1String("plain old")));
}

// Reset asks first. "No" leaves everything as it was; "Yes" removes the account and closes the
// dialog.
void TestEmailManager::resetAsksFirst()
{
    m_fixture.store->SaveSetting("Account", "Name", "Ann");
    m_fixture.store->SaveSetting("Account", "Email", "ann@example.org");
    m_fixture.composer->from = QStringLiteral("Ann <ann@example.org>");
    m_fixture.composer->method = QStringLiteral("Bulk Sending");
    {
        // The inner block destroys this form before the second is built, so the two answers are
        // tried on separate dialogs.
        EmailManagerForm form;
        form.show();
        m_fixture.prompts->answerMessage(MessageAnswer::No);
        click(form, "ResetButton");
        QCOMPARE(m_fixture.prompts->messages(),
                 QStringList{"You are just about to wipe out all your SMTP settings.\n"
                             "Are you sure you want to proceed?"});
        QCOMPARE(m_fixture.prompts->asked().first().icon, MessageIcon::Question);
        QCOMPARE(m_fixture.prompts->asked().first().buttons, MessageButtons::YesNo);
        // Enter on the question keeps the account.
        QCOMPARE(m_fixture.prompts->asked().first().defaultAnswer, MessageAnswer::No);
        QVERIFY(form.isVisible());
        QCOMPARE(m_fixture.account("Name"), QStringLiteral("Ann"));
        QCOMPARE(m_fixture.composer->from, QStringLiteral("Ann <ann@example.org>"));
    }
    EmailManagerForm form;
    form.show();
    m_fixture.prompts->answerMessage(MessageAnswer::Yes);
    click(form, "ResetButton");
    QVERIFY(!form.isVisible());
    // The keys are gone, not just empty, so the next form opens with its defaults.
    QVERIFY(!m_fixture.store->HasSetting("Account", "Name"));
    QVERIFY(!m_fixture.store->HasSetting("Account", "Email"));
    // Reset clears the sender in the composer but leaves its method alone.
    QCOMPARE(m_fixture.composer->from, QString());
    QCOMPARE(m_fixture.composer->method, QStringLiteral("Bulk Sending"));
}

// The chosen folder is stored with a slash at its end, and cancelling keeps the path already
// there.
void TestEmailManager::queueDirectoryBrowser()
{
    EmailManagerForm form;
    set(form, "ThirdRadioButton", "1");
    m_fixture.prompts->answerFile(QStringLiteral("/var/spool/queue"));
    click(form, "ThirdCommandButton");
    QCOMPARE(shown(form, "ThirdPathTextBox"), QStringLiteral("/var/spool/queue/"));
    QCOMPARE(m_fixture.prompts->asked().last().kind, ScriptedPrompts::Asked::Kind::Folder);
    QCOMPARE(m_fixture.prompts->asked().last().text,
             QStringLiteral("Please select the destination folder."));
    m_fixture.prompts->answerFile(QStringLiteral("/"));
    click(form, "ThirdCommandButton");
    // The root already ends in a slash, so no second one is added.
    QCOMPARE(shown(form, "ThirdPathTextBox"), QStringLiteral("/"));
    // No answer is queued for this click, which the scripted prompts treat as a cancel.
    click(form, "ThirdCommandButton");   // cancelled
    QCOMPARE(shown(form, "ThirdPathTextBox"), QStringLiteral("/"));
}

// The test defined below still runs, because moc takes the slots from the class declaration above.
QTEST_MAIN(TestEmailManager)
#include "tst_emailmanager.moc"

// The settings file on a full disk: OK and Reset each say once that nothing was
// saved, with the system's reason; the dialog stays open with its values, and the
// file and the main window keep what they had.
void TestEmailManager::fullDiskKeepsTheDialog()
{
    FullDisk disk;
    // Without a small disk to fill there is nothing to test, so the test is skipped with the
    // reason.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.reason()));
    // A real settings file is needed, since the failure has to come from the file system. Declared
    // after the disk, the store is destroyed before it.
    IniSettingsStore store(disk.path());
    Platform::setSettings(&store);
    store.SaveSetting("Account", "Name", "Ann");
    store.SaveSetting("Account", "Email", "ann@example.org");
    store.SaveSetting("Account", "Server", "old.example.org");
    // What is left after a reset still needs room of its own.
    store.SaveSetting("Options", "Tips", "1");
    m_fixture.composer->from = QStringLiteral("Ann <ann@example.org>");
    // The old account has to be in the file before the space runs out.
    QVERIFY(disk.fill());
    // Built from the same text the program uses, with the system's wording for ENOSPC and the path
    // of the file.
    const QString message =
        QString::fromLatin1(SettingsSave::FailureText)
            .arg(QString::fromLocal8Bit(std::strerror(ENOSPC)),
                 QDir::toNativeSeparators(store.fileName()));

    EmailManagerForm form;
    form.show();
    set(form, "ServerTextBox", "new.example.org");
    set(form, "FullNameTextBox", "Ann Lee");
    click(form, "OKButton");
    QCOMPARE(m_fixture.prompts->messages(), QStringList(message));
    QCOMPARE(m_fixture.prompts->asked().first().icon, MessageIcon::Exclamation);
    QVERIFY(form.isVisible());
    QCOMPARE(shown(form, "ServerTextBox"), QStringLiteral("new.example.org"));
    QCOMPARE(shown(form, "FullNameTextBox"), QStringLiteral("Ann Lee"));
    // Read from the local store, as m_fixture.account() belongs to the fixture's. After the failed
    // save it still answers with the old values.
    QCOMPARE(store.GetSetting("Account", "Server"), QStringLiteral("old.example.org"));
    QCOMPARE(store.GetSetting("Account", "Name"), QStringLiteral("Ann"));
    QCOMPARE(m_fixture.composer->from, QStringLiteral("Ann <ann@example.org>"));

    // This answers the question Reset asks; the failed removal is then reported on its own.
    m_fixture.prompts->answerMessage(MessageAnswer::Yes);
    click(form, "ResetButton");
    // One message from OK, then the question and the failure from Reset.
    QCOMPARE(m_fixture.prompts->messages().size(), 3);
    QCOMPARE(m_fixture.prompts->messages().last(), message);
    QVERIFY(form.isVisible());
    QCOMPARE(store.GetSetting("Account", "Server"), QStringLiteral("old.example.org"));
    QCOMPARE(m_fixture.composer->from, QStringLiteral("Ann <ann@example.org>"));

    // Space again: the same OK saves, and the next start reads it.
    disk.empty();
    click(form, "OKButton");
    QVERIFY(!form.isVisible());
    // Still three: the save that worked says nothing.
    QCOMPARE(m_fixture.prompts->messages().size(), 3);
    // A new store on the same path reads the file afresh, so the value is known to be on the disk
    // and not just in memory.
    QCOMPARE(IniSettingsStore(disk.path()).GetSetting("Account", "Server"),
             QStringLiteral("new.example.org"));
    QCOMPARE(m_fixture.composer->from, QStringLiteral("Ann Lee <ann@example.org>"));
    // The local store ends with this function, so Platform has to point to the fixture's again.
    Platform::setSettings(m_fixture.store.get());
}
