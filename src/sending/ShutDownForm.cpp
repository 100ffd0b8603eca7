/*
 * Runs a countdown in a dialog and, at zero, closes the sending window and requests power-off. The
 * constructor starts the timer, each timeout runs tick(), and tick() hands over to runOut() when
 * the label reads "0". Cancel and runOut() are the two ways out: both stop the timer and set
 * m_leaving before they leave, and closeEvent() turns away a close while that flag is false.
 */
#include "sending/ShutDownForm.h"

#include "platform/DialogStyle.h"
#include "platform/HelpWindow.h"
#include "platform/PowerOff.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shared by the dialogs rather than held in one, because the constructor already starts the timer
// with it. A countdown that is running keeps its interval.
int tickInterval = 1000;

} // namespace

void ShutDownForm::setTickInterval(int milliseconds)
{
    tickInterval = milliseconds;
}

ShutDownForm::ShutDownForm(QWidget *sendingWindow, QWidget *parent)
    : QDialog(parent ? parent : sendingWindow)
    , m_sendingWindow(sendingWindow)
    , m_remaining(new QLabel(QStringLiteral("60"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QLatin1String(Caption));
    setObjectName(QStringLiteral("ShutDownForm"));
    // No close box and no Close in the window menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_remaining->setObjectName(QStringLiteral("Label4"));
    m_cancel->setObjectName(QStringLiteral("CancelButton"));

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    auto *time = new QHBoxLayout;
    time->addWidget(new QLabel(QStringLiteral("Remaining Time :"), this));
    time->addWidget(m_remaining);
    time->addWidget(new QLabel(QStringLiteral("Seconds."), this));
    time->addStretch(1);

    auto *text = new QVBoxLayout;
    text->addWidget(new QLabel(
        QStringLiteral("Postrider is going to shut down the system in 60 seconds."), this));
    text->addWidget(new QLabel(
        QStringLiteral("If you do not want to shut down Windows, please press the Cancel button."),
        this));
    text->addLayout(time);

    auto *top = new QHBoxLayout;
    top->addWidget(image, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);

    ApplyDialogStyle(this);
    InstallHelpKey(this, QStringLiteral("Welcome.htm"));

    // Calls QDialog::reject() by name, since the override does nothing. The flag goes up first so
    // that a close event on the way out passes closeEvent().
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_timer.stop();
        m_leaving = true;
        QDialog::reject();
    });
    connect(&m_timer, &QTimer::timeout, this, &ShutDownForm::tick);
    m_timer.start(tickInterval);
}

void ShutDownForm::tick()
{
    // The label's text is the counter itself. From "60" the sixtieth tick leaves "0", so the
    // starting text sets the length and must agree with the sentence shown above it.
    m_remaining->setText(QString::number(m_remaining->text().toInt() - 1));
    if (m_remaining->text() == QLatin1String("0"))
        runOut();
}

void ShutDownForm::runOut()
{
    // Stopped first, so that no further tick lowers the number while the steps below run.
    m_timer.stop();
    m_leaving = true;
    accept();
    // The sending window is idle now, so it closes without a question.
    if (m_sendingWindow)
        m_sendingWindow->close();
    // Already true while the request runs; only a false result takes it back.
    ShuttingDown = true;
    if (!PowerOff::instance().requestPowerOff())
        ShuttingDown = false;
}

void ShutDownForm::reject()
{
    // Escape does not stop the countdown; only Cancel does.
}

void ShutDownForm::closeEvent(QCloseEvent *event)
{
    if (m_leaving)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void ShutDownForm::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Alt. Other combinations go on to QDialog, and a close they
    // cause still meets closeEvent().
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier)
        return;
    QDialog::keyPressEvent(event);
}
