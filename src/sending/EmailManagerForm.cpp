/*
 * Builds the three-tab account dialog, fills it from the stored settings and hands its contents on
 * when the user confirms. The constructor makes the controls and connects their signals first,
 * then loads the stored texts, because the load relies on some of those connections to open and
 * close fields. The click handlers keep dependent controls in step with their tick, list or radio
 * button. OK and the connection test both read the controls through one snapshot, fields().
 * Checks, storage and the wipe are left to EmailManager, while done() also stops a test still
 * under way.
 */
#include "sending/EmailManagerForm.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Composer.h"
#include "platform/DialogFrame.h"
#include "platform/FilterDigitKey.h"
#include "platform/Platform.h"
#include "platform/TextBoxHook.h"
#include "platform/UpDownControl.h"
#include "platform/UserPrompts.h"
#include "sending/ConnectionTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Sets the object name and gives the widget back, so creation and naming fit in one expression.
// The names are more than labels: okClicked finds the control to focus by the name in
// Refusal::focus, and testSettings looks up "PortTextBox", so a renamed control would silently
// miss its focus.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    return named(new QLabel(text, parent), name);
}

// A maxLength above 0 marks a box for numbers: it gets the length limit and the digit filter. Zero
// leaves a free text box with Qt's own limit. The limit also cuts text set by code, so a stored
// port "123456" would show as "12345".
QLineEdit *textBox(const char *name, QWidget *parent, int maxLength = 0)
{
    auto *box = named(new QLineEdit(parent), name);
    if (maxLength > 0) {
        box->setMaxLength(maxLength);
        FilterDigitKey(box);
    }
    return box;
}

// A drop-down list holds its items and, like the original lists, no choice until
// one is set.
QComboBox *list(const char *name, const QStringList &items, QWidget *parent)
{
    auto *box = named(new QComboBox(parent), name);
    box->setEditable(false);
    box->addItems(items);
    // Adding items to an empty, non-editable QComboBox selects the first one, so the choice is
    // taken back here. Until one is set, currentText() is empty, and fields() passes on that empty
    // text.
    box->setCurrentIndex(-1);
    return box;
}

// A check box takes a stored "1" or "0"; any other text leaves it as it is.
void setTick(QCheckBox *box, const QString &stored)
{
    bool ok = false;
    // " 1 " gives 1 and ticks the box, "0" clears it; "2", "yes" and an empty text change nothing,
    // so the state from build() stays.
    const int value = stored.trimmed().toInt(&ok);
    if (ok && (value == 0 || value == 1))
        box->setChecked(value == 1);
}

// A stored text that is none of the list's items leaves the list as it is.
void setChoice(QComboBox *box, const QString &stored)
{
    const int index = box->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

QString stored(const char *key)
{
    return EmailManager::stored(QLatin1String(key));
}

} // namespace

EmailManagerForm::EmailManagerForm(QWidget *parent)
    : QDialog(parent)
{
    SetUpDialogFrame(this, "EmailManagerForm", QStringLiteral("Email Manager"),
                     QStringLiteral("Email Manager 1.htm"));
    // build() has to come first: load() writes into the controls it makes, and its radio buttons
    // take effect through the toggled connections made at the end of build().
    build();
    load();
    // The tab bar comes first in the focus chain; a user starts by typing the name.
    m_name->setFocus();
}

