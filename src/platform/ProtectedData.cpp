#include "platform/ProtectedData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString defaultKeyFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Postrider Lindel.key"));
}

bool writeAll(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

ProtectedData::ProtectedData()
    : ProtectedData(defaultKeyFile())
{
}

ProtectedData::ProtectedData(const QString &keyFile)
    : m_keyFile(keyFile)
{
}

bool ProtectedData::loadKey()
{
    if (m_key.size() == crypto_secretbox_KEYBYTES)
        return true;
    if (sodium_init() < 0)
        return false;

    QFile file(m_keyFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
        if (key.size() != crypto_secretbox_KEYBYTES)
            return false;
        m_key = key;
        return true;
    }

    // First use: create the key file exclusively, readable by the user alone.
    QDir().mkpath(QFileInfo(m_keyFile).absolutePath());
    const QByteArray path = QFile::encodeName(m_keyFile);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Another process may have just created it.
        QFile again(m_keyFile);
        if (!again.open(QIODevice::ReadOnly))
            return false;
        const QByteArray key = again.read(crypto_secretbox_KEYBYTES + 1);
        if (key.size() != crypto_secretbox_KEYBYTES)
            return false;
        m_key = key;
        return true;
    }
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    const bool ok = writeAll(fd, reinterpret_cast<const unsigned char *>(key.constData()),
                             static_cast<size_t>(key.size()))
                    && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(path.constData());
        return false;
    }
    m_key = key;
    return true;
}

bool ProtectedData::isProtected(const QString &stored)
{
    return stored.startsWith(QLatin1String(Mark));
}

QString ProtectedData::protect(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    if (!loadKey())
        return QString();
    const QByteArray message = plain.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char *>(m_key.constData()));
    return QLatin1String(Mark) + QString::fromLatin1(sealed.toBase64());
}

QString ProtectedData::unprotect(const QString &stored)
{
    if (!isProtected(stored))
        return stored;
    const QByteArray sealed =
        QByteArray::fromBase64(stored.mid(int(sizeof(Mark)) - 1).toLatin1(),
                               QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < overhead || !loadKey())
        return QString();
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(sealed.size()
                                                                   - crypto_secretbox_NONCEBYTES),
                                   nonce,
                                   reinterpret_cast<const unsigned char *>(m_key.constData()))
        != 0)
        return QString();
    return QString::fromUtf8(message);
}
