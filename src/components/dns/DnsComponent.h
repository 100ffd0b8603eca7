#pragma once

#include <QString>
#include <QStringList>

// Our DNS component: WHOIS over TCP and name, address and MX look-ups over c-ares.
// One object serves one look-up; every call blocks until its exchange is over, or
// until its time-out, so a caller on the user-interface thread is never held long.
//
// Failures of Whois, GetIPFromName and GetNameFromIP come back as text beginning
// "[ERROR]"; MXLookup returns a negative code.
class DnsComponent
{
public:
    // MXLookup's failure codes.
    enum MxStatus : int {
        NoDns = -1,            // the server did not answer (refused, timed out)
        BadSocket = -3,        // no socket or resolver channel could be made
        BadDns = -5,           // the server answered with a failure or a broken reply
        InvalidParameter = -87,
    };

    DnsComponent();
    ~DnsComponent();
    DnsComponent(const DnsComponent &) = delete;
    DnsComponent &operator=(const DnsComponent &) = delete;

    // The WHOIS host of the next Whois: "host" or "host:port" (port 43 by default).
    void setWhoisServer(const QString &server) { m_whoisServer = server; }
    QString whoisServer() const { return m_whoisServer; }
    // The whole WHOIS exchange must end within this time (default 20 s), and a reply
    // is kept up to this many bytes (default 1 MiB).
    void setWhoisTimeout(int milliseconds) { m_whoisTimeout = milliseconds; }
    void setMaxWhoisReply(qint64 bytes) { m_maxWhoisReply = bytes; }

    // The servers that GetIPFromName and GetNameFromIP ask, as "address" or
    // "address:port"; empty (the default) takes the system's resolver configuration.
    void setDnsServers(const QStringList &servers) { m_dnsServers = servers; }
    // The port MXLookup asks its server on (default 53).
    void setDnsPort(int port) { m_dnsPort = port; }
    // How long one DNS query waits for an answer before it is tried once more.
    void setDnsTimeout(int milliseconds) { m_dnsTimeout = milliseconds; }

    // RFC 3912: the query and CR LF to the WHOIS host, the reply read until the host
    // closes the connection.
    QString Whois(const QString &domain);
    // Why the last Whois reply is not the whole of what the host meant to send (the
    // time ran out, the connection broke off, the reply was longer than is kept);
    // empty when the host ended it itself.
    QString whoisCutShort() const { return m_whoisCutShort; }

    // The first IPv4 address of the host, dotted; the hosts file counts.
    QString GetIPFromName(const QString &hostName);
    // The name the resolver gives for a dotted address (hosts file, then PTR).
    QString GetNameFromIP(const QString &address);

    // Asks only `dnsServer` (no search list, no other server) for the domain's MX
    // records; returns their number or a negative MxStatus.
    int MXLookup(const QString &dnsServer, const QString &domain);
    // After an MXLookup that found no mail server: whether the server said that the
    // domain itself does not exist (rather than that it has no MX records).
    bool mxDomainNotFound() const { return m_mxDomainNotFound; }
    // The host of mail server `index` (from 1) of the last MXLookup, lowest
    // preference first; "" outside the range.
    QString MXServerList(int index) const;

private:
    QString m_whoisServer;
    int m_whoisTimeout = 20000;
    qint64 m_maxWhoisReply = 1024 * 1024;
    QStringList m_dnsServers;
    int m_dnsPort = 53;
    int m_dnsTimeout = 3000;
    QString m_whoisCutShort;
    QStringList m_mxServers;
    bool m_mxDomainNotFound = false;
};
