#pragma once

#include "messages/ServerInformation.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "SMTP Server Information": shows what a mail server announces about itself.
class ExtraForm5 : public QDialog
{
    Q_OBJECT

public:
    explicit ExtraForm5(QWidget *parent = nullptr);

    QLineEdit *ServerTextBox() const { return m_server; }
    QLineEdit *PortTextBox() const { return m_port; }
    QPlainTextEdit *Report() const { return m_report; }
    QPushButton *ProcessButton() const { return m_process; }
    QPushButton *SaveButton() const { return m_save; }
    QPushButton *PrintButton() const { return m_print; }
    QPushButton *CancelButton() const { return m_cancel; }
    ServerInformation &information() { return m_information; }

    // Cancel, Esc and the close box: while a query runs they ask whether to cancel
    // it and the window stays; otherwise the window closes.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void process();
    void setIdle(bool idle);

    ServerInformation m_information;
    QList<QWidget *> m_lockedWhileBusy;
    QLineEdit *m_server = nullptr;
    QLineEdit *m_port = nullptr;
    QPlainTextEdit *m_report = nullptr;
    QPushButton *m_process = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_cancel = nullptr;
};