void EmailManagerForm::build()
{
    m_tabs = named(new QTabWidget(this), "TabControl");

    // ---- Mail Account.
    auto *page1 = new QWidget;
    auto *frame1 = named(new QGroupBox(page1), "Frame1");
    (new QVBoxLayout(page1))->addWidget(frame1);
    auto *g1 = new QGridLayout(frame1);
    m_name = textBox("FullNameTextBox", frame1);
    m_email = textBox("EmailTextBox", frame1);
    m_server = textBox("ServerTextBox", frame1);
    m_port = textBox("PortTextBox", frame1, 5);
    m_timeout = textBox("TimeoutTextBox", frame1, 2);
    m_timeout->setText(QStringLiteral("1"));
    m_timeoutUpDown = named(new UpDownControl(m_timeout, 1, 10, 1, frame1), "TimeoutUpDown");
    m_timeoutUnit = label("Label", QStringLiteral("Minute"), frame1);
    m_auth = named(new QCheckBox(QStringLiteral("My server requires authentication"), frame1),
                   "AuthCheckBox");
    m_userNameLabel = label("Label5", QStringLiteral("Username"), frame1);
    m_userName = textBox("UsernameTextBox", frame1);
    m_passwordLabel = label("Label6", QStringLiteral("Password"), frame1);
    m_password = textBox("PasswordTextBox", frame1);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    m_authModeLabel = label("AuthLabel", QStringLiteral("Authentication Mode :"), frame1);
    m_authMode = list("AuthModeComboBox", EmailManager::authModes(), frame1);
    m_pipeline = named(new QCheckBox(QStringLiteral("Support ESMTP Pipelining"), frame1),
                       "PipelineCheckBox");
    m_noAuth = named(new QCheckBox(QStringLiteral("No Auth in Mail From Command"), frame1),
                     "NoAuthCheckBox");
    m_boundary = named(new QCheckBox(QStringLiteral("Set Unique Boundary Mark Prefix"), frame1),
                       "BoundaryCheckBox");
    m_test = named(new QPushButton(QStringLiteral("Test SMTP Settings"), frame1),
                   "TestPushButton");
    m_test->setAutoDefault(false);

    auto *timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(m_timeout);
    timeoutRow->addWidget(m_timeoutUpDown);
    timeoutRow->addWidget(m_timeoutUnit);
    timeoutRow->addStretch();
    m_timeout->setFixedWidth(40);
    m_port->setFixedWidth(64);
    g1->addWidget(label("Label1", QStringLiteral("Name :"), frame1), 0, 0);
    g1->addWidget(m_name, 0, 1, 1, 3);
    g1->addWidget(label("Label2", QStringLiteral("Email :"), frame1), 1, 0);
    g1->addWidget(m_email, 1, 1, 1, 3);
    g1->addWidget(label("Label3", QStringLiteral("Mail Server :"), frame1), 2, 0);
    g1->addWidget(m_server, 2, 1, 1, 3);
    g1->addWidget(label("Label4", QStringLiteral("Port :"), frame1), 3, 0);
    g1->addWidget(m_port, 3, 1, Qt::AlignLeft);
    g1->addWidget(label("Label7", QStringLiteral("Timeout :"), frame1), 3, 2, Qt::AlignRight);
    g1->addLayout(timeoutRow, 3, 3);
    g1->addWidget(m_auth, 4, 0, 1, 4);
    g1->addWidget(m_userNameLabel, 5, 0);
    g1->addWidget(m_userName, 5, 1, 1, 3);
    g1->addWidget(m_passwordLabel, 6, 0);
    g1->addWidget(m_password, 6, 1, 1, 3);
    g1->addWidget(m_authModeLabel, 7, 0);
    g1->addWidget(m_authMode, 7, 1, 1, 3);
    g1->addWidget(m_pipeline, 8, 0, 1, 2);
    g1->addWidget(m_noAuth, 8, 2, 1, 2);
    g1->addWidget(m_boundary, 9, 0, 1, 2);
    g1->addWidget(m_test, 9, 2, 1, 2, Qt::AlignRight);
    // addTab() makes the page, until now without a parent, a child of the tab widget. The order of
    // the three addTab() calls must match EmailManager::Tab (0, 1, 2), since okClicked uses that
    // value as the tab index.
    m_tabs->addTab(page1, QStringLiteral("Mail Account"));

    // ---- Send Mode.
    auto *page2 = new QWidget;
    auto *frame2 = named(new QGroupBox(page2), "Frame2");
    (new QVBoxLayout(page2))->addWidget(frame2);
    auto *g2 = new QGridLayout(frame2);
    m_personal = named(new QRadioButton(QStringLiteral("Personal Sending"), frame2),
                       "PersonalRadioButton");
    m_bulk = named(new QRadioButton(QStringLiteral("Bulk Sending"), frame2), "BulkRadioButton");
    m_third = named(new QRadioButton(QStringLiteral("3rd Party Sending"), frame2),
                    "ThirdRadioButton");
    m_toFieldLabel = label("Label8", QStringLiteral("To Field :"), frame2);
    m_toField = list("ToFieldComboBox", EmailManager::toFields(), frame2);
    m_bccFieldLabel = label("Label9", QStringLiteral("BCC Field :"), frame2);
    m_bccField = textBox("BCCFieldTextBox", frame2);
    m_thirdFieldLabel = label("Label10", QStringLiteral("Queuing Agent :"), frame2);
    m_thirdField = list("ThirdFieldComboBox", EmailManager::queuingAgents(), frame2);
    m_thirdPathLabel = label("Label11", QStringLiteral("Queue Directory :"), frame2);
    m_thirdPath = textBox("ThirdPathTextBox", frame2);
    m_thirdPath->setReadOnly(true);
    m_browse = named(new QPushButton(QStringLiteral("..."), frame2), "ThirdCommandButton");
    m_browse->setAutoDefault(false);
    m_browse->setFixedWidth(32);
    g2->addWidget(m_personal, 0, 0, 1, 3);
    g2->addWidget(m_toFieldLabel, 1, 0);
    g2->addWidget(m_toField, 1, 1, 1, 2);
    g2->addWidget(m_bulk, 2, 0, 1, 3);
    g2->addWidget(m_bccFieldLabel, 3, 0);
    g2->addWidget(m_bccField, 3, 1, 1, 2);
    g2->addWidget(m_third, 4, 0, 1, 3);
    g2->addWidget(m_thirdFieldLabel, 5, 0);
    g2->addWidget(m_thirdField, 5, 1, 1, 2);
    g2->addWidget(m_thirdPathLabel, 6, 0);
    g2->addWidget(m_thirdPath, 6, 1);
    g2->addWidget(m_browse, 6, 2);
    g2->setRowStretch(7, 1);
    m_tabs->addTab(page2, QStringLiteral("Send Mode"));

    // ---- Message Settings.
    auto *page3 = new QWidget;
    auto *frame3 = named(new QGroupBox(page3), "Frame3");
    (new QVBoxLayout(page3))->addWidget(frame3);
    auto *g3 = new QGridLayout(frame3);
    m_headerEncoding = list("HeaderEncodingComboBox", EmailManager::encodings(), frame3);
    m_contentEncoding = list("ContentEncodingComboBox", EmailManager::encodings(), frame3);
    m_attachmentEncoding = list("AttachmentEncodingComboBox", EmailManager::encodings(), frame3);
    m_charSet = list("CharSetComboBox", EmailManager::charSets(), frame3);
    m_autoWrap = named(new QCheckBox(QStringLiteral("Auto wrap text at"), frame3),
                       "AutoWrapCheckBox");
    m_wrap = textBox("WrapTextBox", frame3, 3);
    m_wrap->setText(QStringLiteral("76"));
    m_wrap->setFixedWidth(48);
    m_wrapUpDown = named(new UpDownControl(m_wrap, 32, 128, 76, frame3), "WrapUpDown");
    m_wrapUnit = label("Label16", QStringLiteral("Characters"), frame3);
    m_textPart = named(
        new QCheckBox(QStringLiteral("Automatically generate the text part for messages"), frame3),
        "TextPartCheckBox");
    m_extended = named(
        new QCheckBox(QStringLiteral("Enable extended international character set support"),
                      frame3),
        "ExtendedCheckBox");
    m_notify = list("NotifyComboBox", EmailManager::notifyFlags(), frame3);
    m_return = list("ReturnComboBox", EmailManager::returnFlags(), frame3);
    auto *wrapRow = new QHBoxLayout;
    wrapRow->addWidget(m_autoWrap);
    wrapRow->addWidget(m_wrap);
    wrapRow->addWidget(m_wrapUpDown);
    wrapRow->addWidget(m_wrapUnit);
    wrapRow->addStretch();
    g3->addWidget(label("Label12", QStringLiteral("Header Encoding :"), frame3), 0, 0);
    g3->addWidget(m_headerEncoding, 0, 1);
    g3->addWidget(label("Label13", QStringLiteral("Content Encoding :"), frame3), 1, 0);
    g3->addWidget(m_contentEncoding, 1, 1);
    g3->addWidget(label("Label14", QStringLiteral("Attachment Encoding :"), frame3), 2, 0);
    g3->addWidget(m_attachmentEncoding, 2, 1);
    g3->addWidget(label("Label15", QStringLiteral("Character Set :"), frame3), 3, 0);
    g3->addWidget(m_charSet, 3, 1);
    g3->addLayout(wrapRow, 4, 0, 1, 2);
    g3->addWidget(m_textPart, 5, 0, 1, 2);
    g3->addWidget(m_extended, 6, 0, 1, 2);
    g3->addWidget(label("Label17", QStringLiteral("Delivery Status Notify Flag :"), frame3), 7, 0);
    g3->addWidget(m_notify, 7, 1);
    g3->addWidget(label("Label18", QStringLiteral("Delivery Status Return Flag :"), frame3), 8, 0);
    g3->addWidget(m_return, 8, 1);
    m_tabs->addTab(page3, QStringLiteral("Message Settings"));

    auto *ok = named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    ok->setDefault(true);
    auto *cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    cancel->setAutoDefault(false);
    auto *reset = named(new QPushButton(QStringLiteral("Reset"), this), "ResetButton");
    reset->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(reset);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Personal Sending is chosen until the load says otherwise.
    m_personal->setChecked(true);
    // No toggled connection exists yet, so checking the button alone would not set which fields
    // are enabled; the call does it.
    personalClicked();

    // setChecked() does not emit clicked, so load() has to call authClicked and autoWrapClicked
    // itself.
    connect(m_auth, &QCheckBox::clicked, this, &EmailManagerForm::authClicked);
    connect(m_timeout, &QLineEdit::textChanged, this, &EmailManagerForm::timeoutChanged);
    connect(m_contentEncoding, &QComboBox::activated, this,
            &EmailManagerForm::contentEncodingClicked);
    connect(m_autoWrap, &QCheckBox::clicked, this, &EmailManagerForm::autoWrapClicked);
    // toggled also fires on setChecked(), which lets load() switch the mode by checking a button.
    // Changing from Personal to Bulk emits it twice, off for one and on for the other; the test
    // lets only the newly checked button act.
    connect(m_personal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            personalClicked();
    });
    connect(m_bulk, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            bulkClicked();
    });
    connect(m_third, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            thirdClicked();
    });
    connect(m_browse, &QPushButton::clicked, this, &EmailManagerForm::browseForQueueDirectory);
    connect(m_test, &QPushButton::clicked, this, &EmailManagerForm::testSettings);
    connect(ok, &QPushButton::clicked, this, &EmailManagerForm::okClicked);
    connect(reset, &QPushButton::clicked, this, &EmailManagerForm::resetClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the stored texts into the controls. The order matters where a handler runs between the
// assignments, as it may clear or reset what was set before it.
void EmailManagerForm::load()
{
    // The lists are filled as they are made; these boxes show no context menu.
    for (QLineEdit *box : {m_port, m_timeout, m_thirdPath, m_wrap})
        HookTextBox(box);

    m_name->setText(stored("Name"));
    m_email->setText(stored("Email"));
    m_server->setText(stored("Server"));
    m_port->setText(stored("Port"));
    setTick(m_auth, stored("Auth"));
    m_userName->setText(stored("Username"));
    m_password->setText(stored("Password"));
    setChoice(m_authMode, stored("AuthMode"));
    // With Auth off this empties the user name and password just loaded and puts the mode back to
    // "AUTH LOGIN". Pipeline and NoAuth are loaded after it, so their stored ticks are not cleared
    // by it.
    authClicked();
    setTick(m_pipeline, stored("Pipeline"));
    setTick(m_noAuth, stored("NoAuth"));
    setTick(m_boundary, stored("Boundary"));
    m_timeout->setText(stored("Timeout"));
    timeoutChanged();
    const QString method = stored("Method");
    // Personal is already checked from build(), so no toggled signal would come and the handler is
    // called directly. Bulk and Third act through their signal, and an unknown method leaves
    // Personal in place.
    if (method == QLatin1String("Personal"))
        personalClicked();
    else if (method == QLatin1String("Bulk"))
        m_bulk->setChecked(true);
    else if (method == QLatin1String("Third"))
        m_third->setChecked(true);
    setChoice(m_toField, stored("ToField"));
    m_bccField->setText(stored("BCCField"));
    setChoice(m_thirdField, stored("ThirdField"));
    m_thirdPath->setText(stored("ThirdPath"));
    setChoice(m_headerEncoding, stored("HeaderEncoding"));
    setChoice(m_contentEncoding, stored("Encoding"));
    setChoice(m_attachmentEncoding, stored("AttachmentEncoding"));
    setChoice(m_charSet, stored("CharSet"));
    setTick(m_autoWrap, stored("AutoWrap"));
    m_wrap->setText(stored("Wrap"));
    // Runs after both values are in: with AutoWrap "0" and Wrap "100" the box ends up disabled at
    // 76, and with AutoWrap "1" it keeps 100 and is enabled.
    autoWrapClicked();
    setTick(m_textPart, stored("TextPart"));
    setTick(m_extended, stored("Extended"));
    setChoice(m_notify, stored("DSNNotify"));
    setChoice(m_return, stored("DSNReturn"));
}

// A snapshot that includes disabled controls: a BCC text entered under Bulk is still returned
// after a change to Personal. Nothing is trimmed or checked here.
AccountFields EmailManagerForm::fields() const
{
    AccountFields f;
    f.name = m_name->text();
    f.email = m_email->text();
    f.server = m_server->text();
    f.port = m_port->text();
    f.timeout = m_timeout->text();
    f.auth = m_auth->isChecked();
    f.userName = m_userName->text();
    f.password = m_password->text();
    f.authMode = m_authMode->currentText();
    f.pipeline = m_pipeline->isChecked();
    f.noAuth = m_noAuth->isChecked();
    f.boundary = m_boundary->isChecked();
    // Personal is the fallback when neither other button is checked. The three words must match
    // those load() compares, or the choice would be lost on the next opening.
    f.method = m_bulk->isChecked()    ? QStringLiteral("Bulk")
               : m_third->isChecked() ? QStringLiteral("Third")
                                      : QStringLiteral("Personal");
    f.toField = m_toField->currentText();
    f.bccField = m_bccField->text();
    f.thirdField = m_thirdField->currentText();
    f.thirdPath = m_thirdPath->text();
    f.headerEncoding = m_headerEncoding->currentText();
    f.encoding = m_contentEncoding->currentText();
    f.attachmentEncoding = m_attachmentEncoding->currentText();
    f.charSet = m_charSet->currentText();
    f.autoWrap = m_autoWrap->isChecked();
    f.wrap = m_wrap->text();
    f.textPart = m_textPart->isChecked();
    f.extended = m_extended->isChecked();
    f.dsnNotify = m_notify->currentText();
    f.dsnReturn = m_return->currentText();
    return f;
}

// Opens or closes the sign-in controls with the tick. Turning it off discards their contents, so
// ticking it again brings back empty boxes and not the earlier name and password.
void EmailManagerForm::authClicked()
{
    const bool on = m_auth->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_userNameLabel, m_passwordLabel, m_authModeLabel, m_userName, m_password,
             m_authMode, m_pipeline, m_noAuth})
        w->setEnabled(on);
    if (on)
        return;
    m_userName->clear();
    m_password->clear();
    setChoice(m_authMode, QStringLiteral("AUTH LOGIN"));
    m_pipeline->setChecked(false);
    m_noAuth->setChecked(false);
}

