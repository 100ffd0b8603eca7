/*
 * Turns typed names into finished text for the domain windows. A caller first runs checkDomain,
 * then one of the look-up methods, which builds a local DnsComponent, passes it through the shared
 * hook, asks it one question and shapes the answer. The host table and the hook are function-level
 * statics handed out by reference, so a change made through either one lasts for the rest of the
 * process.
 */
#include "tools/DomainTools.h"

#include "components/dns/DnsComponent.h"

namespace {

void setUp(DnsComponent &dns)
{
    // An empty std::function throws when called, so the hook is tested first; with no hook set the
    // component keeps its own defaults.
    if (DomainTools::componentSetUp())
        DomainTools::componentSetUp()(dns);
}

} // namespace

QStringList DomainTools::extensions()
{
    return {QStringLiteral(".com"), QStringLiteral(".net"), QStringLiteral(".org"),
            QStringLiteral(".info"), QStringLiteral(".biz"), QStringLiteral(".us"),
            QStringLiteral(".name")};
}

QMap<QString, QString> &DomainTools::whoisHosts()
{
    static QMap<QString, QString> hosts{
        {QStringLiteral(".com"), QStringLiteral(POSTRIDER_WHOIS_COM_NET)},
        {QStringLiteral(".net"), QStringLiteral(POSTRIDER_WHOIS_COM_NET)},
        {QStringLiteral(".org"), QStringLiteral(POSTRIDER_WHOIS_ORG)},
        {QStringLiteral(".info"), QStringLiteral(POSTRIDER_WHOIS_INFO)},
        {QStringLiteral(".biz"), QStringLiteral(POSTRIDER_WHOIS_BIZ)},
        {QStringLiteral(".us"), QStringLiteral(POSTRIDER_WHOIS_US)},
        {QStringLiteral(".name"), QStringLiteral(POSTRIDER_WHOIS_NAME)},
    };
    return hosts;
}

QString DomainTools::checkDomain(const QString &domain, bool needsExtension)
{
    // The first failing check wins, so the order picks the message: a lone "-" is refused for its
    // length, not for its dash. The dot checks run only when an extension is wanted, so "ab"
    // passes for WHOIS but fails for MX, while "a.b" passes both.
    if (domain.isEmpty())
        return QStringLiteral("Please specify your domain.");
    if (domain.size() < 2)
        return QStringLiteral("Domain name must be at least 2 characters.");
    if (domain.startsWith(QLatin1Char('-')))
        return QStringLiteral("Domain name can not begin with dash.");
    if (domain.endsWith(QLatin1Char('-')))
        return QStringLiteral("Domain name can not end with dash.");
    if (!needsExtension)
        return QString();
    if (!domain.contains(QLatin1Char('.')))
        return QStringLiteral("Domain name must have the extension.");
    if (domain.startsWith(QLatin1Char('.')))
        return QStringLiteral("Domain name can not begin with dot.");
    if (domain.endsWith(QLatin1Char('.')))
        return QStringLiteral("Domain name can not end with dot.");
    return QString();
}

QString DomainTools::withCrLf(const QString &reply)
{
    QString text = reply;
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

std::function<void(DnsComponent &)> &DomainTools::componentSetUp()
{
    static std::function<void(DnsComponent &)> hook;
    return hook;
}

QString DomainTools::whois(const QString &domain, const QString &extension)
{
    DnsComponent dns;
    setUp(dns);
    // An extension missing from the table gives an empty host, so every entry of extensions()
    // needs a row in whoisHosts().
    dns.setWhoisServer(whoisHosts().value(extension));
    QString reply = dns.Whois(domain + extension);
    // Said under what came, so that a part is never taken for the whole record.
    if (const QString cut = dns.whoisCutShort(); !cut.isEmpty()) {
        // The note needs a line of its own after a blank one: "abc" becomes "abc", an empty line,
        // then the note. It is added with bare LFs because withCrLf converts the whole text
        // afterwards.
        if (!reply.endsWith(QLatin1Char('\n')))
            reply += QLatin1Char('\n');
        reply += QStringLiteral("\n[The reply was cut short: %1.]\n").arg(cut);
    }
    return withCrLf(reply);
}

QString DomainTools::nameToAddress(const QString &name)
{
    DnsComponent dns;
    setUp(dns);
    return withCrLf(dns.GetIPFromName(name));
}

QString DomainTools::addressToName(const QString &address)
{
    DnsComponent dns;
    setUp(dns);
    return withCrLf(dns.GetNameFromIP(address));
}

QString DomainTools::mxReport(const QString &dnsServer, const QString &domain)
{
    DnsComponent dns;
    setUp(dns);
    // One number carries both outcomes: the named codes are failures and return their text at
    // once, anything else goes on as a count of servers.
    const int count = dns.MXLookup(dnsServer, domain);
    switch (count) {
    case DnsComponent::NoDns:
        return QStringLiteral("No DNS");
    case DnsComponent::BadSocket:
        return QStringLiteral("Bad socket");
    case DnsComponent::BadDns:
        return QStringLiteral("Bad DNS");
    case DnsComponent::InvalidParameter:
        return QStringLiteral("Invalid Parameter");
    default:
        break;
    }
    if (count == 0) {
        return dns.mxDomainNotFound()
            ? QStringLiteral("The domain %1 was not found.").arg(domain)
            : QStringLiteral("The domain %1 has no mail servers.").arg(domain);
    }
    QString report;
    // MXServerList counts from 1, so the loop includes count itself.
    for (int i = 1; i <= count; ++i)
        report += dns.MXServerList(i) + QLatin1String("\r\n");
    return report;
}
