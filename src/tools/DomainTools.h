#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class DnsComponent;

// What the domain tools windows decide, apart from their widgets: the WHOIS host of
// each extension, the checks of a typed domain name, the line ends of a reply, and
// the DNS component each look-up makes afresh.
class DomainTools
{
public:
    // ".com", ".net", ".org", ".info", ".biz", ".us", ".name", in the list's order.
    static QStringList extensions();
    // The WHOIS host asked for an extension ("host" or "host:port"). The defaults
    // come from the build; tests point them at servers of their own.
    static QMap<QString, QString> &whoisHosts();

    // The message of the first check the name fails, "" when it passes. The MX
    // look-up also wants an extension (a dot, neither first nor last).
    static QString checkDomain(const QString &domain, bool needsExtension);

    // Every LF becomes CR LF; a CR already before an LF stays where it is.
    static QString withCrLf(const QString &reply);

    // Applied to every new DNS component before its look-up; tests set the servers
    // and ports of their own fixtures here.
    static std::function<void(DnsComponent &)> &componentSetUp();

    // One WHOIS look-up of domain + extension on a new component, as shown.
    static QString whois(const QString &domain, const QString &extension);
    // One conversion on a new component, as shown.
    static QString nameToAddress(const QString &name);
    static QString addressToName(const QString &address);
    // One MX look-up on a new component: the report box's text.
    static QString mxReport(const QString &dnsServer, const QString &domain);
};
