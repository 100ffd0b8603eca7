/*
 * Looks up host names, addresses, mail servers and WHOIS records, each call blocking its thread
 * until an answer, an error or a time-out. The DNS lookups build an AresChannel for one query,
 * whose callback fills a result on the caller's stack while run() drives the sockets; the WHOIS
 * query goes over a TCP connection of its own. Methods that return text report a failure as text
 * starting with "[ERROR]", while MXLookup returns a count or an error code. MXLookup also leaves
 * its list for MXServerList, and Whois leaves a note when a reply was cut short; the next call of
 * the same method replaces them.
 */
#include "components/dns/DnsComponent.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QStringDecoder>
#include <QTcpSocket>

#include <ares.h>
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

void ensureAresLibrary()
{
    // The function-local static makes the library's set-up run once per process, however many
    // channels are built, and a second thread arriving meanwhile waits for it to end.
    static const int status = ares_library_init(ARES_LIB_INIT_ALL);
    Q_UNUSED(status);
}

// One c-ares channel, driven to the end of its queries on the calling thread.
class AresChannel
{
public:
    // The lookups string gives the sources in order: "fb" reads the hosts file first and then asks
    // DNS, "b" asks DNS alone. c-ares copies the string, so the const_cast lets nothing be written
    // to the literal.
    AresChannel(int timeoutMs, const char *lookups)
    {
        ensureAresLibrary();
        ares_options options{};
        options.timeout = timeoutMs;
        options.tries = 2;
        // The name is asked as given: without this flag the system's search domains could be
        // appended and a different host found.
        options.flags = ARES_FLAG_NOSEARCH;
        options.lookups = const_cast<char *>(lookups);
        m_status = ares_init_options(&m_channel, &options,
                                     ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_FLAGS
                                         | ARES_OPT_LOOKUPS);
        // A failure at the option step leaves no channel behind.
        if (m_status != ARES_SUCCESS)
            m_channel = nullptr;
    }
    // Callers declare their result after the channel, so it is destroyed first. A query still open
    // here would call back into it, which is why run() must come between a query and the end of
    // the scope.
    ~AresChannel()
    {
        if (m_channel)
            ares_destroy(m_channel);
    }
    // A copy would destroy the same c-ares channel a second time.
    AresChannel(const AresChannel &) = delete;
    AresChannel &operator=(const AresChannel &) = delete;

    bool isValid() const { return m_channel != nullptr; }
    int initStatus() const { return m_status; }
    ares_channel get() const { return m_channel; }

    bool setServers(const QStringList &servers)
    {
        // An empty list leaves the servers that c-ares took from the system's configuration.
        if (servers.isEmpty())
            return true;
        const QByteArray csv = servers.join(QLatin1Char(',')).toLatin1();
        return ares_set_servers_ports_csv(m_channel, csv.constData()) == ARES_SUCCESS;
    }

