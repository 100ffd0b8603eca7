#include "components/smtp/SmtpSession.h"

#include "components/smtp/CramMd5.h"
#include "components/smtp/Ntlm.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QSslCertificate>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QPointer>
#include <QSslSocket>
#include <QScopedValueRollback>
#include <QTimer>

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString Mask = QStringLiteral("*****");

QString hostName(const SmtpSession::Settings &settings)
{
    if (!settings.localHostName.trimmed().isEmpty())
        return settings.localHostName.trimmed();
    const QString name = QHostInfo::localHostName();
    return SmtpSession::isValidHostName(name) ? name : QStringLiteral("localhost");
}

QByteArray mechanismName(int mode)
{
    switch (mode) {
    case SmtpSession::AuthLogin:
        return "LOGIN";
    case SmtpSession::AuthCramMd5:
        return "CRAM-MD5";
    case SmtpSession::AuthNtlm:
        return "NTLM";
    default:
        return QByteArray();
    }
}

// A reply as the user reads it: its code and the text of its lines.
QString shownReply(const SmtpReply &reply)
{
    if (reply.isMalformed())
        return QString();
    return QString::number(reply.code()) + QLatin1Char(' ') + QString::fromUtf8(reply.text());
}

QByteArray notifyParameter(int notify)
{
    if (notify & 8)
        return "NEVER";
    QList<QByteArray> parts;
    if (notify & 1)
        parts.append("FAILURE");
    if (notify & 2)
        parts.append("SUCCESS");
    if (notify & 4)
        parts.append("DELAY");
    return parts.join(',');
}

} // namespace

SmtpSession::SmtpSession(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SmtpSession::onTimeout);
}

SmtpSession::~SmtpSession()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
}

// ---- Calls

template<typename Start>
int SmtpSession::runCall(Start start)
{
    m_busy = true;
    m_status = -1;
    start();
    // One turn of the event loop at a time until the call has ended: an event
    // loop of its own would be woken once more just to be told to stop. The
    // deadline's timer runs on between calls; it is only re-armed when it fires.
    const QPointer<SmtpSession> alive(this);
    while (!callEnded()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!alive)
            return Aborted;
    }
    m_busy = false;
    return m_status;
}

int SmtpSession::open()
{
    if (m_busy)
        return Refused;
    m_openingFailure = {};
    if (!m_open)
        m_authParameterRefused = false;
    // Held even when this first opening fails: the caller means to send many
    // messages, and each of them should try for one session, not a conversation
    // of its own.
    m_held = true;
    return connectSession();
}

int SmtpSession::connectSession()
{
    if (m_open)
        return Ok;
    clearFailure();
    m_tlsFailed = false;
    int status = Ok;
    if (m_settings.server.trimmed().isEmpty()) {
        status = refuseSettings(NoServer, QStringLiteral("No mail server is set."));
    } else if (m_settings.portMissing) {
        status = refuseSettings(ConnectFailed, QStringLiteral("No port is set."));
    } else if (m_settings.port < 1 || m_settings.port > 65535) {
        // A port the socket cannot take would be cut to 16 bits and reach another one;
        // one that is no number would be the default port, which nobody chose.
        const QString written = m_settings.portText.isEmpty()
                                    ? QString::number(m_settings.port)
                                    : m_settings.portText;
        status = refuseSettings(ConnectFailed, QStringLiteral("The port %1 is not one from 1 to "
                                                              "65535.").arg(written));
    } else if (!m_settings.localHostName.trimmed().isEmpty()
               && !isValidHostName(m_settings.localHostName.trimmed())) {
        // A name with anything else would let the setting write SMTP commands of its own.
        status = refuseSettings(InitiateFailed,
                                QStringLiteral("The local host name is not valid in a greeting."));
    } else {
        status = runCall([this] { startResolve(); });
    }
    if (status != Ok)
        m_openingFailure = {true, m_tlsFailed, m_failureReply, m_failureReason};
    return status;
}

int SmtpSession::refuseSettings(int status, const QString &reason)
{
    m_failureReason = reason;
    logLine(reason);
    return status;
}

int SmtpSession::send(const QString &sender, const QStringList &recipients,
                      const QByteArray &message)
{
    return send(sender, recipients, [&message](bool, int *) { return message; });
}

int SmtpSession::send(const QString &sender, const QStringList &recipients,
                      const MessageSource &message)
{
    if (m_busy)
        return Refused;
    m_openingFailure = {};
    clearFailure();
    if (recipients.isEmpty()) {
        logLine(QStringLiteral("The message has no recipient."));
        return RecipientRefused;
    }
    const bool oneShot = !m_held;
    if (!m_open) {
        // A lost session is opened again once for this message; when that fails
        // the message fails, and openingFailure() tells the caller why, so that
        // it can stop before it hammers a server that turns every session away.
        if (m_held)
            logLine(QStringLiteral("Opening the session again."));
        if (const int status = connectSession(); status != Ok)
            return status;
    }
    int status = Ok;
    QByteArray bytes = message(offers("8BITMIME"), &status);
    if (bytes.isEmpty() && status == Ok)
        status = DataRefused;
    if (status == Ok)
        status = runCall([&] { startTransaction(sender, recipients, std::move(bytes)); });
    // The message has gone (or failed) by now: a QUIT that goes wrong afterwards
    // must not make the caller think it has to send it again, nor change why it failed.
    if (oneShot && m_open) {
        const Failure failure = lastFailure();
        close();
        m_failureReply = failure.reply;
        m_failureReason = failure.reason;
        m_senderRefused = failure.sender;
    }
    return status;
}

int SmtpSession::close()
{
    if (m_busy)
        return Refused;
    m_held = false;
    m_authParameterRefused = false;
    clearFailure();
    if (!m_open || !m_socket)
        return Ok;
    return runCall([this] { writeCommand("QUIT", Step::Quit); });
}

void SmtpSession::abort()
{
    if (!m_busy || callEnded())
        return;
    fail(Aborted, QStringLiteral("Cancelled by the user."));
}

