/*
 * Builds and reads the messages of an NTLMv2 log-in as little-endian byte strings.
 * negotiateMessage() opens the exchange, parseChallenge() takes the server's answer apart, and
 * authenticateMessage() turns that answer and the credentials into the final message, by way of
 * ntowfV2() for the key and responses() for the proofs. Nothing is kept between calls: the caller
 * carries the Challenge over, checks its `valid` first, and supplies the client challenge and the
 * time.
 */
#include "components/smtp/Ntlm.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

constexpr quint32 NegotiateUnicode = 0x00000001;
constexpr quint32 RequestTarget = 0x00000004;
constexpr quint32 NegotiateNtlm = 0x00000200;
constexpr quint32 AlwaysSign = 0x00008000;
constexpr quint32 ExtendedSessionSecurity = 0x00080000;
constexpr quint32 NegotiateTargetInfo = 0x00800000;
constexpr quint32 Negotiate128 = 0x20000000;

// The explicit length keeps the closing zero byte, which is part of the signature; without it the
// array would end after seven bytes.
const QByteArray Signature("NTLMSSP\0", 8);

QByteArray utf16le(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Takes the key first, while Qt's hash() wants the message first, hence the swapped arguments.
QByteArray hmacMd5(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Md5);
}

void appendLe16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void appendLe32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

