/*
 * Seals short texts with libsodium's secretbox under a key kept in a file, and opens them again.
 * Both directions go through loadKey, which returns the cached key, reads the file or makes a new
 * key on first use. A stored value is the mark followed by the base64 of nonce, authentication tag
 * and ciphertext. Failures to get a key leave their reason in m_error.
 */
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

// write() may take only part of the data: if it takes 20 of 32 bytes, the loop goes on with the
// last 12. An error or a zero count ends it with false.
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

bool ProtectedData::readKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("the key file %1 cannot be read").arg(path);
        return false;
    }
    // Asks for one byte more than a key has, so a file that is too long is noticed as well as one
    // that is too short: with a 32-byte key, a 40-byte file reads as 33 bytes.
    const QByteArray key = file.read(crypto_secretbox_KEYBYTES + 1);
    if (key.size() != crypto_secretbox_KEYBYTES) {
        m_error = QStringLiteral("the key file %1 is damaged").arg(path);
        return false;
    }
    m_key = key;
    return true;
}

bool ProtectedData::loadKey()
{
    // Once loaded, the key stays for the object's lifetime, and later changes to the file are not
    // seen.
    if (m_key.size() == crypto_secretbox_KEYBYTES)
        return true;
    if (sodium_init() < 0) {
        m_error = QStringLiteral("the encryption library did not start");
        return false;
    }

    const QFileInfo existing(m_keyFile);
    // An empty key file is what a crash between creating and writing the file
    // left behind (before keys were written whole): nothing was ever sealed
    // with it, so it may be replaced.
    const bool emptyFile = existing.isFile() && existing.size() == 0;
    if (existing.exists() && !emptyFile)
        return readKey(m_keyFile);

    // First use: the key is written whole to a file of its own, readable by the
    // user alone, and only then put in place, so that the key file is either
    // missing or complete.
    QDir().mkpath(existing.absolutePath());
    const QByteArray path = QFile::encodeName(m_keyFile);
    // The temporary file lies in the key file's own folder because link() and rename() work only
    // within one file system. mkostemp writes the final name into this buffer.
    QByteArray temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = QStringLiteral("no key file can be made in %1").arg(existing.absolutePath());
        return false;
    }
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    // The chain stops at the first failure. fsync comes before the file gets its real name, so
    // that the name does not reach the disk ahead of the key's bytes.
    const bool written = ::fchmod(fd, 0600) == 0
                         && writeAll(fd, reinterpret_cast<const unsigned char *>(key.constData()),
                                     static_cast<size_t>(key.size()))
                         && ::fsync(fd) == 0;
    ::close(fd);
    // An empty key file needs rename(), since link() fails when the name exists. After a link the
    // key has two names, and the unlink below removes the temporary one.
    bool placed = false;
    if (written) {
        // link() does not replace a key another process has just put there.
        placed = emptyFile ? ::rename(temporary.constData(), path.constData()) == 0
                           : ::link(temporary.constData(), path.constData()) == 0;
    }
    ::unlink(temporary.constData());
    if (!written) {
        m_error = QStringLiteral("the key file %1 cannot be written").arg(m_keyFile);
        return false;
    }
    // When another process placed its key first, that key is used and the one made here is
    // dropped, so both processes seal with the same key.
    if (!placed)
        return readKey(m_keyFile);
    m_key = key;
    return true;
}

bool ProtectedData::isProtected(const QString &stored)
{
    return stored.startsWith(QLatin1String(Mark));
}

std::optional<QString> ProtectedData::tryProtect(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    if (!loadKey())
        return std::nullopt;
    const QByteArray message = plain.toUtf8();
    // One buffer holds nonce (24 bytes), tag (16) and ciphertext (as long as the message): "abc"
    // gives 43 bytes, 60 base64 characters, and 65 characters with the mark.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    // A nonce must not be used twice with one key, so each call draws a new one; sealing the same
    // text twice gives different results.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char *>(m_key.constData()));
    return QLatin1String(Mark) + QString::fromLatin1(sealed.toBase64());
}

QString ProtectedData::protect(const QString &plain)
{
    // A failure and an empty input both give "" here; a caller that must tell them apart needs
    // tryProtect.
    return tryProtect(plain).value_or(QString());
}

QString ProtectedData::unprotect(const QString &stored)
{
    if (!isProtected(stored))
        return stored;
    // sizeof(Mark) counts the closing NUL, so 6 - 1 skips the 5 characters of the mark. Bad base64
    // decodes to an empty array, which the length test below turns away.
    const QByteArray sealed =
        QByteArray::fromBase64(stored.mid(int(sizeof(Mark)) - 1).toLatin1(),
                               QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // The length is tested first, so a value that is too short does not cause a key to be loaded
    // or made. It also keeps the message size below from going negative.
    if (sealed.size() < overhead || !loadKey())
        return QString();
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
    // The tag is checked as part of opening; a changed value or another key gives a nonzero result
    // and no text.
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
