/*
 * Talks to logind to power the computer off, and watches for the system going down. The watch has
 * two sources, SIGTERM and logind's PrepareForShutdown, and both end in shutdownRequested, which
 * may therefore be emitted more than once. A signal travels from the handler through a pipe to a
 * socket notifier, so the Qt work happens in the event loop.
 */
#include "platform/PowerOff.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString Login1Service = QStringLiteral("org.freedesktop.login1");
const QString Login1Path = QStringLiteral("/org/freedesktop/login1");
const QString Login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

PowerOff *installed = nullptr;

// The write end of the watch's pipe; the signal handler may only write to it.
volatile std::sig_atomic_t signalPipe = -1;

// Runs in signal context, where write() is allowed but emitting a Qt signal is not. The pipe does
// not block, so a full one cannot hang the handler, and the bytes already in it still wake the
// notifier.
void onTerminate(int)
{
    const char byte = 1;
    if (signalPipe >= 0)
        [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
}

} // namespace

PowerOff &PowerOff::instance()
{
    static LogindPowerOff logind;
    return installed ? *installed : logind;
}

void PowerOff::setInstance(PowerOff *powerOff)
{
    installed = powerOff;
}

QString LogindPowerOff::canPowerOff()
{
    QDBusInterface manager(Login1Service, Login1Path, Login1Manager, QDBusConnection::systemBus());
    if (!manager.isValid())
        return QString();
    const QDBusReply<QString> reply = manager.call(QStringLiteral("CanPowerOff"));
    return reply.isValid() ? reply.value() : QString();
}

bool LogindPowerOff::requestPowerOff()
{
    // "challenge" would need an authentication dialog, which a program that is
    // closing down cannot wait for; "no" and "na" are plain refusals.
    if (canPowerOff() != QLatin1String("yes"))
        return false;
    QDBusInterface manager(Login1Service, Login1Path, Login1Manager, QDBusConnection::systemBus());
    // The false argument tells logind not to ask the user for authentication. An error reply, such
    // as a refusal, has another message type and gives false.
    const QDBusMessage reply = manager.call(QStringLiteral("PowerOff"), false);
    return reply.type() == QDBusMessage::ReplyMessage;
}

SystemShutdownWatch::SystemShutdownWatch(QObject *parent)
    : QObject(parent)
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        // Set before the handler is installed, so the first SIGTERM already finds the pipe. If no
        // pipe can be made, SIGTERM keeps its former handling and only the D-Bus source works.
        signalPipe = m_pipe[1];
        auto *notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &SystemShutdownWatch::onSignalPipe);
        struct sigaction action = {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
    }
    QDBusConnection::systemBus().connect(Login1Service, Login1Path, Login1Manager,
                                         QStringLiteral("PrepareForShutdown"), this,
                                         SLOT(onPrepareForShutdown(bool)));
}

SystemShutdownWatch::~SystemShutdownWatch()
{
    // The handler is taken out first and signalPipe cleared next, so that no late signal writes to
    // a closed descriptor.
    if (m_pipe[1] >= 0) {
        signal(SIGTERM, SIG_DFL);
        signalPipe = -1;
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
}

void SystemShutdownWatch::onSignalPipe()
{
    // Empties the pipe, or the notifier would fire again at once. Several SIGTERMs waiting
    // together give one shutdownRequested; the loop ends because a read from the empty,
    // non-blocking pipe fails.
    char buffer[16];
    while (::read(m_pipe[0], buffer, sizeof buffer) > 0) {
    }
    emit shutdownRequested();
}

void SystemShutdownWatch::onPrepareForShutdown(bool starting)
{
    if (starting)
        emit shutdownRequested();
}
