#pragma once

#include "components/smtp/SmtpReply.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>
#include <QStringList>

#include <functional>

class QHostInfo;
class QSslSocket;
class QTimer;

// Our SMTP client: one connection to one server, on which any number of
// messages go out one after the other. It is a small state machine: every
// command in flight has its step, and each reply is matched against the step it
// answers.
//
// Every call blocks its caller until it is done but runs the event loop while it
// waits, so that connectLog and progress reach the window (and its Cancel button
// works). A call made while another is still running is refused.
class SmtpSession : public QObject
{
    Q_OBJECT

public:
    // The component's statuses; each failure carries the code of the phase in
    // which it happened.
    enum Status : int {
        Ok = 0,
        Refused = 1,             // a call while another one runs
        DataRefused = 4,
        InitiateFailed = 5,      // EHLO and HELO refused, TLS could not be set up
        QuitFailed = 6,
        SenderRefused = 7,
        RecipientRefused = 8,
        ConnectFailed = 9,
        NoServer = 15,
        ConnectionDropped = 16,
        HostNotFound = 17,
        BadGreeting = 18,
        Aborted = 20,
        ResolveTimeout = 21,
        ConnectTimeout = 22,
        LoginRefused = 24,
        MechanismNotOffered = 25,
        AuthProtocolError = 26,
        ReplyTimeout = 27,
    };

    enum AuthMode : int { AuthLogin = 1, AuthCramMd5 = 2, AuthNtlm = 4 };

    struct Settings
    {
        QString server;
        int port = 25;
        QString portText;               // the port as the user wrote it, named when refused
        bool portMissing = false;       // given as the empty text: refused, never the default
        bool implicitTls = false;       // TLS from the first byte, as on port 465
        int timeoutSeconds = 60;
        QString localHostName;          // empty: this machine's name
        QString userName;               // empty: no log-in
        QString password;
        int authMode = AuthLogin;
        bool pipelining = false;
        int dsnNotify = 0;              // 0: the server's default, no NOTIFY
        int dsnReturn = 0;              // 0: the server's default, no RET
        bool authInMailFrom = true;
        QString trustedCertificateFile; // trusted besides the system's store
    };

    // Why the last call could not open the session: open(), or a send() that had
    // to open it again. `failed` is false after a call that found or made one.
    struct OpeningFailure
    {
        bool failed = false;
        bool tls = false;       // TLS could not be set up: every try fails alike
        QString reply;          // the server's reply that decided it, code and text
        QString reason;         // what went wrong, in our words (the TLS reason among them)
    };

    // Why the last call failed: the server's reply that decided it (the first
    // refusal of the call), and our reason where we have one. Empty after success.
    struct Failure
    {
        QString reply;
        QString reason;
        bool sender = false;    // the reply answered MAIL FROM
    };

    explicit SmtpSession(QObject *parent = nullptr);
    ~SmtpSession() override;

    void setSettings(const Settings &settings) { m_settings = settings; }
    const Settings &settings() const { return m_settings; }

    // Builds the message once the server is known: with `eightBitAllowed` false
    // every part must be 7-bit. Empty bytes, with `status` set, when it cannot be built.
    using MessageSource = std::function<QByteArray(bool eightBitAllowed, int *status)>;

    // Connects, greets the server and logs in when a user name is set. From here
    // until close() the caller holds a session: when it is lost (dropped, a 421,
    // a reply too late), the next send opens it again with the same settings.
    int open();
    // One message to its recipients. Without a session held this connects, sends
    // this one message and quits.
    int send(const QString &sender, const QStringList &recipients, const QByteArray &message);
    int send(const QString &sender, const QStringList &recipients, const MessageSource &message);
    // QUIT. Without an open session there is nothing to close: 0.
    int close();
    // Ends the call in progress, which then returns Aborted; the connection is
    // dropped. Without a call in progress it does nothing.
    void abort();

