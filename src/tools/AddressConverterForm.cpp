/*
 * One dialog that serves two conversions, domain to IP and IP to domain, chosen by the mode given
 * to the constructor. The mode sets the object name, title and label order there, and later picks
 * the prompt and the DomainTools call in convert(). The raw answer is kept in m_result, while the
 * read-only output box shows a tidied form of it.
 */
#include "tools/AddressConverterForm.h"

#include "messages/ReportLog.h"
#include "platform/DialogFrame.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "tools/DomainTools.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

AddressConverterForm::AddressConverterForm(Mode mode, QWidget *parent)
    : QDialog(parent), m_mode(mode)
{
    const bool toAddress = mode == Mode::NameToAddress;
    SetUpDialogFrame(this, toAddress ? "DomainIPForm" : "IPDomainForm",
                    toAddress ? QStringLiteral("Domain to IP Converter")
                              : QStringLiteral("IP to Domain Converter"),
                    QStringLiteral("Domain Tools.htm"));

    // Both labels exist in both modes; the grid below puts the one for the input in the top row
    // and the other beside the output.
    auto *domainLabel = new QLabel(QStringLiteral("Domain :"), this);
    domainLabel->setObjectName(QStringLiteral("DomainLabel"));
    auto *ipLabel = new QLabel(QStringLiteral("IP :"), this);
    ipLabel->setObjectName(QStringLiteral("IPLabel"));
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("InputTextBox"));
    auto *convert = DialogButton("ConvertButton", QStringLiteral("Convert"), this);
    convert->setDefault(true);
    m_output = new QLineEdit(this);
    m_output->setObjectName(QStringLiteral("OutputTextBox"));
    m_output->setReadOnly(true);
    m_output->setStyleSheet(
        QStringLiteral("QLineEdit { color: rgb(0, 255, 0); background: rgb(64, 64, 64); }"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(toAddress ? domainLabel : ipLabel, 0, 0);
    layout->addWidget(m_input, 0, 1);
    layout->addWidget(convert, 1, 1, Qt::AlignRight);
    layout->addWidget(toAddress ? ipLabel : domainLabel, 2, 0);
    layout->addWidget(m_output, 2, 1);
    // Comes after the layout is filled, because the height is taken from the size hint of its
    // contents.
    setFixedSize(380, sizeHint().height());

    connect(convert, &QPushButton::clicked, this, &AddressConverterForm::convert);
    m_input->setFocus();
}

void AddressConverterForm::convert()
{
    const QString input = m_input->text();
    // Tests for an entirely empty box; blanks alone pass and go to DomainTools as typed. On the
    // empty path the previous result and output stay as they were.
    if (input.isEmpty()) {
        Platform::prompts().messageBox(m_mode == Mode::NameToAddress
                                           ? QStringLiteral("Please enter your domain.")
                                           : QStringLiteral("Please enter your IP."),
                                       MessageIcon::Exclamation);
        return;
    }
    // The lookup runs inside the click handler, so the dialog does not respond until it returns.
    m_result = m_mode == Mode::NameToAddress ? DomainTools::nameToAddress(input)
                                             : DomainTools::addressToName(input);
    // One line box: the failure text's line end is not shown as a second line.
    m_output->setText(ReportLog::displayText(m_result).trimmed());
}