void appendLe64(QByteArray &out, quint64 value)
{
    for (int i = 0; i < 8; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// Reads without a bounds check, as le32() does: callers make sure that the bytes are there.
quint16 le16(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 le32(const QByteArray &data, int at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// One AV pair of the server's target info, or nothing.
QByteArray avPair(const QByteArray &targetInfo, quint16 wanted)
{
    int at = 0;
    while (at + 4 <= targetInfo.size()) {
        const quint16 id = le16(targetInfo, at);
        const quint16 length = le16(targetInfo, at + 2);
        // Id 0 closes the list, and a value running past the end stops the walk as well. The
        // caller sees an empty array in both cases, the same as for a pair with an empty value.
        if (id == 0 || at + 4 + length > targetInfo.size())
            break;
        if (id == wanted)
            return targetInfo.mid(at + 4, length);
        // Steps over the id and length (four bytes) and the value: after a 12-byte value at 0 the
        // next pair starts at 16.
        at += 4 + length;
    }
    return QByteArray();
}

QString fromUtf16le(const QByteArray &data)
{
    QString out;
    // A last odd byte is dropped. The quint8 casts matter where char is signed: 0xE9 would
    // otherwise widen to 0xFFE9 and spoil the high byte.
    for (int i = 0; i + 1 < data.size(); i += 2)
        out.append(QChar(char16_t(quint8(data[i]) | (quint8(data[i + 1]) << 8))));
    return out;
}

} // namespace

QByteArray Ntlm::negotiateMessage()
{
    QByteArray out = Signature;
    appendLe32(out, 1);
    appendLe32(out, NegotiateUnicode | RequestTarget | NegotiateNtlm | AlwaysSign
                        | ExtendedSessionSecurity | NegotiateTargetInfo | Negotiate128);
    // Empty domain and workstation fields: we name neither before the challenge.
    for (int i = 0; i < 2; ++i) {
        appendLe16(out, 0);
        appendLe16(out, 0);
        appendLe32(out, 0);
    }
    return out;
}

Ntlm::Challenge Ntlm::parseChallenge(const QByteArray &message)
{
    Challenge challenge;
    // 32 bytes reach just to the end of the server challenge (24 to 31), so the fixed reads below
    // stay inside the message.
    if (message.size() < 32 || !message.startsWith(Signature) || le32(message, 8) != 2)
        return challenge;
    challenge.flags = le32(message, 20);
    challenge.serverChallenge = message.mid(24, 8);
    // A message of 32 to 47 bytes has no room for the target info's length and offset; it is still
    // valid, with targetInfo left empty.
    if (message.size() >= 48) {
        const quint16 length = le16(message, 40);
        const quint32 offset = le32(message, 44);
        if (length > 0) {
            // Added in 64 bits, because an offset near 4 GB plus the length would wrap in 32 and
            // pass. On this return the flags and server challenge are already filled in, but
            // `valid` stays false.
            if (offset < 48 || quint64(offset) + length > quint64(message.size()))
                return challenge;
            challenge.targetInfo = message.mid(int(offset), length);
        }
    }
    challenge.valid = true;
    return challenge;
}

QByteArray Ntlm::ntowfV2(const QString &password, const QString &user, const QString &domain)
{
    const QByteArray ntHash = QCryptographicHash::hash(utf16le(password),
                                                       QCryptographicHash::Md4);
    // Only the user name is upper-cased: "corp" and "CORP" as domain give different keys.
    return hmacMd5(ntHash, utf16le(user.toUpper() + domain));
}

Ntlm::Responses Ntlm::responses(const QByteArray &responseKey,
                                const QByteArray &serverChallenge,
                                const QByteArray &clientChallenge, quint64 timestamp,
                                const QByteArray &targetInfo)
{
    // With an 8-byte client challenge the blob is 32 bytes plus the target info. The proof is
    // taken over these very bytes and they are then sent after it, so that the server can repeat
    // the computation; the server challenge goes into the proof but is not sent back.
    QByteArray blob;
    blob.append(char(1));
    blob.append(char(1));
    appendLe16(blob, 0);
    appendLe32(blob, 0);
    appendLe64(blob, timestamp);
    blob.append(clientChallenge);
    appendLe32(blob, 0);
    blob.append(targetInfo);
    appendLe32(blob, 0);

    Responses out;
    out.ntProof = hmacMd5(responseKey, serverChallenge + blob);
    out.ntResponse = out.ntProof + blob;
    out.lmResponse = hmacMd5(responseKey, serverChallenge + clientChallenge) + clientChallenge;
    out.sessionBaseKey = hmacMd5(responseKey, out.ntProof);
    return out;
}

QByteArray Ntlm::authenticateMessage(const Challenge &challenge, const QString &userName,
                                     const QString &password, const QString &workstation,
                                     const QByteArray &clientChallenge, quint64 timestamp)
{
    QString user = userName;
    QString domain;
    // A backslash wins over an "@": "CORP\ann@x" is user "ann@x" in "CORP". Without one the last
    // "@" splits, so "ann@b@corp" is user "ann@b" in "corp".
    if (const int slash = userName.indexOf(QLatin1Char('\\')); slash >= 0) {
        domain = userName.left(slash);
        user = userName.mid(slash + 1);
    } else if (const int at = userName.lastIndexOf(QLatin1Char('@')); at >= 0) {
        user = userName.left(at);
        domain = userName.mid(at + 1);
    } else {
        domain = fromUtf16le(avPair(challenge.targetInfo, 2));
    }
    // A server that sends its clock wants it used, so that clock skew between
    // the two machines does not fail the log-in.
    if (const QByteArray serverTime = avPair(challenge.targetInfo, 7); serverTime.size() == 8)
        timestamp = qFromLittleEndian<quint64>(serverTime.constData());

    // The key is made from the same user and domain that are written into the message below.
    const Responses r = responses(ntowfV2(password, user, domain), challenge.serverChallenge,
                                  clientChallenge, timestamp, challenge.targetInfo);

    const QByteArray fields[] = {r.lmResponse, r.ntResponse, utf16le(domain), utf16le(user),
                                 utf16le(workstation), QByteArray()};
    // Each length travels in 16 bits: a field that does not fit (a target info
    // near 64 KB makes the NT response longer still) would be cut and misread.
    for (const QByteArray &field : fields) {
        if (field.size() > 0xFFFF)
            return QByteArray();
    }
    // Signature 8, type 4, six field descriptors of 8 each and flags 4 make 64. Adding a field to
    // the header moves all payload offsets.
    constexpr int HeaderSize = 64;
    QByteArray out = Signature;
    appendLe32(out, 3);
    QByteArray payload;
    for (const QByteArray &field : fields) {
        appendLe16(out, quint16(field.size()));
        appendLe16(out, quint16(field.size()));
        // Taken before the field is appended, so it points at the field's own start: the 24-byte
        // LM response lies at 64 and the NT response at 88.
        appendLe32(out, quint32(HeaderSize + payload.size()));
        payload.append(field);
    }
    appendLe32(out, NegotiateUnicode | NegotiateNtlm | AlwaysSign | ExtendedSessionSecurity
                        | NegotiateTargetInfo | Negotiate128);
    return out + payload;
}

quint64 Ntlm::currentTimestamp()
{
    // Seconds between 1601-01-01 and 1970-01-01.
    constexpr quint64 EpochOffset = 11644473600ULL;
    const quint64 msecs = quint64(QDateTime::currentMSecsSinceEpoch());
    // Milliseconds become units of 100 ns by the factor 10000; the start of 1970 gives
    // 116444736000000000.
    return (msecs + EpochOffset * 1000) * 10000;
}

QByteArray Ntlm::randomClientChallenge()
{
    QByteArray out(8, '\0');
    // Two 32-bit words fill exactly the 8 bytes allocated above; the count and the size must
    // change together.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(out.data()), 2);
    return out;
}