QString SmtpSession::serverInfo() const
{
    QStringList lines;
    const auto add = [&lines](const QList<QByteArray> &reply, const QByteArray &code) {
        for (int i = 0; i < reply.size(); ++i) {
            const char separator = i + 1 < reply.size() ? '-' : ' ';
            lines.append(QString::fromUtf8(code + separator + reply[i]));
        }
    };
    add(m_greeting, "220");
    add(m_helloReply, "250");
    return lines.join(QStringLiteral("\r\n"));
}

void SmtpSession::finish(int status)
{
    if (callEnded())
        return;
    m_status = status;
}

void SmtpSession::fail(int status, const QString &reason)
{
    if (callEnded())
        return;
    if (std::exchange(m_quittingAfterRefusal, false))
        status = m_pendingStatus;   // the refusal, noted before the QUIT, is the outcome
    else
        noteFailure(reason);
    // The status first: a handler of the log line below may call abort().
    m_status = status;
    dropConnection();
    if (!reason.isEmpty())
        logLine(reason);
}

void SmtpSession::failTls(const QString &why)
{
    m_tlsFailed = true;
    fail(InitiateFailed, QStringLiteral("TLS could not be set up: %1").arg(why));
}

void SmtpSession::quitThenFail(int status, const QString &reason, bool byReply)
{
    m_inAuthExchange = false;
    if (callEnded())
        return;
    noteFailure(reason);
    if (!byReply)
        m_failureReply.clear();
    m_pendingStatus = status;
    m_quittingAfterRefusal = true;
    if (!reason.isEmpty())
        logLine(reason);
    if (callEnded())
        return;
    if (!m_socket) {
        fail(status, QString());
        return;
    }
    writeCommand("QUIT", Step::Quit);
}

void SmtpSession::noteFailure(const QString &reason)
{
    m_failureReason = reason;
    // What TLS refused is said by the handshake, never by the reply that began it.
    if (m_tlsFailed) {
        m_failureReply.clear();
        m_senderRefused = false;
        return;
    }
    if (m_replyInHand)
        noteRefusal(*m_replyInHand);
}

void SmtpSession::noteRefusal(const SmtpReply &reply, bool sender)
{
    // A reply that follows the refusal (a 421 to the RSET after it) does not
    // change what decided the call.
    if (!m_failureReply.isEmpty() || reply.isMalformed())
        return;
    m_failureReply = shownReply(reply);
    m_senderRefused = sender;
}

void SmtpSession::clearFailure()
{
    m_failureReason.clear();
    m_failureReply.clear();
    m_senderRefused = false;
}

void SmtpSession::dropConnection()
{
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    m_open = false;
    m_loggedIn = false;
    m_phase = Phase::Idle;
    m_expected.clear();
    m_writingBody = false;
    retireSocket();
}

void SmtpSession::retireSocket()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    m_retired.append(m_socket);
    m_socket = nullptr;
    QMetaObject::invokeMethod(this, &SmtpSession::closeRetired, Qt::QueuedConnection);
}

void SmtpSession::closeRetired()
{
    // A socket must not be closed inside one of its own signals (the TLS backend
    // goes on using its state after our slot returns); the slot's guard calls
    // here again once the last of them has returned.
    if (m_inSocketSignal > 0)
        return;
    for (QSslSocket *socket : std::exchange(m_retired, {})) {
        socket->abort();
        delete socket;
    }
}

SmtpSession::SocketSignal::SocketSignal(SmtpSession *session)
    : m_session(session)
{
    ++m_session->m_inSocketSignal;
}

SmtpSession::SocketSignal::~SocketSignal()
{
    if (--m_session->m_inSocketSignal == 0 && !m_session->m_retired.isEmpty())
        QMetaObject::invokeMethod(m_session, &SmtpSession::closeRetired, Qt::QueuedConnection);
}

// ---- Connecting

void SmtpSession::startResolve()
{
    dropConnection();
    m_quittingAfterRefusal = false;
    m_encrypted = false;
    m_tlsRefused = false;
    m_startTlsRefusal.clear();
    m_afterTls = false;
    m_greeting.clear();
    m_helloReply.clear();
    m_capabilities.clear();
    m_phase = Phase::Resolving;
    restartTimer();
    const QString server = m_settings.server.trimmed();
    if (QHostAddress address; address.setAddress(server)) {
        m_addresses = {address};
        // Connect from the event loop, so that every call has the same shape.
        QTimer::singleShot(0, this, [this] {
            if (!callEnded() && m_phase == Phase::Resolving)
                connectNext();
        });
        return;
    }
    m_lookupId = QHostInfo::lookupHost(server, this, &SmtpSession::onResolved);
}

void SmtpSession::onResolved(const QHostInfo &info)
{
    if (info.lookupId() != m_lookupId || callEnded())
        return;
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        fail(HostNotFound, QStringLiteral("The mail server %1 could not be found: %2")
                               .arg(m_settings.server.trimmed(), info.errorString()));
        return;
    }
    m_addresses = info.addresses();
    connectNext();
}

void SmtpSession::connectNext()
{
    if (m_addresses.isEmpty()) {
        fail(ConnectFailed, QString());
        return;
    }
    const QHostAddress address = m_addresses.takeFirst();
    retireSocket();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_settings.trustedCertificateFile.isEmpty()) {
        const QList<QSslCertificate> extra =
            QSslCertificate::fromPath(m_settings.trustedCertificateFile);
        if (extra.isEmpty())
            logLine(QStringLiteral("No certificate could be read from %1.")
                        .arg(m_settings.trustedCertificateFile));
        if (callEnded())
            return;
        tls.addCaCertificates(extra);
    }
    m_tlsConfiguration = tls;
    m_socket = newSocket();

    m_phase = Phase::Connecting;
    m_input.clear();
    m_reply = SmtpReply();
    m_unsolicited = 0;
    m_expected.clear();
    logLine(QStringLiteral("Connecting to %1 port %2.")
                .arg(address.toString()).arg(m_settings.port));
    if (callEnded())
        return;
    restartTimer();
    // TLS from the first byte keeps Qt's buffering, which the encryption needs.
    m_unbuffered = !m_settings.implicitTls;
    m_socket->connectToHost(address, quint16(m_settings.port),
                            m_unbuffered ? QIODevice::ReadWrite | QIODevice::Unbuffered
                                         : QIODevice::ReadWrite);
}

