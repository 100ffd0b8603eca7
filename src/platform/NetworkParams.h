#pragma once

#include <QString>
#include <QStringList>

// The system's DNS servers, as its resolver configuration lists them.
struct NetworkParams
{
    int error = 0;          // 0, or the errno of a configuration that cannot be read
    QStringList dnsServers; // in the configuration's order
};

// Reads the resolver configuration afresh on every call; a system without one has
// no DNS server listed.
NetworkParams GetNetworkParams();

// The file GetNetworkParams reads, "/etc/resolv.conf" unless a test points it elsewhere.
QString &resolverConfigurationPath();
