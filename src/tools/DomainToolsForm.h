#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Domain Tools": the WHOIS look-up, its reply saved or printed, and the doors to the
// two converters and the MX look-up.
class DomainToolsForm : public QDialog
{
    Q_OBJECT

public:
    explicit DomainToolsForm(QWidget *parent = nullptr);

    // The reply as the last look-up gave it (CR LF line ends); the box shows it.
    QString reply() const { return m_reply; }

public slots:
    void lookUp();
    void done(int result) override;

private:
    void setBusy(bool busy);

    QLabel *m_label;
    QLineEdit *m_domain;
    QComboBox *m_extension;
    QPushButton *m_whois;
    QPushButton *m_save;
    QPushButton *m_print;
    QPlainTextEdit *m_result;
    QPushButton *m_domainIP;
    QPushButton *m_ipDomain;
    QPushButton *m_mxLookup;
    QString m_reply;
};
