/*
 * Runs a WHOIS look-up from a window and opens the related tools. The constructor builds the
 * widgets and wires the buttons; lookUp checks the name, locks the controls, fetches the reply
 * through DomainTools and puts it in the box. The reply is kept twice: m_reply holds the text that
 * Save and Print use, while the box holds a display form of it. The text box hooks set in the
 * constructor are taken off again in done.
 */
#include "tools/DomainToolsForm.h"

#include "messages/ReportLog.h"
#include "platform/DialogFrame.h"
#include "platform/FormRegistry.h"
#include "platform/Platform.h"
#include "platform/TextBoxHook.h"
#include "platform/UserPrompts.h"
#include "tools/DomainTools.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

DomainToolsForm::DomainToolsForm(QWidget *parent) : QDialog(parent)
{
    SetUpDialogFrame(this, "DomainToolsForm", QStringLiteral("Domain Tools"),
                    QStringLiteral("Extra Tools 1.htm"));

    m_label = new QLabel(QStringLiteral("www."), this);
    m_label->setObjectName(QStringLiteral("Label"));
    m_domain = new QLineEdit(this);
    m_domain->setObjectName(QStringLiteral("DomainTextBox"));
    // Letters, digits and the hyphen: typed or pasted, nothing else gets in.
    m_domain->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9-]*")), m_domain));
    // The extension comes from this list and not from the typed text, which is why the validator
    // above lets no dot in and lookUp asks checkDomain for no extension.
    m_extension = new QComboBox(this);
    m_extension->setObjectName(QStringLiteral("ExtensionComboBox"));
    m_extension->addItems(DomainTools::extensions());
    m_extension->setCurrentIndex(0);
    m_whois = DialogButton("WhoisButton", QStringLiteral("Whois"), this);
    m_whois->setDefault(true);
    m_save = DialogButton("SaveButton", QStringLiteral("Save"), this);
    m_print = DialogButton("PrintButton", QStringLiteral("Print"), this);
    m_result = new QPlainTextEdit(this);
    m_result->setObjectName(QStringLiteral("ResultTextBox"));
    m_result->setReadOnly(true);
    m_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_result->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_domainIP = DialogButton("DomainIPButton", QStringLiteral("Domain to IP"), this);
    m_ipDomain = DialogButton("IPDomainButton", QStringLiteral("IP to Domain"), this);
    m_mxLookup = DialogButton("MXLookupButton", QStringLiteral("MX Lookup"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(m_label);
    top->addWidget(m_domain, 1);
    top->addWidget(m_extension);
    top->addWidget(m_whois);
    top->addWidget(m_save);
    top->addWidget(m_print);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_domainIP);
    bottom->addWidget(m_ipDomain);
    bottom->addWidget(m_mxLookup);
    auto *layout = new QGridLayout(this);
    layout->addLayout(top, 0, 0);
    layout->addWidget(m_result, 1, 0);
    layout->addLayout(bottom, 2, 0);
    setFixedSize(600, 420);

    HookTextBox(m_domain);
    HookTextBox(m_result);

    connect(m_whois, &QPushButton::clicked, this, &DomainToolsForm::lookUp);
    // Both handlers read m_reply at the moment of the click, so they use the latest reply, or an
    // empty one before the first look-up.
    connect(m_save, &QPushButton::clicked, this, [this] { ReportLog::save(m_reply); });
    connect(m_print, &QPushButton::clicked, this, [this] { ReportLog::print(m_reply); });
    // Makes one click handler per form name. Keeping the bare pointer is fine because the names
    // passed in are string literals, which live as long as the program; a temporary string's data
    // would dangle by the time of the click.
    const auto opener = [this](const char *form) {
        return [this, form] { FormRegistry::showModal(QString::fromLatin1(form), this); };
    };
    connect(m_domainIP, &QPushButton::clicked, this, opener("DomainIPForm"));
    connect(m_ipDomain, &QPushButton::clicked, this, opener("IPDomainForm"));
    connect(m_mxLookup, &QPushButton::clicked, this, opener("MXLookupForm"));
    m_domain->setFocus();
}

void DomainToolsForm::lookUp()
{
    const QString domain = m_domain->text();
    // The validator limits the characters only; an empty, one-letter or dash-edged name still gets
    // this far and is stopped here.
    const QString problem = DomainTools::checkDomain(domain, false);
    if (!problem.isEmpty()) {
        Platform::prompts().messageBox(problem, MessageIcon::Exclamation);
        m_domain->setFocus();
        return;
    }
    // The old reply goes before the new look-up starts, so the box and m_reply never pair one
    // domain's record with another's name.
    m_reply.clear();
    m_result->clear();
    setBusy(true);
    // The look-up holds this thread until it returns, so the greyed controls and the emptied box
    // must be painted now.
    QApplication::processEvents();
    const QString reply = DomainTools::whois(domain, m_extension->currentText());
    // Clicks and keys queued during the look-up are delivered while the controls are still
    // disabled, and so are dropped; after setBusy(false) they would start another look-up.
    QApplication::processEvents();
    m_reply = reply;
    m_result->setPlainText(ReportLog::displayText(reply));
    setBusy(false);
    // Disabling the focused control took the focus away, so it is put back by hand.
    m_whois->setFocus();
}

// Accepting, rejecting and closing a visible dialog all end in done, which makes it the one place
// to undo the constructor's two HookTextBox calls.
void DomainToolsForm::done(int result)
{
    UnhookTextBox(m_domain);
    UnhookTextBox(m_result);
    QDialog::done(result);
}

void DomainToolsForm::setBusy(bool busy)
{
    // The casts give the braced list a single element type; without them the differing widget
    // pointers would not compile as a range. The result box is left out, so it stays enabled
    // during a look-up.
    for (QWidget *w : {static_cast<QWidget *>(m_label), static_cast<QWidget *>(m_domain),
                       static_cast<QWidget *>(m_extension), static_cast<QWidget *>(m_whois),
                       static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_print),
                       static_cast<QWidget *>(m_domainIP), static_cast<QWidget *>(m_ipDomain),
                       static_cast<QWidget *>(m_mxLookup)})
        w->setEnabled(!busy);
}