QSslSocket *SmtpSession::newSocket()
{
    auto *socket = new QSslSocket(this);
    socket->setSslConfiguration(m_tlsConfiguration);
    // What a reply may hold is bounded, so what waits unread may be too.
    socket->setReadBufferSize(64 * 1024);
    socket->setPeerVerifyName(m_settings.server.trimmed());
    connect(socket, &QSslSocket::connected, this, &SmtpSession::onConnected);
    connect(socket, &QSslSocket::encrypted, this, &SmtpSession::onEncrypted);
    connect(socket, &QSslSocket::readyRead, this, &SmtpSession::onReadyRead);
    connect(socket, &QSslSocket::errorOccurred, this, &SmtpSession::onSocketError);
    connect(socket, &QSslSocket::sslErrors, this, &SmtpSession::onSslErrors);
    connect(socket, &QSslSocket::bytesWritten, this, &SmtpSession::onBytesWritten);
    return socket;
}

// The plain conversation runs unbuffered, which TLS cannot: after STARTTLS the
// connection moves to a buffered socket of its own. The old socket then closes
// only its own descriptor; the connection stays with the new one.
bool SmtpSession::moveToTlsSocket()
{
    const int descriptor = ::fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
        failTls(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QSslSocket *socket = newSocket();
    if (!socket->setSocketDescriptor(descriptor)) {
        const QString reason = socket->errorString();
        delete socket;
        ::close(descriptor);
        failTls(reason);
        return false;
    }
    retireSocket();
    m_socket = socket;
    m_unbuffered = false;
    return true;
}

void SmtpSession::onConnected()
{
    const SocketSignal guard(this);
    // Commands and replies are small and go one after the other: Nagle's
    // algorithm would hold each short write back until the peer's delayed
    // acknowledgement, some 40 ms per message.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_settings.implicitTls) {
        m_phase = Phase::Handshake;
        restartTimer();
        m_socket->startClientEncryption();
        return;
    }
    m_phase = Phase::Conversation;
    m_expected.append(Step::Greeting);
    restartTimer();
}

void SmtpSession::onEncrypted()
{
    const SocketSignal guard(this);
    m_encrypted = true;
    const QSslCipher cipher = m_socket->sessionCipher();
    logLine(QStringLiteral("TLS started (%1, %2).")
                .arg(cipher.protocolString(), cipher.name()));
    if (callEnded())
        return;
    m_phase = Phase::Conversation;
    restartTimer();
    if (m_settings.implicitTls && !m_afterTls) {
        m_expected.append(Step::Greeting);
        return;
    }
    // What the server said before TLS cannot be trusted: ask again.
    m_afterTls = true;
    m_capabilities.clear();
    sendHello(true);
}

void SmtpSession::onSslErrors(const QList<QSslError> &errors)
{
    const SocketSignal guard(this);
    for (const QSslError &error : errors) {
        logLine(QStringLiteral("TLS: %1").arg(error.errorString()));
        if (callEnded())
            return;
    }
    // A log-in must only go to the server we meant; without one, encryption that
    // is not verified still beats none against a passive listener.
    if (m_settings.userName.isEmpty()) {
        logLine(QStringLiteral("The certificate is not verified; going on without a log-in."));
        if (!callEnded())
            m_socket->ignoreSslErrors();
    }
}

void SmtpSession::onSocketError(QAbstractSocket::SocketError error)
{
    const SocketSignal guard(this);
    socketFailed(error, m_socket ? m_socket->errorString() : QString());
}

// Unbuffered, the socket reports a peer that is gone only by the failed read or
// write itself; the same words as the buffered socket's report.
void SmtpSession::connectionLost()
{
    socketFailed(QAbstractSocket::RemoteHostClosedError,
                 QStringLiteral("The remote host closed the connection"));
}

void SmtpSession::socketFailed(QAbstractSocket::SocketError error, const QString &text)
{
    if (callEnded() || !m_socket) {
        // A dropped idle connection: the next call connects anew.
        if (!m_busy && m_socket) {
            logLine(QStringLiteral("The server closed the connection."));
            dropConnection();
        }
        return;
    }
    if (m_phase == Phase::Connecting) {
        if (!m_addresses.isEmpty()) {
            logLine(text);
            if (!callEnded())
                connectNext();
            return;
        }
        fail(ConnectFailed, QStringLiteral("Could not connect: %1").arg(text));
        return;
    }
    if (error == QAbstractSocket::SslHandshakeFailedError || m_phase == Phase::Handshake) {
        failTls(text);
        return;
    }
    if (!m_expected.isEmpty() && m_expected.first() == Step::Rset) {
        // The message's outcome was settled before the server hung up (a 421
        // refusal closes the connection right after it).
        fail(m_pendingStatus, QStringLiteral("The server closed the connection: %1").arg(text));
        return;
    }
    if (!m_expected.isEmpty() && m_expected.first() == Step::Quit) {
        fail(QuitFailed, QStringLiteral("The connection ended before QUIT was answered."));
        return;
    }
    if (!m_expected.isEmpty() && m_expected.first() == Step::Greeting) {
        fail(BadGreeting, QStringLiteral("The connection ended before the greeting: %1")
                              .arg(text));
        return;
    }
    fail(ConnectionDropped, QStringLiteral("The connection was lost: %1").arg(text));
}

void SmtpSession::onTimeout()
{
    if (!m_busy || callEnded())
        return;
    if (const qint64 left = m_deadline.remainingTime(); left > 0) {
        m_timer->start(int(qMin<qint64>(left, std::numeric_limits<int>::max())));
        return;
    }
    switch (m_phase) {
    case Phase::Resolving:
        fail(ResolveTimeout, QStringLiteral("Timed out looking up the mail server."));
        return;
    case Phase::Connecting:
        fail(ConnectTimeout, QStringLiteral("Timed out connecting to the mail server."));
        return;
    case Phase::Handshake:
        // A handshake that never ends fails every session alike, as a refused one does.
        failTls(QStringLiteral("The server did not complete the handshake within %1 seconds.")
                    .arg(m_settings.timeoutSeconds > 0 ? m_settings.timeoutSeconds : 60));
        return;
    default:
        fail(ReplyTimeout, QStringLiteral("Timed out waiting for the mail server."));
        return;
    }
}