    // Runs until every query of the channel has called back. c-ares keeps its own
    // time-outs; the deadline only guards against a query that never ends.
    void run(int limitMs)
    {
        QDeadlineTimer deadline(limitMs);
        for (;;) {
            ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
            const int mask = ares_getsock(m_channel, sockets, ARES_GETSOCK_MAXNUM);
            std::vector<pollfd> fds;
            for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
                short events = 0;
                if (ARES_GETSOCK_READABLE(mask, i))
                    events |= POLLIN;
                if (ARES_GETSOCK_WRITABLE(mask, i))
                    events |= POLLOUT;
                if (events)
                    fds.push_back({sockets[i], events, 0});
            }
            // No socket to watch means no query is waiting. That holds at once when the answer
            // came from the hosts file or the query failed early, as the callback then ran inside
            // the call that started it.
            if (fds.empty())
                return;
            if (deadline.hasExpired()) {
                // Cancelling calls back each open query with ARES_ECANCELLED, so the caller's
                // result is filled before this returns and is not written to later.
                ares_cancel(m_channel);
                return;
            }
            timeval tv{};
            timeval *next = ares_timeout(m_channel, nullptr, &tv);
            // ares_timeout gives the time to the next retry or expiry, or null when none is due;
            // then one second is waited. A timeval of 1 s and 500900 µs becomes 1500 ms, and
            // waking that little early only costs another turn of the loop.
            int waitMs = next ? int(next->tv_sec * 1000 + next->tv_usec / 1000) : 1000;
            // The wait never passes the overall deadline: with 300 ms left, a wait of 1500 ms is
            // cut to 300.
            waitMs = std::clamp(waitMs, 0, int(std::max<qint64>(0, deadline.remainingTime())));
            const int ready = ::poll(fds.data(), nfds_t(fds.size()), waitMs);
            if (ready <= 0) {
                // Nothing is ready, or a signal broke the wait. Called without a socket, c-ares
                // still handles its time-outs, which is what sends the second try or ends the
                // query.
                ares_process_fd(m_channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
                continue;
            }
            for (const pollfd &fd : fds) {
                // An error or hang-up counts as readable so that c-ares reads the socket, meets
                // the failure and deals with it; left alone, poll would return at once again and
                // again.
                const bool readable = fd.revents & (POLLIN | POLLERR | POLLHUP);
                const bool writable = fd.revents & POLLOUT;
                ares_process_fd(m_channel, readable ? fd.fd : ARES_SOCKET_BAD,
                                writable ? fd.fd : ARES_SOCKET_BAD);
            }
        }
    }

private:
    ares_channel m_channel = nullptr;
    int m_status = ARES_SUCCESS;
};

QString errorText(const QString &what)
{
    return QStringLiteral("[ERROR] %1\n").arg(what);
}

QString aresErrorText(int status)
{
    return errorText(QString::fromLatin1(ares_strerror(status)));
}

struct HostResult
{
    // Set by the callback whatever the outcome, so that a query that never called back can be told
    // from one that failed.
    bool done = false;
    int status = ARES_ENOTFOUND;
    QString text;
};

// "host", "host:port", "[v6]:port" or a bare IPv6 address.
void splitHostPort(const QString &server, int defaultPort, QString &host, int &port)
{
    host = server.trimmed();
    port = defaultPort;
    // "[::1]:4343" gives host "::1" and port 4343, and "[::1]" keeps the default port. Without a
    // closing bracket the text stays as it is.
    if (host.startsWith(QLatin1Char('['))) {
        const int close = host.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString rest = host.mid(close + 1);
            if (rest.startsWith(QLatin1Char(':')))
                port = rest.mid(1).toInt();
            host = host.mid(1, close - 1);
        }
    } else if (host.count(QLatin1Char(':')) == 1) {
        // Exactly one colon separates a port; a bare IPv6 address such as "2001:db8::1" has more
        // and stays whole. A port that is no number becomes 0, which Whois refuses.
        const int colon = host.indexOf(QLatin1Char(':'));
        port = host.mid(colon + 1).toInt();
        host = host.left(colon);
    }
}

// The errno-style number of a Qt socket failure, for the "[ERROR]" text.
int socketErrorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return ECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError: return ECONNRESET;
    case QAbstractSocket::SocketTimeoutError: return ETIMEDOUT;
    case QAbstractSocket::NetworkError: return ENETUNREACH;
    case QAbstractSocket::SocketAccessError: return EACCES;
    case QAbstractSocket::SocketResourceError: return EMFILE;
    default: return 0;   // no system error stands behind it (a name not found, ...)
    }
}

