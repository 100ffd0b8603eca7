#include "sending/SendMailForm1.h"

#include "platform/DialogStyle.h"
#include "platform/FormRegistry.h"
#include "platform/HelpWindow.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

SendMailForm1::SendMailForm1(Composer &composer, QWidget *parent)
    : QDialog(parent)
    , m_run(composer)
    , m_send(new QPushButton(QStringLiteral("Send"), this))
    , m_cancel(new QPushButton(QStringLiteral("Close"), this))
    , m_frame(new QGroupBox(QStringLiteral("Sending Status"), this))
    , m_messageBar(new QProgressBar(m_frame))
    , m_overallBar(new QProgressBar(m_frame))
    , m_report(new ReportView(m_frame))
    , m_shutDown(new QCheckBox(QStringLiteral("Automatically shut down the PC when successfully done"),
                               this))
{
    setWindowTitle(QLatin1String(Caption));
    setObjectName(QStringLiteral("SendMailForm1"));
    m_send->setObjectName(QStringLiteral("SendButton"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_frame->setObjectName(QStringLiteral("Frame"));
    m_messageBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_overallBar->setObjectName(QStringLiteral("ProgressBar2"));
    m_report->setObjectName(QStringLiteral("Report"));
    m_shutDown->setObjectName(QStringLiteral("ShutDownCheckBox"));
    for (QProgressBar *bar : {m_messageBar, m_overallBar}) {
        bar->setRange(0, 1);
        bar->setValue(0);
        bar->setTextVisible(false);
    }

    auto *frameLayout = new QVBoxLayout(m_frame);
    frameLayout->addWidget(new QLabel(QStringLiteral("Message Delivery Progress :"), m_frame));
    frameLayout->addWidget(m_messageBar);
    frameLayout->addWidget(new QLabel(QStringLiteral("Overall Delivery Progress :"), m_frame));
    frameLayout->addWidget(m_overallBar);
    frameLayout->addWidget(new QLabel(QStringLiteral("Report :"), m_frame));
    frameLayout->addWidget(m_report, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_shutDown, 1);
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_frame, 1);
    layout->addLayout(buttons);
    resize(560, 460);

    ApplyDialogStyle(this);
    InstallHelpKey(this, QLatin1String(HelpTopic));

    connect(m_send, &QPushButton::clicked, this, &SendMailForm1::sendClicked);
    connect(m_cancel, &QPushButton::clicked, this, &SendMailForm1::cancelClicked);
    connect(&m_run, &SendingRun::runningChanged, this, &SendMailForm1::showRunning);
    connect(&m_run, &SendingRun::reportCleared, this, [this] {
        m_pendingReport.clear();
        m_report->clear();
    });
    connect(&m_run, &SendingRun::reportAppended, this, &SendMailForm1::appendToReport);
    connect(&m_run, &SendingRun::messageProgress, this, [this](int done, int total) {
        m_messageDone = done;
        m_messageTotal = total;
    });
    connect(&m_run, &SendingRun::overallProgress, this, [this](qint64 handled, qint64 total) {
        m_handled = handled;
        m_total = total;
    });
    // The window opens as it stands at the ends of a run: Enter closes it, and only a
    // deliberate press of Send mails the group.
    m_cancel->setDefault(true);
    m_cancel->setFocus();
    m_refreshTimer.setInterval(40);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SendMailForm1::refresh);
}

void SendMailForm1::appendToReport(const QString &text)
{
    m_pendingReport.append(text);
}

namespace {

// A progress bar paints itself at once when its value moves by a pixel, apart
// from the window's other paints; held back, it paints with them.
void setBar(QProgressBar *bar, int maximum, int value)
{
    bar->setRange(0, maximum);
    if (bar->value() == value)
        return;
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(true);
}

} // namespace

void SendMailForm1::refresh()
{
    const int messageTotal = qMax(m_messageTotal, 1);
    setBar(m_messageBar, messageTotal, qBound(0, m_messageDone, messageTotal));
    if (m_total < 0) {
        // Still counting the group: the bar shows that the window is at work.
        setBar(m_overallBar, 0, 0);
    } else {
        // A progress bar counts in int; a group past its range is shown to scale.
        const qint64 scale = m_total > INT_MAX / 2 ? m_total / (INT_MAX / 2) + 1 : 1;
        setBar(m_overallBar, int(qMax<qint64>(m_total / scale, 1)),
               int(qMin(m_handled, m_total) / scale));
    }

    if (m_pendingReport.isEmpty())
        return;
    // The box reads what has left its memory back from the report file.
    m_report->setFile(m_run.reportPath());
    m_report->append(m_pendingReport);
    m_pendingReport.clear();
}

void SendMailForm1::showRunning(bool running)
{
    refresh();
    if (running)
        m_refreshTimer.start();
    else
        m_refreshTimer.stop();
    m_send->setEnabled(!running);
    m_cancel->setText(running ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    // Enter after a run must never mail the whole group again: at both ends the
    // focus and the default button are Cancel/Close, and Send needs a deliberate press.
    m_cancel->setDefault(true);
    m_cancel->setFocus();
}

void SendMailForm1::sendClicked()
{
    if (m_run.isRunning())
        return;
    if (m_sentOnce
        && Platform::prompts().messageBox(QLatin1String(SendAgainQuestion), MessageIcon::Question,
                                          MessageButtons::YesNo, QStringLiteral("Postrider"),
                                          MessageAnswer::No)
               != MessageAnswer::Yes) {
        m_cancel->setFocus();
        return;
    }
    const SendingRun::End end = m_run.Send();
    // The question is about mailing people twice: a run that got no message
    // through leaves nobody to mail again.
    m_sentOnce = m_sentOnce || m_run.sentCount() > 0;
    if (end == SendingRun::End::Normal && m_shutDown->isChecked())
        FormRegistry::showModal(QStringLiteral("ShutDownForm"), this);
}

void SendMailForm1::askToCancel()
{
    const MessageAnswer answer = Platform::prompts().messageBox(
        QLatin1String(CancelQuestion), MessageIcon::Question, MessageButtons::YesNo,
        QStringLiteral("Postrider"), MessageAnswer::No);
    if (answer == MessageAnswer::Yes && m_run.isRunning())
        m_run.Cancel();
}

void SendMailForm1::cancelClicked()
{
    if (m_run.isRunning())
        askToCancel();
    else
        close();
}

void SendMailForm1::reject()
{
    // Escape and the close box during a run ask to cancel; the window stays so
    // that the run reaches its end and writes its report.
    if (m_run.isRunning()) {
        askToCancel();
        return;
    }
    QDialog::reject();
}

void SendMailForm1::closeEvent(QCloseEvent *event)
{
    if (m_run.isRunning()) {
        event->ignore();
        askToCancel();
        return;
    }
    QDialog::closeEvent(event);
}
