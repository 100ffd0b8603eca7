/*
 * Computes a login answer from its arguments alone, keeping no state.
 */
#include "components/smtp/CramMd5.h"

#include <QMessageAuthenticationCode>

namespace CramMd5 {

QByteArray response(const QString &userName, const QString &password,
                    const QByteArray &challenge)
{
    // Message first, then key: swapped, they still compile but change the digest.
    const QByteArray digest = QMessageAuthenticationCode::hash(
        challenge, password.toUtf8(), QCryptographicHash::Md5);
    return userName.toUtf8() + ' ' + digest.toHex();
}

} // namespace CramMd5
