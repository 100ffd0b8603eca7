/*
 * Asks a mail server for its information and shows the answer as a report that can be saved or
 * printed. process() checks the input, locks the controls, runs the query and unlocks them again.
 * The query waits inside that call while the window still handles events, so reject() and
 * closeEvent() test isRunning() and turn a close into a cancel request.
 */
#include "messages/ExtraForm5.h"

#include "messages/MessageDialogFrame.h"
#include "platform/DialogFrame.h"
#include "messages/ReportLog.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ExtraForm5::ExtraForm5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExtraForm5"));
    setWindowTitle(QStringLiteral("SMTP Server Information"));
    SetUpFixedDialog(this, QStringLiteral("Extra Tools 6.htm"));

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame"));
    auto *serverLabel = new QLabel(QStringLiteral("Mail Server :"), frame);
    serverLabel->setObjectName(QStringLiteral("Label1"));
    m_server = new QLineEdit(frame);
    m_server->setObjectName(QStringLiteral("ServerTextBox"));
    auto *portLabel = new QLabel(QStringLiteral("Port :"), frame);
    portLabel->setObjectName(QStringLiteral("Label2"));
    // 25 is the standard SMTP port.
    m_port = new QLineEdit(QStringLiteral("25"), frame);
    m_port->setObjectName(QStringLiteral("PortTextBox"));
    // Five digits are enough for the highest port, 65535. This limits the length, not the value:
    // 99999 still fits and is passed to refusal() as typed.
    m_port->setMaxLength(5);
    m_port->setFixedWidth(60);
    m_report = new QPlainTextEdit(frame);
    m_report->setObjectName(QStringLiteral("Report"));
    m_report->setReadOnly(true);
    m_report->setMinimumSize(460, 240);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(serverLabel, 0, 0);
    grid->addWidget(m_server, 0, 1);
    grid->addWidget(portLabel, 0, 2);
    grid->addWidget(m_port, 0, 3);
    // The report takes the second row and spans all four columns.
    grid->addWidget(m_report, 1, 0, 1, 4);

    m_process = DialogButton("ProcessButton", QStringLiteral("Process"), this);
    m_process->setDefault(true);
    m_save = DialogButton("SaveButton", QStringLiteral("Save Log"), this);
    m_print = DialogButton("PrintButton", QStringLiteral("Print Log"), this);
    m_cancel = DialogButton("CancelButton", QStringLiteral("Cancel"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(MessageDialogFrame::buttonRow({m_process, m_save, m_print, m_cancel}));
    setFixedSize(sizeHint());

    // m_cancel is left out on purpose of the lock: it must stay usable to stop a running query.
    m_lockedWhileBusy = {serverLabel, m_server, portLabel, m_port, m_report,
                         m_process,   m_save,   m_print};
    connect(m_process, &QPushButton::clicked, this, &ExtraForm5::process);
    // Takes the text from the box, so the log is the report as displayed, not the raw string from
    // query().
    connect(m_save, &QPushButton::clicked, this, [this] { ReportLog::save(m_report->toPlainText()); });
    connect(m_print, &QPushButton::clicked, this,
            [this] { ReportLog::print(m_report->toPlainText()); });
    connect(m_cancel, &QPushButton::clicked, this, &ExtraForm5::reject);
}

void ExtraForm5::setIdle(bool idle)
{
    for (QWidget *control : std::as_const(m_lockedWhileBusy))
        control->setEnabled(idle);
}

void ExtraForm5::process()
{
    // A non-empty answer is the message for the user; the old report then stays and nothing is
    // locked.
    const QString refused = ServerInformation::refusal(m_server->text(), m_port->text());
    if (!refused.isEmpty()) {
        Platform::prompts().messageBox(refused, MessageIcon::Exclamation);
        return;
    }
    m_report->clear();
    // Must come before query(): with Process disabled, a second click cannot start another query
    // during the wait.
    setIdle(false);
    const QString report = m_information.query(m_server->text(), m_port->text());
    m_report->setPlainText(ReportLog::displayText(report));
    setIdle(true);
    // Only after setIdle(true), as a disabled button cannot take the focus.
    m_process->setFocus();
}

void ExtraForm5::reject()
{
    // Closing inside the query's own wait would pull the window away from under it.
    if (m_information.isRunning()) {
        // Returns without closing, so the window is still there when query() comes back to
        // process().
        m_information.requestCancel();
        return;
    }
    QDialog::reject();
}

void ExtraForm5::closeEvent(QCloseEvent *event)
{
    if (m_information.isRunning()) {
        // Ignoring the event keeps the window open. When no query runs, QDialog's handler calls
        // reject(), which then closes it.
        event->ignore();
        m_information.requestCancel();
        return;
    }
    QDialog::closeEvent(event);
}
