#pragma once

#include <QDialog>

class QLineEdit;

// The twin converters of the domain tools: "Domain to IP Converter" (DomainIPForm)
// and "IP to Domain Converter" (IPDomainForm).
class AddressConverterForm : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { NameToAddress, AddressToName };

    explicit AddressConverterForm(Mode mode, QWidget *parent = nullptr);

    // The result as the component gave it, with CR LF line ends.
    QString result() const { return m_result; }

public slots:
    void convert();

private:
    Mode m_mode;
    QLineEdit *m_input;
    QLineEdit *m_output;
    QString m_result;
};