// Decodes strictly as UTF-8 first, since Latin-1 accepts any byte and would never show a mistake.
// A lone byte E9, for example, is an error in UTF-8 and makes the whole reply be read as Latin-1,
// where it is "é".
QString decodeReply(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Most WHOIS hosts answer in UTF-8; older ones in Latin-1.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace

DnsComponent::DnsComponent() = default;
DnsComponent::~DnsComponent() = default;

QString DnsComponent::Whois(const QString &domain)
{
    // Cleared before any early return, so that the note of an earlier reply does not stand beside
    // this call's error.
    m_whoisCutShort.clear();
    QString host;
    int port = 43;
    splitHostPort(m_whoisServer, 43, host, port);
    if (host.isEmpty())
        return errorText(QStringLiteral("No WHOIS server is set."));
    if (port <= 0 || port > 65535)
        return errorText(QStringLiteral("The WHOIS port is not valid."));
    // The query is one line: a line end inside it would start a second query.
    for (const QChar c : domain) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return errorText(QStringLiteral("The query holds a control character."));
    }
    const QString server = QStringLiteral("The WHOIS server %1").arg(host);

    // One deadline covers connecting, sending and receiving together: each wait gets only what the
    // steps before it left over.
    QDeadlineTimer deadline(m_whoisTimeout);
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        const int number = socketErrorNumber(socket.error());
        return errorText(server + QStringLiteral(" cannot be reached: ")
                         + (number ? QStringLiteral("%1 (socket error %2)")
                                         .arg(socket.errorString())
                                         .arg(number)
                                   : socket.errorString()));
    }
    // Past the connection the exchange is read from the socket itself: Qt reports a
    // connection reset as an ordinary end, and a reply cut off by one must not be
    // shown as the whole.
    const int fd = int(socket.socketDescriptor());
    const auto socketError = [](int error) {
        return QStringLiteral("%1 (socket error %2)")
            .arg(QString::fromLocal8Bit(std::strerror(error)))
            .arg(error);
    };
    // Waits for the socket within what is left of the deadline, working that out afresh after a
    // signal. True also covers an error or hang-up, which the next send or recv then reports;
    // false means time ran out or poll itself failed.
    const auto wait = [&](short events) {
        for (;;) {
            pollfd p{fd, events, 0};
            const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
            if (ready < 0 && errno == EINTR)
                continue;
            return ready > 0;
        }
    };
    const int seconds = qMax(1, m_whoisTimeout / 1000);
    const QString timedOut = seconds == 1
        ? QStringLiteral("it did not end within 1 second")
        : QStringLiteral("it did not end within %1 seconds").arg(seconds);
    const QByteArray query = domain.toUtf8() + "\r\n";
    for (qsizetype sent = 0; sent < query.size();) {
        // send may take only part of the query, so the loop goes on from what was sent.
        // MSG_NOSIGNAL turns a closed connection into an EPIPE error instead of a SIGPIPE, which
        // would by default end the process.
        const ssize_t n = ::send(fd, query.constData() + sent, size_t(query.size() - sent),
                                 MSG_NOSIGNAL);
        if (n >= 0) {
            sent += n;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return errorText(server + QStringLiteral(" did not take the query: ")
                             + socketError(errno));
        } else if (errno != EINTR && !wait(POLLOUT)) {
            return errorText(server + QStringLiteral(" did not take the query in time (socket "
                                                     "error %1)").arg(ETIMEDOUT));
        }
    }

    QByteArray reply;
    QString cut;
    char buffer[16 * 1024];
    for (;;) {
        // Tested before each read, so recv is never asked for zero bytes: its return of 0 would
        // look like the host's own close. With a limit of 20000 and 16384 bytes held, the next
        // read asks for at most 3616.
        if (reply.size() >= m_maxWhoisReply) {
            cut = QStringLiteral("only its first %1 bytes are kept").arg(m_maxWhoisReply);
            break;
        }
        const ssize_t n = ::recv(fd, buffer,
                                 size_t(qMin<qint64>(qint64(sizeof buffer),
                                                     m_maxWhoisReply - reply.size())),
                                 0);
        if (n > 0) {
            reply.append(buffer, n);
            continue;
        }
        if (n == 0)
            break;   // the host closed the connection: its reply is whole
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            cut = QStringLiteral("the connection broke off: ") + socketError(errno);
            break;
        }
        if (!wait(POLLIN)) {
            cut = timedOut;
            break;
        }
    }
    // Closes the descriptor that fd names, so neither wait() nor a direct read may follow.
    socket.abort();
    if (reply.isEmpty()) {
        if (cut == timedOut)
            return errorText(server + QStringLiteral(" did not answer in time (socket error %1)")
                                          .arg(ETIMEDOUT));
        if (!cut.isEmpty())
            return errorText(server + QStringLiteral(" sent no reply: ") + cut);
        return errorText(server + QStringLiteral(" closed the connection without a reply."));
    }
    // Set only when there is text to return: a partial reply comes back as an ordinary result, and
    // this note alone tells that it is incomplete.
    m_whoisCutShort = cut;
    return decodeReply(reply);
}