// The time-out is a deadline, not an inactivity timer: the connect, the TLS
// handshake and each reply must be complete within it, so that a server that
// trickles a reply out a line at a time cannot hold a run for as long as it likes.
// Only the deadline moves for each command; the timer, when it fires early,
// waits out what is left of it.
void SmtpSession::restartTimer()
{
    const int seconds = m_settings.timeoutSeconds > 0 ? m_settings.timeoutSeconds : 60;
    m_deadline.setRemainingTime(qint64(seconds) * 1000);
    if (!m_timer->isActive())
        m_timer->start(seconds * 1000);
}

// ---- Reading

void SmtpSession::onReadyRead()
{
    const SocketSignal guard(this);
    if (!m_socket || !readInput())
        return;
    // Between calls too: a 421 said to an idle session ends it there and then.
    const auto stopped = [this] { return !m_socket || (m_busy && callEnded()); };
    qsizetype start = 0;
    while (!stopped()) {
        const qsizetype end = m_input.indexOf('\n', start);
        if (end < 0 || end - start > MaxReplyLineLength)
            break;
        QByteArray line = m_input.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        logReceived(line);
        if (stopped())
            break;
        const bool complete = m_reply.addLine(line);
        if (!complete && m_reply.lines().size() >= MaxReplyLines) {
            protocolFailure(QStringLiteral("The server's reply runs past %1 lines.")
                                .arg(MaxReplyLines));
            break;
        }
        if (!complete)
            continue;
        const SmtpReply reply = m_reply;
        m_reply = SmtpReply();
        if (m_expected.isEmpty()) {
            // Said while we were waiting for nothing: a 421 before it hangs up is
            // the server closing the session; a stream of anything else is a fault.
            if ((!reply.isMalformed() && reply.code() == 421) || ++m_unsolicited > 8)
                protocolFailure(QStringLiteral("The server closed the session."));
            continue;
        }
        {
            const QScopedValueRollback inHand(m_replyInHand, &reply);
            handleReply(reply);
        }
        // The next reply has the whole time-out of its own.
        if (!stopped() && !m_expected.isEmpty())
            restartTimer();
    }
    if (!m_socket)
        return;
    m_input.remove(0, start);
    const qsizetype pending = m_input.indexOf('\n');
    if (pending > MaxReplyLineLength || (pending < 0 && m_input.size() > MaxReplyLineLength))
        protocolFailure(QStringLiteral("The server sent a line longer than %1 bytes.")
                            .arg(MaxReplyLineLength));
}

// What the socket holds, up to a bound per turn; false when the connection is gone.
bool SmtpSession::readInput()
{
    constexpr qint64 Chunk = 16 * 1024;
    char chunk[Chunk];
    for (qint64 taken = 0; taken < 4 * Chunk;) {
        const qint64 got = m_socket->read(chunk, Chunk);
        if (got < 0) {
            if (!m_unbuffered)
                return true;
            connectionLost();
            return false;
        }
        m_input.append(chunk, got);
        taken += got;
        if (got < Chunk)
            break;
    }
    return true;
}

int SmtpSession::protocolFailureStatus() const
{
    if (m_expected.isEmpty())
        return BadGreeting;
    switch (m_expected.first()) {
    case Step::Greeting:
        return BadGreeting;
    case Step::Ehlo:
    case Step::Helo:
    case Step::StartTls:
        return InitiateFailed;
    case Step::AuthLogin:
    case Step::AuthLoginUser:
    case Step::AuthLoginPassword:
    case Step::AuthCramMd5:
    case Step::AuthCramMd5Answer:
    case Step::AuthNtlm:
    case Step::AuthNtlmAnswer:
        return AuthProtocolError;
    case Step::Rset:
        // The message's outcome was settled before.
        return m_pendingStatus;
    case Step::Quit:
        return QuitFailed;
    default:
        return BadGreeting;
    }
}

void SmtpSession::protocolFailure(const QString &reason)
{
    m_inAuthExchange = false;
    if (!m_busy || callEnded()) {
        // Between calls: the session is lost, and the next call opens it again.
        logLine(reason);
        dropConnection();
        return;
    }
    fail(protocolFailureStatus(), reason);
}

void SmtpSession::logReceived(const QByteArray &line)
{
    if (m_inAuthExchange && line.startsWith("334"))
        logLine(QStringLiteral("334 ") + Mask);
    else
        logLine(QString::fromUtf8(line));
}

