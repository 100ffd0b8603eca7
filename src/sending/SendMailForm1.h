#pragma once

#include "sending/ReportView.h"
#include "sending/SendingRun.h"

#include <QDialog>
#include <QTimer>

class Composer;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// "Personal Email Sending": the sending window. Send starts a run (SendingRun) to
// the main window's To group; the window shows its two progress bars and its
// report, and after a normal end with the box ticked opens the shut-down countdown.
class SendMailForm1 : public QDialog
{
    Q_OBJECT

public:
    explicit SendMailForm1(Composer &composer, QWidget *parent = nullptr);

    SendingRun &run() { return m_run; }

    QPushButton *SendButton() const { return m_send; }
    QPushButton *CancelButton() const { return m_cancel; }
    QProgressBar *ProgressBar1() const { return m_messageBar; }
    QProgressBar *ProgressBar2() const { return m_overallBar; }
    ReportView *Report() const { return m_report; }
    QCheckBox *ShutDownCheckBox() const { return m_shutDown; }

    static constexpr char Caption[] = "Personal Email Sending";
    static constexpr char HelpTopic[] = "Sending Options.htm";
    static constexpr char CancelQuestion[] =
        "Are you sure you want to cancel the sending process?";
    static constexpr char SendAgainQuestion[] =
        "This message has already been sent to the recipients of this group. "
        "Send it again to all of them?";

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void sendClicked();
    void cancelClicked();
    // During a run: asks whether to cancel and, on Yes, cancels.
    void askToCancel();
    void showRunning(bool running);
    void appendToReport(const QString &text);
    // Puts what the run reported since the last refresh on the screen.
    void refresh();

    SendingRun m_run;
    QPushButton *m_send;
    QPushButton *m_cancel;
    QGroupBox *m_frame;
    QProgressBar *m_messageBar;
    QProgressBar *m_overallBar;
    ReportView *m_report;
    QCheckBox *m_shutDown;

    // A run reports far more often than a screen can show: every line of the
    // conversation and every block of a message written. The window collects
    // what arrives and shows it at a steady pace, so painting never slows the run.
    QTimer m_refreshTimer;
    QString m_pendingReport;
    int m_messageDone = 0;
    int m_messageTotal = 0;
    qint64 m_handled = 0;
    qint64 m_total = 0;
    // A run of this window got a message through: a further one mails the group again.
    bool m_sentOnce = false;
};
