#include "messages/ExtraForm5.h"

#include "messages/ReportLog.h"
#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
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

namespace {

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

ExtraForm5::ExtraForm5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExtraForm5"));
    setWindowTitle(QStringLiteral("SMTP Server Information"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ApplyDialogStyle(this);
    InstallHelpKey(this, QStringLiteral("Extra Tools 6.htm"));

    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame"));
    m_serverLabel = new QLabel(QStringLiteral("Mail Server :"), frame);
    m_serverLabel->setObjectName(QStringLiteral("Label1"));
    m_server = new QLineEdit(frame);
    m_server->setObjectName(QStringLiteral("ServerTextBox"));
    m_portLabel = new QLabel(QStringLiteral("Port :"), frame);
    m_portLabel->setObjectName(QStringLiteral("Label2"));
    m_port = new QLineEdit(QStringLiteral("25"), frame);
    m_port->setObjectName(QStringLiteral("PortTextBox"));
    m_port->setMaxLength(5);
    m_port->setFixedWidth(60);
    m_reportBox = new QPlainTextEdit(frame);
    m_reportBox->setObjectName(QStringLiteral("Report"));
    m_reportBox->setReadOnly(true);
    auto *frameLayout = new QGridLayout(frame);
    frameLayout->addWidget(m_serverLabel, 0, 0);
    frameLayout->addWidget(m_server, 0, 1);
    frameLayout->addWidget(m_portLabel, 0, 2);
    frameLayout->addWidget(m_port, 0, 3);
    frameLayout->addWidget(m_reportBox, 1, 0, 1, 4);

    m_process = button("ProcessButton", QStringLiteral("Process"), this);
    m_process->setDefault(true);
    m_save = button("SaveButton", QStringLiteral("Save Log"), this);
    m_print = button("PrintButton", QStringLiteral("Print Log"), this);
    m_cancel = button("CancelButton", QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_process, m_save, m_print, m_cancel})
        buttons->addWidget(b);
    auto *layout = new QGridLayout(this);
    layout->addWidget(frame, 0, 0);
    layout->addLayout(buttons, 1, 0);
    setFixedSize(520, 400);

    connect(m_process, &QPushButton::clicked, this, &ExtraForm5::process);
    connect(m_cancel, &QPushButton::clicked, this, &ExtraForm5::cancelOrClose);
    connect(m_save, &QPushButton::clicked, this, [this] { ReportLog::save(m_report); });
    connect(m_print, &QPushButton::clicked, this, [this] { ReportLog::print(m_report); });
    m_server->setFocus();
}

void ExtraForm5::process()
{
    if (m_query.isRunning())
        return;
    const QString problem = ServerQuery::checkInput(m_server->text(), m_port->text());
    if (!problem.isEmpty()) {
        Platform::prompts().messageBox(problem, MessageIcon::Exclamation);
        return;
    }
    m_report.clear();
    m_reportBox->clear();
    setBusy(true);
    const QString report = m_query.run(m_server->text(), m_port->text());
    m_report = report;
    m_reportBox->setPlainText(ReportLog::displayText(report));
    setBusy(false);
    m_process->setFocus();
}

void ExtraForm5::cancelOrClose()
{
    if (m_query.isRunning())
        askToCancel();
    else
        QDialog::reject();
}

// Esc and the close box while the server is being asked count as Cancel: the
// window must outlive the query that runs inside it.
void ExtraForm5::reject()
{
    cancelOrClose();
}

void ExtraForm5::closeEvent(QCloseEvent *event)
{
    if (m_query.isRunning()) {
        event->ignore();
        askToCancel();
        return;
    }
    QDialog::closeEvent(event);
}

bool ExtraForm5::askToCancel()
{
    const MessageAnswer answer = Platform::prompts().messageBox(
        QStringLiteral("Are you sure you want to cancel the process?"), MessageIcon::Question,
        MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes)
        return false;
    m_query.cancel();
    return true;
}

void ExtraForm5::setBusy(bool busy)
{
    for (QWidget *w : {static_cast<QWidget *>(m_serverLabel), static_cast<QWidget *>(m_server),
                       static_cast<QWidget *>(m_portLabel), static_cast<QWidget *>(m_port),
                       static_cast<QWidget *>(m_reportBox), static_cast<QWidget *>(m_process),
                       static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_print)})
        w->setEnabled(!busy);
}