QString DnsComponent::GetIPFromName(const QString &hostName)
{
    AresChannel channel(m_dnsTimeout, "fb");
    if (!channel.isValid())
        return aresErrorText(channel.initStatus());
    if (!channel.setServers(m_dnsServers))
        return errorText(QStringLiteral("The DNS servers are not valid."));
    HostResult result;
    const QByteArray name = hostName.toUtf8();
    // The lambda captures nothing so that it can serve as a C callback; the result reaches it
    // through the last argument. It may run inside this call or later in run().
    ares_gethostbyname(
        channel.get(), name.constData(), AF_INET,
        [](void *arg, int status, int, hostent *host) {
            auto *r = static_cast<HostResult *>(arg);
            r->done = true;
            r->status = status;
            // The address list ends with a null pointer, so its first entry is tested before use.
            // Only that first IPv4 address is returned.
            if (status == ARES_SUCCESS && host && host->h_addr_list && host->h_addr_list[0]) {
                char text[INET_ADDRSTRLEN] = {};
                if (inet_ntop(AF_INET, host->h_addr_list[0], text, sizeof text))
                    r->text = QString::fromLatin1(text);
            }
        },
        &result);
    // A time-out of 5000 ms gives a guard of 21000 ms, well above a single try, so that c-ares
    // normally ends the query by its own clock.
    channel.run(4 * m_dnsTimeout + 1000);
    if (result.status == ARES_SUCCESS && !result.text.isEmpty())
        return result.text;
    // Without a callback the status still holds its initial "not found", which would wrongly say
    // that the name does not exist.
    return aresErrorText(result.done ? result.status : ARES_ETIMEOUT);
}

QString DnsComponent::GetNameFromIP(const QString &address)
{
    const QByteArray text = address.toLatin1();
    in_addr v4{};
    in6_addr v6{};
    const void *addr = nullptr;
    int length = 0;
    int family = AF_INET;
    // The family and length passed on must match the form that parsed: 4 bytes for IPv4, 16 for
    // IPv6. A host name fits neither and is refused before a channel is made.
    if (inet_pton(AF_INET, text.constData(), &v4) == 1) {
        addr = &v4;
        length = sizeof v4;
    } else if (inet_pton(AF_INET6, text.constData(), &v6) == 1) {
        addr = &v6;
        length = sizeof v6;
        family = AF_INET6;
    } else {
        return errorText(QStringLiteral("Not an IP address."));
    }

    AresChannel channel(m_dnsTimeout, "fb");
    if (!channel.isValid())
        return aresErrorText(channel.initStatus());
    if (!channel.setServers(m_dnsServers))
        return errorText(QStringLiteral("The DNS servers are not valid."));
    HostResult result;
    ares_gethostbyaddr(
        channel.get(), addr, length, family,
        [](void *arg, int status, int, hostent *host) {
            auto *r = static_cast<HostResult *>(arg);
            r->done = true;
            r->status = status;
            if (status == ARES_SUCCESS && host && host->h_name)
                r->text = QString::fromUtf8(host->h_name);
        },
        &result);
    channel.run(4 * m_dnsTimeout + 1000);
    if (result.status == ARES_SUCCESS && !result.text.isEmpty())
        return result.text;
    return aresErrorText(result.done ? result.status : ARES_ETIMEOUT);
}

