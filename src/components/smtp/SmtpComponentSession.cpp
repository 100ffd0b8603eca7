// The session half of SmtpComponent: the component's properties feed our SMTP
// client, and its calls and signals are the component's.

#include "components/smtp/SmtpComponent.h"
#include "components/smtp/SmtpSession.h"

#include <QRegularExpression>

#include <limits>

namespace {

constexpr int ImplicitTlsPort = 465;

SmtpSession::Settings settingsOf(const SmtpComponent &component)
{
    SmtpSession::Settings s;
    s.server = component.mailServer().value_or(QString());
    // A port written as no number has none: the session refuses it by its text.
    s.port = component.portText() && !component.port() ? 0 : component.port().value_or(25);
    s.portText = component.portText().value_or(QString());
    s.portMissing = component.portText() && component.portText()->isEmpty();
    s.implicitTls = s.port == ImplicitTlsPort;
    s.timeoutSeconds = component.timeout().value_or(60);
    s.localHostName = component.localHostName().value_or(QString());
    s.userName = component.userName().value_or(QString());
    s.password = component.password().value_or(QString());
    s.authMode = component.authMode().value_or(SmtpSession::AuthLogin);
    s.pipelining = component.pipelining().value_or(0) == 1;
    s.dsnNotify = component.dsnNotify().value_or(0);
    s.dsnReturn = component.dsnReturn().value_or(0);
    s.authInMailFrom = !(component.optionFlags().value_or(0) & SmtpComponent::NoAuthInMailFrom);
    s.trustedCertificateFile = component.trustedCertificateFile();
    return s;
}

// One bare address as the envelope carries it. Anything that could end the
// command line or add a second address (control characters, blanks, brackets,
// list separators) would let a recipient field write SMTP commands of its own.
bool isEnvelopeAddress(const QString &address)
{
    if (address.isEmpty())
        return false;
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u == 0x7f || (u >= 0x80 && u <= 0x9f) || c.isSpace())
            return false;
        if (u == '<' || u == '>' || u == ',' || u == ';')
            return false;
    }
    return true;
}

} // namespace

SmtpSession &SmtpComponent::session()
{
    if (!m_session) {
        m_session = new SmtpSession(this);
        connect(m_session, &SmtpSession::connectLog, this, &SmtpComponent::ConnectLog);
        connect(m_session, &SmtpSession::progress, this, &SmtpComponent::Progress);
    }
    return *m_session;
}

int SmtpComponent::OpenSession(int)
{
    SmtpSession &s = session();
    if (s.isBusy())
        return SmtpSession::Refused;
    if (!s.isOpen())
        s.setSettings(settingsOf(*this));
    return s.open();
}

void SmtpComponent::setPort(const QString &written)
{
    m_portText = written;
    m_port.reset();
    if (written.isEmpty())
        return;
    bool ok = false;
    const QString trimmed = written.trimmed();
    if (const int value = trimmed.toInt(&ok); ok) {
        m_port = value;
        return;
    }
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (decimal.match(trimmed).hasMatch())
        m_port = trimmed.startsWith(u'-') ? std::numeric_limits<int>::min()
                                          : std::numeric_limits<int>::max();
}

SmtpSession::OpeningFailure SmtpComponent::openingFailure() const
{
    return m_session ? m_session->openingFailure() : SmtpSession::OpeningFailure();
}

SmtpSession::Failure SmtpComponent::lastFailure() const
{
    return m_session ? m_session->lastFailure() : SmtpSession::Failure();
}

QString SmtpComponent::ServerInfo() const
{
    return m_session ? m_session->serverInfo() : QString();
}

int SmtpComponent::Send()
{
    SmtpSession &s = session();
    if (s.isBusy())
        return SmtpSession::Refused;

    // A message refused here never reaches the server: no reply of an earlier
    // call may be taken for its reason.
    s.clearFailure();
    const QString sender = envelopeFrom();
    const QStringList to = envelopeRecipients();
    if (to.isEmpty())
        return SmtpSession::RecipientRefused;
    // The null sender <> is a valid envelope; anything else must be one address.
    if (!sender.isEmpty() && !isEnvelopeAddress(sender))
        return SmtpSession::SenderRefused;
    for (const QString &address : to) {
        if (!isEnvelopeAddress(address))
            return SmtpSession::RecipientRefused;
    }

    // A session the caller opened keeps its settings when it has to be opened again.
    if (!s.isOpen() && !s.isHeld())
        s.setSettings(settingsOf(*this));
    // Built once the server's extensions are known: 8-bit parts only to one that
    // offers 8BITMIME.
    return s.send(sender, to, [this](bool eightBitAllowed, int *status) {
        QByteArray message = messageBytes(status, eightBitAllowed);
        if (message.isEmpty() && *status == Ok)
            *status = BodyOrAttachmentError;
        return message;
    });
}

int SmtpComponent::CloseSession(int)
{
    return session().close();
}

void SmtpComponent::Finish()
{
    // Nothing is held back between messages (each Send completes its DATA), so
    // there is nothing to flush; the connection stays for CloseSession.
}

void SmtpComponent::Abort()
{
    if (m_session)
        m_session->abort();
}
