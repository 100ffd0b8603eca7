#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Secrets kept in the settings store (the account and database passwords) are
// "stored in protected form": sealed with a random per-user key that lives in a
// 0600 file of the user's configuration folder, never in the program or the
// settings file. A stored value carries a mark; a value without it is a secret
// stored as plain text by an older version and is read back unchanged.
class ProtectedData
{
public:
    // The key file defaults to "Postrider Lindel.key" in the configuration folder.
    ProtectedData();
    explicit ProtectedData(const QString &keyFile);

    // The protected form; nothing when it cannot be made (no key can be read or
    // made), and errorString() says why.
    std::optional<QString> tryProtect(const QString &plain);
    // The same, "" when it cannot be made.
    QString protect(const QString &plain);
    // The plain text; a marked value that does not open (tampered, other key) reads as "".
    QString unprotect(const QString &stored);
    static bool isProtected(const QString &stored);

    QString keyFile() const { return m_keyFile; }
    QString errorString() const { return m_error; }

    static constexpr char Mark[] = "PRT1:";

private:
    bool loadKey();
    bool readKey(const QString &path);

    QString m_keyFile;
    QByteArray m_key;
    QString m_error;
};
