/*
 * Collects a support request in a dialog and sends it by e-mail. The constructor fills the
 * read-only boxes from the account, product and system; okClicked checks the input, locks the
 * form, copies the widgets into a SupportRequest::Request and sends it. Two separate states guard
 * the window: lock covers the input controls and OK, while setSending covers Cancel and closing.
 * After a success the input stays locked and only Cancel is left; after a failure it is unlocked
 * for another try.
 */
#include "tools/SupportForm.h"

#include "platform/Composer.h"
#include "platform/DesktopOpener.h"
#include "platform/DialogFrame.h"
#include "platform/Hourglass.h"
#include "platform/Platform.h"
#include "platform/TextBoxHook.h"
#include "platform/UserPrompts.h"
#include "platform/WindowsVersion.h"
#include "sending/AccountSettings.h"
#include "sending/WriteSendStatus.h"
#include "tools/MakerHost.h"
#include "tools/SidePicture.h"
#include "tools/SupportRequest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Names a widget and hands it back with its own type, so creation, naming and assignment fit in
// one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

SupportForm::SupportForm(QWidget *parent)
    : QDialog(parent)
{
    SetUpDialogFrame(this, "SupportForm", QStringLiteral("Technical Support"),
                     QStringLiteral("Contact Information.htm"));

    auto *picture = named(new QLabel(this), "Picture");
    picture->setPixmap(SidePicture(150, 325, QStringLiteral("Technical\nSupport")));
    auto readOnlyBox = [this](const char *name) {
        auto *box = named(new QLineEdit(this), name);
        box->setReadOnly(true);
        return box;
    };
    m_name = readOnlyBox("NameTextBox");
    m_email = readOnlyBox("EmailTextBox");
    m_product = readOnlyBox("ProductTextBox");
    m_os = readOnlyBox("OSTextBox");
    m_topic = named(new QComboBox(this), "TopicComboBox");
    m_attachment = readOnlyBox("AttachmentTextBox");
    auto *add = named(new QPushButton(QStringLiteral("+"), this), "AddButton");
    auto *remove = named(new QPushButton(QStringLiteral("-"), this), "RemoveButton");
    m_description = named(new QPlainTextEdit(this), "DescriptionTextBox");
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_system = named(new QCheckBox(QStringLiteral("Include System Information"), this),
                     "CheckBox1");
    m_settings = named(new QCheckBox(QStringLiteral("Include Postrider Settings"), this),
                       "CheckBox2");
    m_copy = named(new QCheckBox(QStringLiteral("Receive a copy of support request"), this),
                   "CheckBox3");
    m_system->setChecked(true);
    m_settings->setChecked(true);
    m_ok = named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    auto *cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    m_cancel = cancel;
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter in one of the
    // fields could press one, such as "+" or OK.
    for (QPushButton *b : {add, remove, m_ok, cancel})
        b->setAutoDefault(false);
    add->setFixedWidth(28);
    remove->setFixedWidth(28);

    // The grid below picks labels by position in this list, not by the number in their names:
    // labels[2] is "Label4". A new entry in the middle shifts the ones after it, in the grid and
    // in m_locked.
    const QList<QPair<const char *, const char *>> labelTexts = {
        {"Label1", "Name :"}, {"Label2", "Email :"}, {"Label4", "Product :"}, {"Label5", "OS :"},
        {"Label6", "Topic :"}, {"Label7", "Attachment :"}, {"Label8", "Description :"}};
    QList<QLabel *> labels;
    for (const auto &[name, text] : labelTexts)
        labels.append(named(new QLabel(QLatin1String(text), this), name));

    auto *grid = new QGridLayout;
    grid->addWidget(labels[0], 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 3);
    grid->addWidget(labels[1], 1, 0);
    grid->addWidget(m_email, 1, 1, 1, 3);
    grid->addWidget(labels[2], 2, 0);
    grid->addWidget(m_product, 2, 1, 1, 3);
    grid->addWidget(labels[3], 3, 0);
    grid->addWidget(m_os, 3, 1, 1, 3);
    grid->addWidget(labels[4], 4, 0);
    grid->addWidget(m_topic, 4, 1, 1, 3);
    grid->addWidget(labels[5], 5, 0);
    grid->addWidget(m_attachment, 5, 1);
    grid->addWidget(add, 5, 2);
    grid->addWidget(remove, 5, 3);
    grid->addWidget(labels[6], 6, 0, Qt::AlignTop);
    grid->addWidget(m_description, 6, 1, 1, 3);
    grid->addWidget(m_system, 7, 1, 1, 3);
    grid->addWidget(m_settings, 8, 1, 1, 3);
    grid->addWidget(m_copy, 9, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 10, 0, 1, 4);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addLayout(grid);
    setFixedSize(620, 420);

    // Cancel is left out on purpose: it has to work after a successful send, when these stay
    // disabled. setSending looks after it instead.
    m_locked = {labels[0], labels[1], labels[2], labels[3], labels[4], labels[5], labels[6],
                m_name, m_email, m_product, m_os, m_topic, m_attachment, add, remove,
                m_description, m_system, m_settings, m_copy, m_ok};

    connect(add, &QPushButton::clicked, this, &SupportForm::addClicked);
    connect(remove, &QPushButton::clicked, this, &SupportForm::removeClicked);
    connect(m_ok, &QPushButton::clicked, this, &SupportForm::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load.
    for (QLineEdit *box : {m_name, m_email, m_product, m_os, m_attachment})
        HookTextBox(box);
    m_name->setText(AccountSettings::account(QStringLiteral("Name")));
    m_email->setText(AccountSettings::account(QStringLiteral("Email")));
    m_product->setText(SupportRequest::productText());
    m_os->setText(GetWindowsVersionName());
    m_topic->addItems(SupportRequest::topics());
    // The text has to match an entry of SupportRequest::topics() exactly; otherwise the selection
    // stays where it was.
    m_topic->setCurrentText(QStringLiteral("Support Request"));
}

void SupportForm::addClicked()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Technical Support");
    request.filter = QStringLiteral("All Files (*)");
    const QString path = Platform::prompts().openFileName(request);
    // An empty path leaves the earlier choice in place. There is one attachment at most, so a
    // second choice replaces the first.
    if (!path.isEmpty())
        m_attachment->setText(path);
}