void SmtpSession::handleReply(const SmtpReply &reply)
{
    if (!reply.isMalformed() && reply.code() == 421) {
        // Service closing, whatever the step: no fault of the sender or the
        // recipient, and the connection is gone after it.
        const int status = m_expected.first() == Step::Rset ? m_pendingStatus : BadGreeting;
        noteRefusal(reply, m_expected.first() == Step::Mail);
        m_inAuthExchange = false;
        fail(status, QStringLiteral("The server is closing the session."));
        return;
    }
    const Step step = m_expected.takeFirst();
    const bool ok = !reply.isMalformed() && reply.isPositive();
    const bool goOn = !reply.isMalformed() && reply.isIntermediate();

    switch (step) {
    case Step::Greeting:
        if (reply.isMalformed() || reply.code() != 220) {
            fail(BadGreeting, QStringLiteral("The server did not greet with 220."));
            return;
        }
        m_greeting = reply.lines();
        sendHello(true);
        return;

    case Step::Ehlo:
        if (ok) {
            takeCapabilities(reply);
            afterHello();
        } else if (m_afterTls) {
            fail(InitiateFailed, QStringLiteral("EHLO was refused after TLS."));
        } else {
            sendHello(false);
        }
        return;

    case Step::Helo:
        if (!ok) {
            fail(InitiateFailed, QStringLiteral("EHLO and HELO were refused."));
            return;
        }
        takeCapabilities(reply);
        m_capabilities.clear();
        afterHello();
        return;

    case Step::StartTls:
        if (reply.code() == 220 && !reply.isMalformed()) {
            // Nothing the server sent before the handshake may be read after it.
            m_input.clear();
            m_phase = Phase::Handshake;
            restartTimer();
            if (m_unbuffered && !moveToTlsSocket())
                return;
            m_socket->startClientEncryption();
            return;
        }
        m_startTlsRefusal = shownReply(reply);
        logLine(QStringLiteral("STARTTLS was refused; going on without TLS."));
        if (callEnded())
            return;
        m_tlsRefused = true;
        afterHello();
        return;

    case Step::AuthLogin:
        if (!goOn) {
            quitThenFail(reply.code() == 504 ? MechanismNotOffered : LoginRefused, QString());
            return;
        }
        writeCommand(m_settings.userName.toUtf8().toBase64(), Step::AuthLoginUser, true);
        return;

    case Step::AuthLoginUser:
        if (!goOn) {
            quitThenFail(LoginRefused, QString());
            return;
        }
        writeCommand(m_settings.password.toUtf8().toBase64(), Step::AuthLoginPassword, true);
        return;

    case Step::AuthCramMd5: {
        if (!goOn) {
            quitThenFail(reply.code() == 504 ? MechanismNotOffered : LoginRefused, QString());
            return;
        }
        const auto challenge = QByteArray::fromBase64Encoding(
            reply.text().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!challenge || challenge.decoded.isEmpty()) {
            m_inAuthExchange = false;
            fail(AuthProtocolError, QStringLiteral("The server's challenge is not valid."));
            return;
        }
        writeCommand(CramMd5::response(m_settings.userName, m_settings.password,
                                       challenge.decoded).toBase64(),
                     Step::AuthCramMd5Answer, true);
        return;
    }

    case Step::AuthNtlm: {
        if (!goOn) {
            quitThenFail(reply.code() == 504 ? MechanismNotOffered : LoginRefused, QString());
            return;
        }
        const auto decoded = QByteArray::fromBase64Encoding(
            reply.text().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        const Ntlm::Challenge challenge =
            decoded ? Ntlm::parseChallenge(decoded.decoded) : Ntlm::Challenge();
        if (!challenge.valid) {
            m_inAuthExchange = false;
            fail(AuthProtocolError, QStringLiteral("The server's NTLM challenge is not valid."));
            return;
        }
        const QByteArray answer = Ntlm::authenticateMessage(
            challenge, m_settings.userName, m_settings.password,
            hostName(m_settings).section(QLatin1Char('.'), 0, 0).toUpper(),
            Ntlm::randomClientChallenge(), Ntlm::currentTimestamp());
        if (answer.isEmpty()) {
            m_inAuthExchange = false;
            fail(AuthProtocolError, QStringLiteral("The server's NTLM challenge is too long."));
            return;
        }
        writeCommand(answer.toBase64(), Step::AuthNtlmAnswer, true);
        return;
    }

    case Step::AuthLoginPassword:
    case Step::AuthCramMd5Answer:
    case Step::AuthNtlmAnswer:
        m_inAuthExchange = false;
        if (!ok) {
            quitThenFail(LoginRefused, QStringLiteral("The log-in was refused."));
            return;
        }
        loggedIn();
        return;

    case Step::Mail:
        if (!ok) {
            const int code = reply.code();
            if (m_tx.authInMail && (code == 555 || code == 501 || code == 504)) {
                // Pipelined, the RCPTs and DATA already sent are answered first.
                m_tx.retryWithoutAuth = true;
                if (!m_tx.pipelined) {
                    retryWithoutAuthParameter();
                    return;
                }
            } else {
                noteRefusal(reply, true);
            }
            m_tx.senderRefused = true;
            if (!m_tx.pipelined)
                resetTransaction(SenderRefused);
            return;
        }
        if (!m_tx.pipelined)
            nextRecipientOrData();
        return;

    case Step::Rcpt:
        if (ok) {
            ++m_tx.accepted;
        } else {
            m_tx.recipientRefused = true;
            noteRefusal(reply);
        }
        if (!m_tx.pipelined)
            nextRecipientOrData();
        return;

    case Step::Data:
        if (reply.code() == 354 && !reply.isMalformed()) {
            if (m_tx.senderRefused || m_tx.accepted == 0) {
                // Only a pipelined transaction gets here; an empty message ends
                // the DATA that the server should not have opened.
                m_tx.abandon = true;
                writeCommand(".", Step::Body);
                return;
            }
            sendBody();
            return;
        }
        if (m_tx.retryWithoutAuth) {
            retryWithoutAuthParameter();
            return;
        }
        noteRefusal(reply);
        resetTransaction(m_tx.senderRefused ? SenderRefused
                         : m_tx.accepted == 0 ? RecipientRefused
                                              : DataRefused);
        return;

    case Step::Body:
        m_writingBody = false;
        if (m_tx.abandon) {
            resetTransaction(m_tx.senderRefused ? SenderRefused : RecipientRefused);
            return;
        }
        if (!ok) {
            noteRefusal(reply);
            resetTransaction(DataRefused);
            return;
        }
        // Delivered to those accepted; a refused one among them is still reported.
        finish(m_tx.recipientRefused ? RecipientRefused : Ok);
        return;

    case Step::Rset:
        finish(m_pendingStatus);
        return;

    case Step::Quit: {
        if (m_quittingAfterRefusal) {
            fail(m_pendingStatus, QString());
            return;
        }
        const bool quitOk = reply.code() == 221 && !reply.isMalformed();
        if (!quitOk)
            noteRefusal(reply);
        if (m_socket) {
            // Whatever the socket reports about its closing is no news to us now.
            m_socket->disconnect(this);
            m_socket->disconnectFromHost();
        }
        retireSocket();
        m_open = false;
        m_loggedIn = false;
        m_phase = Phase::Idle;
        finish(quitOk ? Ok : QuitFailed);
        return;
    }
    }
}

// ---- Greeting and log-in

void SmtpSession::sendHello(bool extended)
{
    const QByteArray name = hostName(m_settings).toUtf8();
    writeCommand((extended ? "EHLO " : "HELO ") + name, extended ? Step::Ehlo : Step::Helo);
}

void SmtpSession::takeCapabilities(const SmtpReply &reply)
{
    m_helloReply = reply.lines();
    m_capabilities.clear();
    for (int i = 1; i < reply.lines().size(); ++i)
        m_capabilities.append(reply.lines()[i].trimmed().toUpper());
}

bool SmtpSession::offers(QByteArrayView keyword) const
{
    for (const QByteArray &line : m_capabilities) {
        if (!line.startsWith(keyword))
            continue;
        if (line.size() == keyword.size())
            return true;
        const char next = line.at(keyword.size());
        if (next == ' ' || next == '=')
            return true;
    }
    return false;
}

QByteArray SmtpSession::capability(QByteArrayView keyword) const
{
    for (const QByteArray &line : m_capabilities) {
        if (line.size() <= keyword.size() || !line.startsWith(keyword))
            continue;
        const char next = line.at(keyword.size());
        if (next == ' ' || next == '=')
            return line.mid(keyword.size() + 1);
    }
    return QByteArray();
}

void SmtpSession::afterHello()
{
    if (!m_encrypted && !m_tlsRefused && offers("STARTTLS")) {
        writeCommand("STARTTLS", Step::StartTls);
        return;
    }
    startLogin();
}

void SmtpSession::startLogin()
{
    if (m_settings.userName.isEmpty()) {
        loggedIn();
        return;
    }
    const QByteArray mechanism = mechanismName(m_settings.authMode);
    if (mechanism.isEmpty()) {
        quitThenFail(MechanismNotOffered, QStringLiteral("No log-in method is chosen."), false);
        return;
    }
    // Where the server turned STARTTLS down, its reply is why the log-in cannot go on:
    // many servers offer a log-in only once TLS is running.
    const auto refuse = [this](const QString &reason) {
        quitThenFail(MechanismNotOffered, reason, false);
        if (!m_startTlsRefusal.isEmpty())
            m_failureReply = m_startTlsRefusal;
    };
    const bool tlsRefused = !m_startTlsRefusal.isEmpty();
    const QList<QByteArray> offered = capability("AUTH").split(' ');
    if (!offered.contains(mechanism)) {
        const QString name = QString::fromLatin1(mechanism);
        refuse(tlsRefused ? QStringLiteral("The server refused STARTTLS, and without TLS it does "
                                           "not offer AUTH %1.").arg(name)
                          : QStringLiteral("The server does not offer AUTH %1.").arg(name));
        return;
    }
    if (m_settings.authMode == AuthLogin && !m_encrypted
        && !mayLogInInTheClear(m_socket->peerAddress())) {
        // LOGIN sends the password itself, only base64-encoded.
        refuse(tlsRefused ? QStringLiteral("AUTH LOGIN would send the password in the clear: the "
                                           "server refused STARTTLS.")
                          : QStringLiteral("AUTH LOGIN would send the password in the clear: the "
                                           "server offers no TLS."));
        return;
    }
    m_inAuthExchange = true;
    switch (m_settings.authMode) {
    case AuthLogin:
        writeCommand("AUTH LOGIN", Step::AuthLogin);
        return;
    case AuthCramMd5:
        writeCommand("AUTH CRAM-MD5", Step::AuthCramMd5);
        return;
    default:
        writeCommand("AUTH NTLM " + Ntlm::negotiateMessage().toBase64(), Step::AuthNtlm, true);
        return;
    }
}

void SmtpSession::loggedIn()
{
    if (callEnded())
        return;
    m_loggedIn = !m_settings.userName.isEmpty();
    m_open = true;
    finish(Ok);
}

// ---- One message

void SmtpSession::startTransaction(const QString &sender, const QStringList &recipients,
                                   QByteArray message)
{
    m_tx = Transaction();
    m_tx.payload = dataPayload(std::move(message), &m_tx.eightBit, &m_stuffed);
    m_tx.sender = sender.toUtf8();
    m_phase = Phase::Conversation;

    const QByteArray notify = offers("DSN") ? notifyParameter(m_settings.dsnNotify) : QByteArray();
    for (const QString &recipient : recipients) {
        QByteArray rcpt = "RCPT TO:<" + recipient.toUtf8() + '>';
        if (!notify.isEmpty())
            rcpt += " NOTIFY=" + notify;
        m_tx.recipientCommands.append(rcpt);
    }
    writeTransactionCommands();
}

QByteArray SmtpSession::mailCommand()
{
    const QByteArray &from = m_tx.sender;
    QByteArray mail = "MAIL FROM:<" + from + '>';
    // RFC 6152: 8-bit content is declared to a server that takes it.
    if (m_tx.eightBit && offers("8BITMIME"))
        mail += " BODY=8BITMIME";
    m_tx.authInMail = m_loggedIn && m_settings.authInMailFrom && !m_authParameterRefused
                      && offers("AUTH");
    if (m_tx.authInMail)
        mail += " AUTH=" + (from.isEmpty() ? QByteArray("<>") : xtext(from));
    const bool dsn = offers("DSN");
    if (dsn && m_settings.dsnReturn == 1)
        mail += " RET=HDRS";
    else if (dsn && m_settings.dsnReturn == 2)
        mail += " RET=FULL";
    return mail;
}

void SmtpSession::writeTransactionCommands()
{
    const QByteArray mail = mailCommand();
    m_tx.pipelined = m_settings.pipelining && offers("PIPELINING");
    if (!m_tx.pipelined) {
        writeCommand(mail, Step::Mail);
        return;
    }
    // MAIL, every RCPT and DATA leave in one write; the replies come back in order.
    m_batching = true;
    writeCommand(mail, Step::Mail);
    for (const QByteArray &rcpt : std::as_const(m_tx.recipientCommands))
        writeCommand(rcpt, Step::Rcpt);
    writeCommand("DATA", Step::Data);
    flushBatch();
}

// Servers that do not know AUTH= on MAIL FROM (RFC 4954 section 5) answer it as
// a syntax or parameter error; the message itself is fine without it.
void SmtpSession::retryWithoutAuthParameter()
{
    m_authParameterRefused = true;
    // The refusal of the parameter is settled here: it decides nothing.
    clearFailure();
    logLine(QStringLiteral("The server does not take the AUTH= parameter of MAIL FROM; "
                           "MAIL FROM goes without it for the rest of this session."));
    if (callEnded() || !m_socket)
        return;
    m_tx.next = 0;
    m_tx.accepted = 0;
    m_tx.recipientRefused = false;
    m_tx.senderRefused = false;
    m_tx.abandon = false;
    m_tx.retryWithoutAuth = false;
    writeTransactionCommands();
}

void SmtpSession::nextRecipientOrData()
{
    if (m_tx.next < m_tx.recipientCommands.size()) {
        writeCommand(m_tx.recipientCommands[m_tx.next++], Step::Rcpt);
        return;
    }
    if (m_tx.accepted == 0) {
        resetTransaction(RecipientRefused);
        return;
    }
    writeCommand("DATA", Step::Data);
}

void SmtpSession::sendBody()
{
    m_bodyTotal = m_tx.payload.size();
    m_bodyWritten = 0;
    m_writingBody = true;
    emit progress(0, int(m_bodyTotal));
    if (callEnded() || !m_socket)
        return;
    logLine(QStringLiteral("(the message, %1 bytes)").arg(m_tx.payload.size()));
    if (callEnded() || !m_socket)
        return;
    logLine(QStringLiteral("."));
    if (callEnded() || !m_socket)
        return;
    m_expected.append(Step::Body);
    m_bodyQueued = 0;
    restartTimer();
    writeBodySlices();
    pushOut();
    if (m_unbuffered)
        reportBodyProgress();
}

void SmtpSession::pushOut()
{
    // Written now rather than on the event loop's next turn, which costs a
    // round of polling for every command. Not from inside bytesWritten: the
    // socket reports no bytes written by a flush nested in its own report.
    // Unbuffered, everything the system took is out already.
    if (m_socket && !m_unbuffered && !m_inBytesWritten)
        m_socket->flush();
}

// False when the connection is gone (and the call has failed).
bool SmtpSession::writeOut(const char *data, qsizetype size)
{
    if (m_socket->write(data, size) >= 0 || !m_unbuffered)
        return true;
    connectionLost();
    return false;
}

// Unbuffered, what the system took at once is never reported as written: the
// part still waiting in the socket is what has not gone yet.
void SmtpSession::reportBodyProgress()
{
    if (!m_socket || !m_writingBody)
        return;
    const qint64 done = qBound<qint64>(0, m_bodyQueued - m_socket->bytesToWrite(), m_bodyTotal);
    if (done <= m_bodyWritten)
        return;
    m_bodyWritten = done;
    emit progress(int(m_bodyWritten), int(m_bodyTotal));
}

// The message goes to the socket a slice at a time as the socket drains: what
// the socket buffers then stays small, where a whole large message would be
// copied into fresh memory each time. Unbuffered, the next slice goes as soon as
// the system has taken the last one whole. The end of the message goes in one
// write with the final dot: written apart, its three bytes would be a segment
// and a wake-up of the server of their own.
void SmtpSession::writeBodySlices()
{
    constexpr qsizetype Slice = 256 * 1024;
    constexpr qsizetype LastSlice = 64 * 1024;
    const qsizetype total = m_tx.payload.size();
    const qint64 waiting = m_unbuffered ? 1 : Slice;
    while (m_socket && m_bodyQueued < total && m_socket->bytesToWrite() < waiting) {
        const qsizetype left = total - m_bodyQueued;
        const char *data = m_tx.payload.constData() + m_bodyQueued;
        if (left > LastSlice) {
            const qsizetype length = qMin(Slice, left - LastSlice / 16);
            m_bodyQueued += length;
            if (!writeOut(data, length))
                return;
            continue;
        }
        m_lastSlice.resize(0);
        m_lastSlice.reserve(left + 3);
        m_lastSlice.append(data, left);
        m_lastSlice.append(".\r\n");
        m_bodyQueued = total;
        m_tx.payload = QByteArray();
        if (!writeOut(m_lastSlice.constData(), m_lastSlice.size()))
            return;
    }
}

void SmtpSession::resetTransaction(int status)
{
    m_pendingStatus = status;
    writeCommand("RSET", Step::Rset);
}

void SmtpSession::onBytesWritten(qint64 bytes)
{
    const SocketSignal guard(this);
    const QScopedValueRollback inBytesWritten(m_inBytesWritten, true);
    if (!m_writingBody || m_bodyWritten >= m_bodyTotal)
        return;
    // A large message may take longer than the time-out to cross a slow link: while
    // it moves the clock waits, and the reply's own time-out starts after its last byte.
    restartTimer();
    if (m_unbuffered) {
        writeBodySlices();
        reportBodyProgress();
        return;
    }
    m_bodyWritten = qMin(m_bodyTotal, m_bodyWritten + bytes);
    writeBodySlices();
    emit progress(int(m_bodyWritten), int(m_bodyTotal));
}

// ---- The wire

void SmtpSession::writeCommand(const QByteArray &line, Step step, bool secret)
{
    if (!m_socket || callEnded())
        return;
    if (secret) {
        // Keep the command word of an AUTH line, never its payload.
        const QString shown = line.startsWith("AUTH ")
                                  ? QString::fromLatin1(line.left(line.indexOf(' ', 5)))
                                        + QLatin1Char(' ') + Mask
                                  : Mask;
        logLine(shown);
    } else {
        logLine(QString::fromUtf8(line));
    }
    if (!m_socket || callEnded())
        return;
    m_expected.append(step);
    if (m_batching) {
        m_batch += line + "\r\n";
        return;
    }
    restartTimer();
    const QByteArray bytes = line + "\r\n";
    if (!writeOut(bytes.constData(), bytes.size()))
        return;
    pushOut();
}

void SmtpSession::flushBatch()
{
    m_batching = false;
    if (!m_socket || callEnded())
        return;
    restartTimer();
    const QByteArray batch = std::exchange(m_batch, {});
    if (!writeOut(batch.constData(), batch.size()))
        return;
    pushOut();
}

void SmtpSession::logLine(const QString &line)
{
    emit connectLog(line + QStringLiteral("\r\n"));
}

// ---- Helpers

QByteArray SmtpSession::dataPayload(QByteArray message)
{
    bool eightBit = false;
    return dataPayload(std::move(message), &eightBit);
}

namespace {

// The stuffed copy of a message, written through an index: the long stretches
// between two fixes go in with one memcpy each, the fixes byte by byte. Written
// into `reuse` where given, whose memory is kept when it is large enough.
class StuffedCopy
{
public:
    StuffedCopy(qsizetype expected, QByteArray *reuse) : m_out(reuse ? *reuse : m_own)
    {
        if (reuse && !reuse->isDetached())
            *reuse = QByteArray();
        m_out.resize(expected);
    }

    void append(const char *data, qsizetype size)
    {
        room(size);
        std::memcpy(m_out.data() + m_used, data, size_t(size));
        m_used += size;
    }
    void append(char c)
    {
        room(1);
        m_out.data()[m_used++] = c;
    }
    bool endsWithLineEnd() const
    {
        return m_used >= 2 && m_out.at(m_used - 2) == '\r' && m_out.at(m_used - 1) == '\n';
    }
    // The copy; a kept buffer stays shared with it until the message has gone.
    QByteArray take()
    {
        m_out.truncate(m_used);
        return m_out;
    }

private:
    void room(qsizetype size)
    {
        if (m_used + size > m_out.size())
            m_out.resize(qMax(m_out.size() * 2, m_used + size));
    }

    QByteArray m_own;
    QByteArray &m_out;
    qsizetype m_used = 0;
};

} // namespace

QByteArray SmtpSession::dataPayload(QByteArray message, bool *eightBit, QByteArray *reuse)
{
    // Only a line feed can need a fix: a CR before it when it is bare, a second
    // dot after it when the next line starts with one. One pass finds the line
    // feeds a block at a time and gathers the high bits on the way. Most messages
    // need no fix and go as they are, without a copy; the others (a
    // quoted-printable body puts a dot at the start of many lines, with a soft
    // break before "example.org") are copied a whole stretch at a time, from one
    // fix to the next. A lone CR needs no fix and goes as it is.
    const char *data = message.constData();
    const qsizetype size = message.size();
    std::optional<StuffedCopy> out;
    qsizetype copied = 0;   // the bytes before this are in `out`
    const auto fixLineFeed = [&](qsizetype at) {
        const bool bare = at == 0 || data[at - 1] != '\r';
        const bool dot = at + 1 < size && data[at + 1] == '.';
        if (!bare && !dot)
            return;
        if (!out)
            out.emplace(size + size / 32 + 8, reuse);
        if (bare) {
            out->append(data + copied, at - copied);
            out->append('\r');
            copied = at;
        }
        if (dot) {
            out->append(data + copied, at + 1 - copied);
            out->append('.');
            copied = at + 1;
        }
    };
    if (size > 0 && data[0] == '.') {
        out.emplace(size + size / 32 + 8, reuse);
        out->append('.');
    }

    unsigned high = 0;   // every byte's high bit, gathered
    qsizetype i = 0;
    if (size > 0) {
        high |= static_cast<unsigned char>(data[0]);
        if (data[0] == '\n')
            fixLineFeed(0);
        i = 1;
    }
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has the instructions. A line
    // feed is looked at alone only when the byte before it is no CR or the one
    // after it a dot. The high bits gather in a general register: the calls
    // for a fix keep it, where a vector one would go through memory on every
    // block (two and a half times slower over a clean message).
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i dot = _mm_set1_epi8('.');
    unsigned highBits = 0;
    const auto mask = [](const char *at, __m128i byte) {
        return unsigned(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), byte)));
    };
    for (; i + 17 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        highBits |= unsigned(_mm_movemask_epi8(block));
        const auto ends = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
        if (ends == 0)
            continue;
        for (unsigned fix = ends & (~mask(data + i - 1, cr) | mask(data + i + 1, dot)); fix != 0;
             fix &= fix - 1)
            fixLineFeed(i + std::countr_zero(fix));
    }
    if (highBits != 0)
        high = 0x80;