void EmailManagerForm::timeoutChanged()
{
    m_timeoutUnit->setText(m_timeout->text() == QLatin1String("1") ? QStringLiteral("Minute")
                                                                   : QStringLiteral("Minutes"));
}

// Decides whether wrapping may be chosen for the content encoding. An encoding other than the
// three named, or no choice, changes nothing.
void EmailManagerForm::contentEncodingClicked()
{
    const QString encoding = m_contentEncoding->currentText();
    // The width box and its arrows stay as they are: they open when the user ticks auto wrap,
    // through autoWrapClicked.
    if (encoding == QLatin1String("None")) {
        m_autoWrap->setEnabled(true);
        m_wrapUnit->setEnabled(true);
    } else if (encoding == QLatin1String("Quoted Printable")
               || encoding == QLatin1String("Base 64")) {
        // Encoded bodies carry their own line lengths.
        m_autoWrap->setChecked(false);
        m_autoWrap->setEnabled(false);
        // Unticking by setChecked() emits no clicked signal, so autoWrapClicked does not run and
        // the width is reset and closed by hand.
        m_wrap->setText(QStringLiteral("76"));
        m_wrap->setEnabled(false);
        m_wrapUpDown->setEnabled(false);
        m_wrapUnit->setEnabled(false);
    }
}

