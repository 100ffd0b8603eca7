#pragma once

#include "messages/ServerQuery.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "SMTP Server Information": what a mail server announces when a session opens,
// shown as a log that can be saved and printed.
class ExtraForm5 : public QDialog
{
    Q_OBJECT

public:
    explicit ExtraForm5(QWidget *parent = nullptr);

    // The report as the last query gave it; the box shows it.
    QString report() const { return m_report; }
    bool isQuerying() const { return m_query.isRunning(); }

public slots:
    void process();
    void cancelOrClose();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // True when a running query was cancelled (or the user chose to let it run).
    bool askToCancel();
    void setBusy(bool busy);

    QLabel *m_serverLabel;
    QLineEdit *m_server;
    QLabel *m_portLabel;
    QLineEdit *m_port;
    QPlainTextEdit *m_reportBox;
    QPushButton *m_process;
    QPushButton *m_save;
    QPushButton *m_print;
    QPushButton *m_cancel;
    ServerQuery m_query;
    QString m_report;
};