void SupportForm::removeClicked()
{
    m_attachment->clear();
}

void SupportForm::lock(bool locked)
{
    // as_const keeps the range loop from detaching, and so copying, the shared list.
    for (QWidget *w : std::as_const(m_locked))
        w->setEnabled(!locked);
}

void SupportForm::okClicked()
{
    UserPrompts &prompts = Platform::prompts();
    // Only a completely empty description is refused; one of blanks alone passes.
    if (m_description->toPlainText().isEmpty()) {
        prompts.messageBox(QStringLiteral("Please enter your description."),
                           MessageIcon::Exclamation);
        m_description->setFocus();
        return;
    }
    // Read now, as the send reads it: an account without a port (or another of
    // its four values) is refused as the run refuses it, never sent to port 25.
    if (!AccountSettings::accountComplete()) {
        prompts.messageBox(QString::fromLatin1(AccountSettings::IncompleteMessage),
                           MessageIcon::Exclamation);
        return;
    }
    // The input is locked before it is read into the request, and it stays locked unless the send
    // fails.
    lock(true);

    SupportRequest::Request request;
    request.topic = m_topic->currentText();
    request.product = m_product->text();
    request.description = m_description->toPlainText();
    request.attachment = m_attachment->text();
    request.includeSystem = m_system->isChecked();
    request.includeSettings = m_settings->isChecked();
    request.copyToSender = m_copy->isChecked();
    // Comes before the send so that done already refuses to close the dialog if a close request
    // arrives while it runs.
    setSending(true);
    SmtpSession::Failure failure;
    const int status = SupportRequest::send(request, mainComposer(), &failure);
    // Ended before any message is shown, so the normal cursor is back and Cancel works again by
    // the time the user has to answer.
    setSending(false);

    // Zero is the one success status. Returning here skips lock(false), so the same request cannot
    // be sent twice from this window, and Cancel is the way out, as the message says.
    if (status == 0) {
        prompts.messageBox(QStringLiteral("Your message has been successfully sent to Brisvane.\n"
                                          "Please click Cancel to quit."),
                           MessageIcon::Information);
        return;
    }
    // The server's reply or our reason: a status row alone hides what to mend.
    prompts.messageBox(WriteSendStatus::SendErrorText(status, failure.reply, failure.reason),
                       MessageIcon::Exclamation);
    const MessageAnswer answer = prompts.messageBox(
        QStringLiteral("Sending your support request to Brisvane failed.\n"
                       "Would you like to visit the online support form instead?"),
        MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Postrider"),
        MessageAnswer::Yes);
    if (answer == MessageAnswer::Yes)
        OpenWithDefaultProgram(MakerHost::supportPage().toString());
    // Reached only after a failure, and whatever the answer was: the fields still hold the
    // request, so OK can try again.
    lock(false);
    m_ok->setFocus();
}

void SupportForm::setSending(bool sending)
{
    m_sending = sending;
    m_cancel->setEnabled(!sending);
    if (sending)
        Hourglass::show();
    else
        Hourglass::restore();
}

void SupportForm::done(int result)
{
    // Cancel, Escape and the close button all lead here through reject, so this one test holds the
    // dialog open. Disabling Cancel alone would not stop the other two.
    if (m_sending)
        return;
    for (QLineEdit *box : {m_name, m_email, m_product, m_os, m_attachment})
        UnhookTextBox(box);
    QDialog::done(result);
}