void EmailManagerForm::autoWrapClicked()
{
    const bool on = m_autoWrap->isChecked();
    if (!on)
        m_wrap->setText(QStringLiteral("76"));
    m_wrap->setEnabled(on);
    m_wrapUpDown->setEnabled(on);
}

// Opens the To field and closes those of the other two modes. Closed fields keep their text, so
// going back to a mode shows what was entered there.
void EmailManagerForm::personalClicked()
{
    // When the call comes from toggled, the button is already checked and this emits nothing, so
    // there is no loop. A direct call on an unchecked button runs the handler once more through
    // the signal, with the same end state.
    m_personal->setChecked(true);
    m_toFieldLabel->setEnabled(true);
    m_toField->setEnabled(true);
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_bccFieldLabel, m_thirdFieldLabel, m_thirdPathLabel, m_bccField, m_thirdField,
             m_thirdPath, m_browse})
        w->setEnabled(false);
}

// Each way of sending opens its own fields; the sending run itself always sends
// one personal message per recipient.
void EmailManagerForm::bulkClicked()
{
    m_bulk->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_toFieldLabel, m_toField, m_thirdFieldLabel, m_thirdPathLabel, m_thirdField,
             m_thirdPath, m_browse})
        w->setEnabled(false);
    m_bccFieldLabel->setEnabled(true);
    m_bccField->setEnabled(true);
}

