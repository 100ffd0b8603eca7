#include "components/smtp/SmtpComponent.h"

SmtpComponent::SmtpComponent(QObject *parent)
    : QObject(parent)
{
}

SmtpComponent::~SmtpComponent() = default;

void SmtpComponent::AddRecipient(const QString &name, const QString &address, int kind)
{
    m_recipients.append({name, address, kind});
}

void SmtpComponent::AddHeader(const QString &name, const QString &value)
{
    m_headers.append({name, value});
}

int SmtpComponent::AddAttachment(const QString &, const QString &, int) { return Exception; }
int SmtpComponent::AddPlainAttachment(const QString &, int) { return Exception; }
int SmtpComponent::ImportHtmlBody(const QString &, int, const QString &) { return ImportInvalidParameter; }
int SmtpComponent::ReplaceToken(const QString &, const QString &, int) { return Exception; }
QString SmtpComponent::EncodeHeader(const QString &, const QString &, int, int) { return QStringLiteral("ERR:"); }
int SmtpComponent::SaveMessage(const QString &) { return Exception; }

void SmtpComponent::ResetMessage(int)
{
    m_recipients.clear();
}

QByteArray SmtpComponent::messageBytes(int *status) const
{
    if (status)
        *status = Exception;
    return {};
}

QString SmtpComponent::envelopeFrom() const { return m_fromAddress.value_or(QString()); }

QStringList SmtpComponent::envelopeRecipients() const
{
    QStringList list;
    for (const Recipient &r : m_recipients)
        list << r.address;
    return list;
}