    bool isOpen() const { return m_open; }
    // True between open() and close(), also while the connection itself is lost.
    bool isHeld() const { return m_held; }
    bool isBusy() const { return m_busy; }
    bool isEncrypted() const { return m_encrypted; }
    const OpeningFailure &openingFailure() const { return m_openingFailure; }
    // Forgets the last failure, for a call refused before it reached the server.
    void clearFailure();
    Failure lastFailure() const { return {m_failureReply, m_failureReason, m_senderRefused}; }
    // The greeting and the EHLO (or HELO) reply of the current or last session.
    QString serverInfo() const;

    // The message as it goes between DATA and its final dot: CR LF line ends,
    // lines that start with a dot get a second one, and it ends with CR LF.
    static QByteArray dataPayload(QByteArray message);
    // The same, in one pass that also tells whether any byte has its high bit set.
    // A copy it makes goes into `reuse` when given and not shared, in the memory
    // the last message's copy left there.
    static QByteArray dataPayload(QByteArray message, bool *eightBit,
                                  QByteArray *reuse = nullptr);
    static bool hasEightBitBytes(const QByteArray &bytes);
    // The address as an xtext (RFC 3461), for AUTH= and ENVID=.
    static QByteArray xtext(const QByteArray &text);
    // A name we may give in EHLO: letters, digits, "-" and "." or an address literal.
    static bool isValidHostName(const QString &name);
    // AUTH LOGIN sends the password itself: in the clear only to this machine.
    static bool mayLogInInTheClear(const QHostAddress &peer);

    // What one reply may hold; a server past either is in breach of the protocol.
    static constexpr qsizetype MaxReplyLineLength = 4096;
    static constexpr int MaxReplyLines = 256;

signals:
    // The conversation, one line at a time with its own CR LF; secrets masked.
    void connectLog(const QString &text);
    // Bytes of the current message written so far.
    void progress(int done, int total);

private:
    enum class Step {
        Greeting,
        Ehlo,
        Helo,
        StartTls,
        AuthLogin,
        AuthLoginUser,
        AuthLoginPassword,
        AuthCramMd5,
        AuthCramMd5Answer,
        AuthNtlm,
        AuthNtlmAnswer,
        Mail,
        Rcpt,
        Data,
        Body,
        Rset,
        Quit,
    };
    enum class Phase { Idle, Resolving, Connecting, Handshake, Conversation };

    struct Transaction
    {
        QList<QByteArray> recipientCommands;
        int next = 0;
        int accepted = 0;
        bool recipientRefused = false;
        bool senderRefused = false;
        bool pipelined = false;
        bool abandon = false;
        // MAIL carries AUTH= and the server turned the parameter down: the
        // transaction is begun again without it once the refusal is settled.
        bool authInMail = false;
        bool retryWithoutAuth = false;
        QByteArray sender;
        bool eightBit = false;
        QByteArray payload;
    };

    // Held by every slot that a socket signal calls.
    class SocketSignal
    {
    public:
        explicit SocketSignal(SmtpSession *session);
        ~SocketSignal();
        SocketSignal(const SocketSignal &) = delete;
        SocketSignal &operator=(const SocketSignal &) = delete;

    private:
        SmtpSession *m_session;
    };

    template<typename Start>
    int runCall(Start start);
    int connectSession();
    int refuseSettings(int status, const QString &reason);
    int protocolFailureStatus() const;
    void protocolFailure(const QString &reason);
    void retireSocket();
    void closeRetired();
    void finish(int status);
    void fail(int status, const QString &reason);
    void failTls(const QString &why);
    // A refusal after which the server still listens: QUIT goes first (RFC 5321
    // 4.1.1.10), then the call fails with `status` however the QUIT fares.
    // `byReply`: the reply in hand is the refusal (not a reply it followed).
    void quitThenFail(int status, const QString &reason, bool byReply = true);
    void noteFailure(const QString &reason);
    // A refusal that decides the call's outcome once the transaction is reset;
    // the first of a call is the one the user is shown.
    void noteRefusal(const SmtpReply &reply, bool sender = false);
    void dropConnection();
    bool callEnded() const { return m_status >= 0; }

