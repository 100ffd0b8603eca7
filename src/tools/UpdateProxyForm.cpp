/*
 * Edits the proxy mode, address, port and time-out of the update check. The constructor fills the
 * boxes from the settings store rather than from the client, and okClicked() carries them back in
 * a fixed order: check the input, save it, then copy it into the client. A refused input or a
 * failed save leaves the dialog open and the client as it was. The mode is held by the radio
 * buttons alone, and the position of each button determines both the stored number and the
 * client's access type.
 */
#include "tools/UpdateProxyForm.h"

#include "platform/FilterDigitKey.h"
#include "platform/DialogFrame.h"
#include "platform/Platform.h"
#include "platform/SettingsSave.h"
#include "platform/SettingsStore.h"
#include "platform/TextBoxHook.h"
#include "platform/UpDownControl.h"
#include "platform/UserPrompts.h"
#include "tools/UpdateClient.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString Options = QStringLiteral("Options");

QString option(const char *key, const char *defaultValue)
{
    return Platform::settings().GetSetting(Options, QLatin1String(key),
                                           QLatin1String(defaultValue));
}

} // namespace

UpdateProxyForm::UpdateProxyForm(UpdateClient &client, QWidget *parent)
    : QDialog(parent), m_client(client)
{
    SetUpDialogFrame(this, "UpdateProxyForm", QStringLiteral("Proxy"),
                     QStringLiteral("Contact Information.htm"));

    auto *frame = new QGroupBox(QStringLiteral("Proxy Server Settings"), this);
    frame->setObjectName(QStringLiteral("Frame"));
    // The order is significant: the button at index i is stored as i + 1 and equals the access
    // type i, so the third is stored as "3" and means NamedProxy, which is 2.
    const QStringList captions = {"Use the default settings", "Do not use a proxy server",
                                  "Use the following proxy server"};
    auto *grid = new QGridLayout(frame);
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(captions.at(i), frame);
        m_modes[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        grid->addWidget(m_modes[i], i, 0, 1, 5);
        // Listens to clicked, not toggled, so that checking a button from the load below does not
        // run modeClicked() and wipe the address.
        connect(m_modes[i], &QRadioButton::clicked, this, [this, i] { modeClicked(i + 1); });
    }
    m_addressLabel = new QLabel(QStringLiteral("Address :"), frame);
    m_addressLabel->setObjectName(QStringLiteral("Label1"));
    m_address = new QLineEdit(frame);
    m_address->setObjectName(QStringLiteral("AddressTextBox"));
    // Fifteen characters hold the longest dotted IPv4 address, such as 255.255.255.255. The
    // validator lets only digits and dots be typed, so a host name cannot be entered.
    m_address->setMaxLength(15);
    static const QRegularExpression dottedDigits(QStringLiteral("[0-9.]*"));
    m_address->setValidator(new QRegularExpressionValidator(dottedDigits, m_address));
    m_portLabel = new QLabel(QStringLiteral("Port :"), frame);
    m_portLabel->setObjectName(QStringLiteral("Label2"));
    m_port = new QLineEdit(frame);
    m_port->setObjectName(QStringLiteral("PortTextBox"));
    // Five digits are enough for 65535, but also allow 70000, so okClicked() still checks the
    // range.
    m_port->setMaxLength(5);
    m_port->setFixedWidth(56);
    FilterDigitKey(m_port);
    auto *timeoutLabel = new QLabel(QStringLiteral("Timeout :"), frame);
    timeoutLabel->setObjectName(QStringLiteral("Label3"));
    m_timeout = new QLineEdit(frame);
    m_timeout->setObjectName(QStringLiteral("TimeoutTextBox"));
    m_timeout->setMaxLength(2);
    m_timeout->setFixedWidth(40);
    m_upDown = new UpDownControl(m_timeout, 10, 60, 10, frame);
    m_upDown->setObjectName(QStringLiteral("UpDown"));
    auto *unit = new QLabel(QStringLiteral("seconds"), frame);
    unit->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(m_addressLabel, 3, 0);
    grid->addWidget(m_address, 3, 1);
    grid->addWidget(m_portLabel, 3, 2);
    grid->addWidget(m_port, 3, 3, 1, 2);
    grid->addWidget(timeoutLabel, 4, 0);
    auto *timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(m_timeout);
    timeoutRow->addWidget(m_upDown);
    timeoutRow->addWidget(unit);
    timeoutRow->addStretch();
    grid->addLayout(timeoutRow, 4, 1, 1, 4);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // Ties the window to the size its contents need, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &UpdateProxyForm::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load. The stored texts show in every mode, in disabled boxes too.
    for (QLineEdit *box : {m_address, m_port, m_timeout})
        HookTextBox(box);
    // A stored value other than 1, 2 or 3 checks no button and leaves the boxes enabled as they
    // were created.
    const QString mode = option("Proxy", "1");
    for (int i = 0; i < 3; ++i) {
        if (mode == QString::number(i + 1)) {
            m_modes[i]->setChecked(true);
            enableProxyBoxes(i == 2);
        }
    }
    m_address->setText(option("Address", ""));
    m_port->setText(option("Port", "80"));
    m_timeout->setText(option("Timeout", "10"));
}

