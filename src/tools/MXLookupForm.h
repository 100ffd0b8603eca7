#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "MX Lookup": a domain's mail servers as one of the system's DNS servers lists them.
class MXLookupForm : public QDialog
{
    Q_OBJECT

public:
    explicit MXLookupForm(QWidget *parent = nullptr);

    // The report as the last look-up made it (CR LF after every server).
    QString report() const { return m_report; }

public slots:
    void lookUp();

private:
    void setBusy(bool busy);

    QLabel *m_dnsLabel;
    QComboBox *m_servers;
    QLabel *m_domainLabel;
    QLineEdit *m_domain;
    QPushButton *m_query;
    QPlainTextEdit *m_reportBox;
    QString m_report;
};