// Opens the queuing agent, the directory and the browse button. The three mode handlers each set
// the state of every mode field, so they work from whichever mode was active before.
void EmailManagerForm::thirdClicked()
{
    m_third->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_toFieldLabel, m_toField, m_bccFieldLabel, m_bccField})
        w->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_thirdFieldLabel, m_thirdPathLabel, m_thirdField, m_thirdPath, m_browse})
        w->setEnabled(true);
}

void EmailManagerForm::browseForQueueDirectory()
{
    QString path = Platform::prompts().folderName(
        QStringLiteral("Please select the destination folder."), QDir::homePath());
    if (path.isEmpty())
        return;
    // The path put in the box ends in a slash: "/data/queue" becomes "/data/queue/", and "/" is
    // left as it is.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    m_thirdPath->setText(path);
}

// Runs the connection test with the values now in the controls, saved or not. The dialog can be
// closed while run() waits, so the code after it first looks at m_closed.
void EmailManagerForm::testSettings()
{
    if (ConnectionTest::refusesPort(fields())) {
        if (auto *port = findChild<QWidget *>(QStringLiteral("PortTextBox")))
            port->setFocus();
        return;
    }
    // Keeps the button from starting a second test while this one runs. The focus moves to the
    // tabs, as a disabled button can't hold it.
    m_test->setEnabled(false);
    m_tabs->setFocus();
    QString detail;
    const int status = ConnectionTest::run(fields(), &m_smtp, &detail);
    // A dialog the user has left gets no late verdict about a test it no longer shows.
    if (m_closed)
        return;
    ConnectionTest::report(status, detail);
    m_test->setEnabled(true);
    m_test->setFocus();
}

// accept() and reject() both end here, so OK, Cancel, Reset, Escape and the window's close button
// are all covered. m_closed is never set back, so one dialog object serves one showing.
void EmailManagerForm::done(int result)
{
    // Set before Abort(), so that testSettings finds it true when the aborted run() returns.
    m_closed = true;
    if (m_smtp)
        m_smtp->Abort();
    QDialog::done(result);
}

void EmailManagerForm::okClicked()
{
    if (const auto refusal = EmailManager::refuse(fields())) {
        // SameTab is -1 and no index, so the tab then stays. The change comes before the focus
        // because a control on a hidden page can't take keyboard input.
        if (refusal->tab != EmailManager::SameTab)
            m_tabs->setCurrentIndex(refusal->tab);
        if (auto *control = findChild<QWidget *>(refusal->focus))
            control->setFocus();
        return;
    }
    // Settings that did not reach the disk keep the dialog open with its values.
    if (EmailManager::save(fields(), mainComposer()))
        accept();
}

// Closes through accept() without reading the controls, so the values still on screen are not
// written back after the wipe. When reset() returns false the dialog stays open.
void EmailManagerForm::resetClicked()
{
    if (EmailManager::reset(mainComposer()))
        accept();
}