    void startResolve();
    void onResolved(const QHostInfo &info);
    void connectNext();
    void onConnected();
    void onEncrypted();
    void onReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);
    void onSslErrors(const QList<QSslError> &errors);
    void onBytesWritten(qint64 bytes);
    void onTimeout();
    void restartTimer();
    void socketFailed(QAbstractSocket::SocketError error, const QString &text);
    void connectionLost();
    QSslSocket *newSocket();
    bool moveToTlsSocket();
    bool readInput();
    bool writeOut(const char *data, qsizetype size);
    void reportBodyProgress();

    void handleReply(const SmtpReply &reply);
    void sendHello(bool extended);
    void takeCapabilities(const SmtpReply &reply);
    void afterHello();
    void startLogin();
    void loggedIn();
    void startTransaction(const QString &sender, const QStringList &recipients,
                          QByteArray message);
    QByteArray mailCommand();
    void writeTransactionCommands();
    void retryWithoutAuthParameter();
    void nextRecipientOrData();
    void sendBody();
    void writeBodySlices();
    void pushOut();
    void resetTransaction(int status);

    bool offers(QByteArrayView keyword) const;
    QByteArray capability(QByteArrayView keyword) const;

    // The one way out: every command goes through here and is logged here.
    void writeCommand(const QByteArray &line, Step step, bool secret = false);
    void flushBatch();
    // The one way in for the log: every line the server sends, and our notes.
    void logLine(const QString &line);
    void logReceived(const QByteArray &line);

    Settings m_settings;
    QSslSocket *m_socket = nullptr;
    // A plain connection is unbuffered: what we write goes to the system at once,
    // without Qt's write buffer and the wake-ups of its write notifier.
    bool m_unbuffered = false;
    QSslConfiguration m_tlsConfiguration;
    QList<QSslSocket *> m_retired;      // dropped, to be closed outside their signals
    int m_inSocketSignal = 0;
    QTimer *m_timer = nullptr;
    QDeadlineTimer m_deadline;
    int m_lookupId = -1;
    QList<QHostAddress> m_addresses;

    bool m_busy = false;
    bool m_open = false;
    bool m_held = false;
    bool m_encrypted = false;
    bool m_tlsRefused = false;
    bool m_afterTls = false;
    bool m_loggedIn = false;
    bool m_inAuthExchange = false;
    // A QUIT is on its way after a refusal; m_pendingStatus is the call's outcome.
    bool m_quittingAfterRefusal = false;
    // The server refused AUTH= on MAIL FROM once in this session: never again.
    bool m_authParameterRefused = false;
    bool m_batching = false;
    QByteArray m_batch;
    int m_status = -1;
    int m_pendingStatus = 0;
    Phase m_phase = Phase::Idle;

    QByteArray m_input;
    SmtpReply m_reply;
    int m_unsolicited = 0;
    QList<Step> m_expected;
    QList<QByteArray> m_greeting;
    QList<QByteArray> m_helloReply;
    QList<QByteArray> m_capabilities;   // upper-cased EHLO keywords with their arguments
    const SmtpReply *m_replyInHand = nullptr;   // the reply being handled, if any

    // The last failure of this connection, and the opening failure it made.
    QString m_failureReason;
    QString m_failureReply;
    bool m_senderRefused = false;
    // STARTTLS answered with a refusal: why a log-in that needs TLS cannot go on.
    QString m_startTlsRefusal;
    bool m_tlsFailed = false;
    OpeningFailure m_openingFailure;

    Transaction m_tx;
    qint64 m_bodyTotal = 0;
    qint64 m_bodyWritten = 0;
    bool m_writingBody = false;
    qsizetype m_bodyQueued = 0;     // bytes of the payload handed to the socket
    QByteArray m_lastSlice;         // the payload's end with the final dot, one write
    // The last dot-stuffed payload's memory, kept for the next message's: a run's
    // messages are alike in size, and a large block given back and taken again
    // for each of them faults every page of it in anew.
    QByteArray m_stuffed;
    bool m_inBytesWritten = false;
};
