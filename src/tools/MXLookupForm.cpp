/*
 * Asks a chosen DNS server for a domain's mail servers and shows the answer. The constructor fills
 * the server list once, from the system's network parameters, and leaves it without a selection.
 * lookUp then checks server and domain in turn, locks the controls, and takes the finished text
 * from DomainTools::mxReport, which also words the failures. m_report keeps that text as
 * delivered, while the box gets the display form.
 */
#include "tools/MXLookupForm.h"

#include "messages/ReportLog.h"
#include "platform/DialogFrame.h"
#include "platform/NetworkParams.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "tools/DomainTools.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

MXLookupForm::MXLookupForm(QWidget *parent) : QDialog(parent)
{
    SetUpDialogFrame(this, "MXLookupForm", QStringLiteral("MX Lookup"),
                    QStringLiteral("Domain Tools.htm"));

    m_dnsLabel = new QLabel(QStringLiteral("DNS Server :"), this);
    m_dnsLabel->setObjectName(QStringLiteral("DNSLabel"));
    m_servers = new QComboBox(this);
    m_servers->setObjectName(QStringLiteral("MXComboBox"));
    m_domainLabel = new QLabel(QStringLiteral("Domain :"), this);
    m_domainLabel->setObjectName(QStringLiteral("DomainLabel"));
    m_domain = new QLineEdit(this);
    m_domain->setObjectName(QStringLiteral("MXTextBox"));
    // Unlike the WHOIS box this one lets dots in, since the name is typed here with its extension.
    // Where the dots stand is left to checkDomain.
    m_domain->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9.-]*")), m_domain));
    m_query = DialogButton("MXButton", QStringLiteral("Query DNS server for list of mail servers"),
                         this);
    m_query->setDefault(true);
    m_reportBox = new QPlainTextEdit(this);
    m_reportBox->setObjectName(QStringLiteral("ReportTextBox"));
    m_reportBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_dnsLabel, 0, 0);
    layout->addWidget(m_servers, 0, 1);
    layout->addWidget(m_domainLabel, 1, 0);
    layout->addWidget(m_domain, 1, 1);
    layout->addWidget(m_query, 2, 0, 1, 2);
    layout->addWidget(m_reportBox, 3, 0, 1, 2);
    setFixedSize(400, 300);

    connect(m_query, &QPushButton::clicked, this, &MXLookupForm::lookUp);

    // The list is the system's as it stands now; nothing is chosen for the user.
    const NetworkParams params = GetNetworkParams();
    // A failure is reported but does not keep the window from opening; if the list ends up empty,
    // lookUp refuses with its own message.
    if (params.error != 0) {
        Platform::prompts().messageBox(
            QStringLiteral("GetNetworkParams failed with error %1").arg(params.error),
            MessageIcon::None);
    }
    m_servers->addItems(params.dnsServers);
    // A combo box selects its first item when items are added to an empty list. Clearing that
    // leaves currentText empty, which is what lookUp tests to see whether the user has chosen.
    m_servers->setCurrentIndex(-1);
}

void MXLookupForm::lookUp()
{
    // Shows the message and moves the focus to the control that needs attention. It returns void,
    // so a check can report and leave lookUp in one statement.
    const auto refuse = [](const QString &message, QWidget *focus) {
        Platform::prompts().messageBox(message, MessageIcon::Exclamation);
        focus->setFocus();
    };
    // Must come before the test for a selection: an empty list has an empty current text too, and
    // would ask the user to pick from nothing.
    if (m_servers->count() == 0)
        return refuse(QStringLiteral("There is no DNS server."), m_servers);
    if (m_servers->currentText().isEmpty())
        return refuse(QStringLiteral("Please select a DNS server."), m_servers);
    const QString domain = m_domain->text();
    const QString problem = DomainTools::checkDomain(domain, true);
    if (!problem.isEmpty())
        return refuse(problem, m_domain);

    setBusy(true);
    m_report.clear();
    m_reportBox->clear();
    // Paints the disabled controls and the empty box before the look-up occupies this thread.
    QApplication::processEvents();
    m_report = DomainTools::mxReport(m_servers->currentText(), domain);
    m_reportBox->setPlainText(ReportLog::displayText(m_report));
    setBusy(false);
}

void MXLookupForm::setBusy(bool busy)
{
    for (QWidget *w : {static_cast<QWidget *>(m_dnsLabel), static_cast<QWidget *>(m_servers),
                       static_cast<QWidget *>(m_domainLabel), static_cast<QWidget *>(m_domain),
                       static_cast<QWidget *>(m_query)})
        w->setEnabled(!busy);
}
