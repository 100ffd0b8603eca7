#pragma once

#include <QByteArray>
#include <QString>

// The CRAM-MD5 answer (RFC 2195): the user name, a blank and the hex HMAC-MD5 of
// the server's challenge keyed with the password. The password itself never
// crosses the network.
namespace CramMd5 {

// `challenge` is the decoded challenge; the result is not yet base64-encoded.
QByteArray response(const QString &userName, const QString &password,
                    const QByteArray &challenge);

} // namespace CramMd5
