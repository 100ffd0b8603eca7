/*
 * Picks the name servers out of the resolver configuration line by line, keeping those that parse
 * as IP addresses. A missing file is no error: the list is empty and error stays 0.
 */
#include "platform/NetworkParams.h"

#include <QFile>
#include <QHostAddress>

#include <cerrno>

QString &resolverConfigurationPath()
{
    static QString path = QStringLiteral("/etc/resolv.conf");
    return path;
}

NetworkParams GetNetworkParams()
{
    NetworkParams params;
    QFile file(resolverConfigurationPath());
    if (!file.exists())
        return params;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        params.error = file.error() == QFileDevice::PermissionsError ? EACCES : EIO;
        return params;
    }
    while (!file.atEnd()) {
        // Trims the line end and turns tabs and runs of blanks into one space, so the split gives
        // no empty words between the fields.
        const QString line = QString::fromUtf8(file.readLine()).simplified();
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.size() < 2 || words[0] != QLatin1String("nameserver"))
            continue;
        // A link-local IPv6 server carries its interface ("fe80::1%eth0").
        const QString address = words[1].section(QLatin1Char('%'), 0, 0);
        // A word that is not an IP address is skipped, and reading goes on.
        if (!QHostAddress(address).isNull())
            params.dnsServers.append(address);
    }
    return params;
}
