#pragma once

#include <QByteArray>
#include <QString>

// NTLMv2 for SMTP AUTH NTLM: the three NTLMSSP messages and the response
// computation. The LM and NTLMv1 answers are never produced: both give the
// password away to anyone who records the exchange.
class Ntlm
{
public:
    struct Challenge
    {
        bool valid = false;
        quint32 flags = 0;
        QByteArray serverChallenge;   // 8 bytes
        QByteArray targetInfo;        // the AV pairs, as the server sent them
    };

    struct Responses
    {
        QByteArray ntProof;           // NTProofStr, 16 bytes
        QByteArray ntResponse;        // NTProofStr followed by the client blob
        QByteArray lmResponse;        // LMv2: 16 bytes and the client challenge
        QByteArray sessionBaseKey;
    };

    static QByteArray negotiateMessage();
    static Challenge parseChallenge(const QByteArray &message);

    // NTOWFv2: HMAC-MD5 keyed with the MD4 of the password over the upper-cased
    // user name and the domain, both UTF-16LE.
    static QByteArray ntowfV2(const QString &password, const QString &user,
                              const QString &domain);

    // `timestamp` in tenths of a microsecond since 1601, as Windows counts.
    static Responses responses(const QByteArray &responseKey,
                               const QByteArray &serverChallenge,
                               const QByteArray &clientChallenge, quint64 timestamp,
                               const QByteArray &targetInfo);

    // `userName` may be "DOMAIN\user" or "user@domain"; without a domain the
    // server's own domain name from the challenge is used. Empty when a field is
    // longer than its 16-bit length can say.
    static QByteArray authenticateMessage(const Challenge &challenge, const QString &userName,
                                          const QString &password,
                                          const QString &workstation,
                                          const QByteArray &clientChallenge,
                                          quint64 timestamp);

    // The current time and a fresh random client challenge for a real log-in.
    static quint64 currentTimestamp();
    static QByteArray randomClientChallenge();
};