// The labels are switched with their boxes so that they look disabled too. The time-out is left
// out because it applies in every mode.
void UpdateProxyForm::enableProxyBoxes(bool on)
{
    // The explicit list type is needed since labels and line edits have no common type that the
    // loop could deduce.
    for (QWidget *w : std::initializer_list<QWidget *>{m_addressLabel, m_address, m_portLabel,
                                                       m_port})
        w->setEnabled(on);
}

// Leaving the third mode discards what was typed: after a click on the first button and back on
// the third, the address is empty and the port is 80 again. The stored values stay untouched until
// OK.
void UpdateProxyForm::modeClicked(int mode)
{
    if (mode != 3) {
        m_address->clear();
        m_port->setText(QStringLiteral("80"));
    }
    enableProxyBoxes(mode == 3);
}

void UpdateProxyForm::okClicked()
{
    // Address and port are checked only for the mode that uses them; in the others an empty
    // address is accepted and saved.
    if (m_modes[2]->isChecked()) {
        // Shows the message and puts the focus on the box to correct. It returns nothing, so the
        // calls below can report and leave in one statement.
        auto refuse = [](const char *message, QLineEdit *box) {
            Platform::prompts().messageBox(QString::fromLatin1(message), MessageIcon::Exclamation);
            box->setFocus();
        };
        if (m_address->text().isEmpty())
            return refuse("Please enter your address.", m_address);
        if (m_port->text().isEmpty())
            return refuse("Please enter your port.", m_port);
        bool ok = false;
        const qlonglong port = m_port->text().toLongLong(&ok);
        // Port 0 and anything above 65535 are refused, so 70000 stops here although it fits the
        // box.
        if (!ok || port < 1 || port > 65535)
            return refuse("Please enter a valid port.", m_port);
    }

    // Created before the first SaveSetting() and asked for the result after the last one, so that
    // one answer decides whether the client may be changed.
    SettingsSave saving;
    SettingsStore &store = Platform::settings();
    // Stays -1 when no button is checked; then no mode is saved and the client keeps the one it
    // has.
    int accessType = -1;
    for (int i = 0; i < 3; ++i) {
        if (m_modes[i]->isChecked()) {
            store.SaveSetting(Options, QStringLiteral("Proxy"), QString::number(i + 1));
            accessType = i;
        }
    }
    store.SaveSetting(Options, QStringLiteral("Address"), m_address->text());
    store.SaveSetting(Options, QStringLiteral("Port"), m_port->text());
    store.SaveSetting(Options, QStringLiteral("Timeout"), m_timeout->text());
    // The check goes on as the store says: a change that was not saved is not used.
    if (!saving.commit())
        return;
    if (accessType >= 0)
        m_client.accessType = accessType;
    // Built in every mode, but the client reads it only with NamedProxy. It joins the two with a
    // colon because openUrl() splits at the last one.
    m_client.proxy = m_address->text() + QLatin1Char(':') + m_port->text();
    // An empty box yields no number, so the client goes on with its previous time-out.
    if (const std::optional<int> seconds = UpdateClient::wholeSeconds(m_timeout->text()))
        m_client.requestTimeout = *seconds;
    accept();
}

// Both accept() and reject() end here, which makes it the one place where the hooks come off
// however the dialog is closed.
void UpdateProxyForm::done(int result)
{
    for (QLineEdit *box : {m_address, m_port, m_timeout})
        UnhookTextBox(box);
    QDialog::done(result);
}