// Returns the number of mail servers found or one of the class's error codes. Zero has two
// meanings, told apart by m_mxDomainNotFound: the domain does not exist, or it exists without mail
// servers.
int DnsComponent::MXLookup(const QString &dnsServer, const QString &domain)
{
    m_mxServers.clear();
    m_mxDomainNotFound = false;
    // QHostAddress reads only a literal address and looks nothing up, so a DNS server given by
    // host name counts as an invalid parameter.
    const QHostAddress server(dnsServer.trimmed());
    if (server.isNull() || domain.isEmpty() || m_dnsPort <= 0 || m_dnsPort > 65535)
        return InvalidParameter;

    AresChannel channel(m_dnsTimeout, "b");
    if (!channel.isValid())
        return BadSocket;
    const QString address = server.protocol() == QAbstractSocket::IPv6Protocol
        ? QStringLiteral("[%1]:%2").arg(server.toString()).arg(m_dnsPort)
        : QStringLiteral("%1:%2").arg(server.toString()).arg(m_dnsPort);
    if (!channel.setServers({address}))
        return InvalidParameter;

    struct MxResult
    {
        bool done = false;
        int status = ARES_ETIMEOUT;
        std::vector<std::pair<int, QString>> servers;
    } result;
    const QByteArray name = domain.toUtf8();
    ares_query(
        channel.get(), name.constData(), ns_c_in, ns_t_mx,
        [](void *arg, int status, int, unsigned char *answer, int length) {
            auto *r = static_cast<MxResult *>(arg);
            r->done = true;
            r->status = status;
            if (status != ARES_SUCCESS)
                return;
            ares_mx_reply *list = nullptr;
            r->status = ares_parse_mx_reply(answer, length, &list);
            // A name inside the answer that cannot be read (a compression loop, a
            // NUL in a label) is a broken reply, not a bad question.
            if (r->status == ARES_EBADNAME)
                r->status = ARES_EBADRESP;
            for (ares_mx_reply *mx = list; mx; mx = mx->next) {
                // The resolver writes a character no host name may hold (a NUL, a
                // blank, a dot inside a label) with a backslash: the reply is broken.
                if (!mx->host || std::strchr(mx->host, '\\'))
                    r->status = ARES_EBADRESP;
                else
                    r->servers.emplace_back(mx->priority, QString::fromUtf8(mx->host));
            }
            // One bad entry discards the whole list, so a caller never gets part of a broken reply
            // as if it were complete.
            if (r->status != ARES_SUCCESS)
                r->servers.clear();
            // The list belongs to c-ares and goes back through its own function; the host names
            // were copied into QStrings above.
            if (list)
                ares_free_data(list);
        },
        &result);
    channel.run(4 * m_dnsTimeout + 1000);

    switch (result.done ? result.status : ARES_ETIMEOUT) {
    case ARES_SUCCESS:
        break;
    case ARES_ENODATA:
        return 0;   // the domain is there, with no mail servers
    case ARES_ENOTFOUND:
        m_mxDomainNotFound = true;
        return 0;
    case ARES_ECONNREFUSED:
    case ARES_ETIMEOUT:
    case ARES_ECANCELLED:
    case ARES_EDESTRUCTION:
        return NoDns;
    case ARES_ENOMEM:
        return BadSocket;
    case ARES_EBADNAME:
        return InvalidParameter;
    default:
        // Reached when a server did answer but with a failure or a reply that cannot be used, such
        // as the ARES_EBADRESP set in the callback.
        return BadDns;
    }
    // Mail goes to the lowest preference first; equal ones keep the server's order.
    std::stable_sort(result.servers.begin(), result.servers.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Entries (20, a), (10, b), (10, c) arrive here as b, c, a.
    for (const auto &entry : result.servers)
        m_mxServers.append(entry.second);
    return int(m_mxServers.size());
}

// Counts from 1 up to the number MXLookup returned; any other index gives an empty string.
QString DnsComponent::MXServerList(int index) const
{
    return index >= 1 && index <= m_mxServers.size() ? m_mxServers.at(index - 1) : QString();
}