#endif
    for (; i < size; ++i) {
        high |= static_cast<unsigned char>(data[i]);
        if (data[i] == '\n')
            fixLineFeed(i);
    }
    *eightBit = (high & 0x80) != 0;

    if (!out) {
        if (size > 0 && !message.endsWith("\r\n"))
            message.append("\r\n");
        return message;
    }
    out->append(data + copied, size - copied);
    if (!out->endsWithLineEnd())
        out->append("\r\n", 2);
    return out->take();
}

bool SmtpSession::hasEightBitBytes(const QByteArray &bytes)
{
    // Eight bytes at a time: every message of a run is scanned whole.
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            return true;
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) & 0x80)
            return true;
    }
    return false;
}

bool SmtpSession::isValidHostName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255)
        return false;
    if (name.startsWith(u'[') && name.endsWith(u']')) {
        const QString inner = name.mid(1, name.size() - 2);
        QHostAddress address;
        if (inner.startsWith(QLatin1String("IPv6:"), Qt::CaseInsensitive))
            return address.setAddress(inner.mid(5))
                   && address.protocol() == QAbstractSocket::IPv6Protocol;
        return address.setAddress(inner) && address.protocol() == QAbstractSocket::IPv4Protocol;
    }
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
              || u == '-' || u == '.'))
            return false;
    }
    return true;
}

bool SmtpSession::mayLogInInTheClear(const QHostAddress &peer)
{
    // Nothing sent to a loopback address leaves this machine (local relays, tunnels).
    if (peer.isLoopback())
        return true;
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped && (v4 >> 24) == 127;
}

QByteArray SmtpSession::xtext(const QByteArray &text)
{
    QByteArray out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 33 && u <= 126 && c != '+' && c != '=')
            out.append(c);
        else
            out.append('+').append(QByteArray::number(u, 16).toUpper().rightJustified(2, '0'));
    }
    return out;
}
