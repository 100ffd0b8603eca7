/*
 * Compares the SMTP log-in computations, the reply reader and the message encoding with fixed
 * expected bytes, without a connection. Expected values come from published vectors, from
 * hand-written rows or, for the random messages, from a plain second implementation of the same
 * rule. Slots ending in _data fill a table, and Qt Test runs the slot of the same name once per
 * row, so a pair must agree on column names and types. The class has no fields, so no test depends
 * on what another left behind.
 */
#include "components/smtp/CramMd5.h"
#include "components/smtp/Ntlm.h"
#include "components/smtp/SmtpReply.h"
#include "components/smtp/SmtpSession.h"

#include <QTest>

// The pieces of the session that need no server: the log-in computations
// against their published vectors, the reply reader and the DATA encoding.
class SessionAuthTest : public QObject
{
    Q_OBJECT

private slots:
    // RFC 2195, section 2.
    void cramMd5()
    {
        // The challenge goes in with its angle brackets, since the digest covers them too. The
        // answer is the user name, a blank and the HMAC-MD5 digest as 32 lower-case hex digits.
        const QByteArray answer =
            CramMd5::response(QStringLiteral("tim"), QStringLiteral("tanstaaftanstaaf"),
                              "<1896.697170952@postoffice.reston.mci.net>");
        QCOMPARE(answer, QByteArray("tim b913a602c7eda7a495b4e6e7334d3890"));
        // response() returns the plain text, and the base 64 form that AUTH puts on the wire is a
        // separate step for the caller.
        QCOMPARE(answer.toBase64(),
                 QByteArray("dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw"));
    }

    // The NTLMv2 vectors of the NTLM protocol document [MS-NLMP] section 4.2.4:
    // user "User", domain "Domain", password "Password", server challenge
    // 0123456789abcdef, client challenge aa..aa, time 0, and its challenge message.
    void ntlmV2Vectors()
    {
        // Numbers are little-endian. The target info field at byte 40 reads length 0x24, maximum
        // 0x24, offset 0x44, so the block is the 36 bytes from 68 to the end of this 104-byte
        // message. The server challenge is the eight bytes at 24.
        const QByteArray challengeMessage = QByteArray::fromHex(
            "4e544c4d53535000020000000c000c003800000033828ae20123456789abcdef"
            "00000000000000002400240044000000060070170000000f5300650072007600"
            "6500720002000c0044006f006d00610069006e0001000c005300650072007600"
            "6500720000000000");
        const Ntlm::Challenge challenge = Ntlm::parseChallenge(challengeMessage);
        QVERIFY(challenge.valid);
        QCOMPARE(challenge.serverChallenge.toHex(), QByteArray("0123456789abcdef"));
        QCOMPARE(challenge.targetInfo.toHex(),
                 QByteArray("02000c0044006f006d00610069006e0001000c005300650072007600"
                            "6500720000000000"));

        // The key depends on the password, user and domain but on neither challenge, so it can be
        // checked by itself before it goes into responses(). The arguments are three strings,
        // password first, and the compiler would not notice a swap.
        const QByteArray key = Ntlm::ntowfV2(QStringLiteral("Password"), QStringLiteral("User"),
                                             QStringLiteral("Domain"));
        QCOMPARE(key.toHex(), QByteArray("0c868a403bfd7a93a3001ef22ef02e3f"));

        const QByteArray clientChallenge(8, char(0xaa));
        // With the client challenge and the time passed in as arguments, the result is repeatable
        // and can be held against fixed bytes.
        const Ntlm::Responses r = Ntlm::responses(key, challenge.serverChallenge,
                                                  clientChallenge, 0, challenge.targetInfo);
        // The LM response is a 16-byte proof followed by the client challenge in the clear, hence
        // the eight aa bytes at its end.
        QCOMPARE(r.lmResponse.toHex(),
                 QByteArray("86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa"));
        QCOMPARE(r.ntProof.toHex(), QByteArray("68cd0ab851e51c96aabc927bebef6a1c"));
        QCOMPARE(r.sessionBaseKey.toHex(), QByteArray("8de40ccadbc14a82f15cb0ad0de95ca3"));
        // The NT response is longer than its proof: the 16 proof bytes come first, and the target
        // info is repeated near the end with four zero bytes after it. A server needs that copy to
        // recompute the proof.
        QVERIFY(r.ntResponse.startsWith(r.ntProof));
        QVERIFY(r.ntResponse.endsWith(challenge.targetInfo + QByteArray(4, '\0')));

        // The whole AUTHENTICATE message carries those responses and the names.
        const QByteArray message = Ntlm::authenticateMessage(
            challenge, QStringLiteral("Domain\\User"), QStringLiteral("Password"),
            QStringLiteral("COMPUTER"), clientChallenge, 0);
        // The length of 12 is given because the literal contains zero bytes, at which a plain C
        // string would stop. It covers the eight signature bytes and message type 3 in four bytes.
        QVERIFY(message.startsWith(QByteArray("NTLMSSP\0\3\0\0\0", 12)));
        // Reads one payload through its eight-byte descriptor: two bytes of length, two of maximum
        // length, four of offset. Descriptors start at byte 12, so field(2) is described at byte
        // 28. The low half of the offset is enough for a message this short, and quint8 keeps
        // bytes above 127 from turning negative.
        const auto field = [&message](int index) {
            const int at = 12 + 8 * index;
            const int length = quint8(message[at]) | quint8(message[at + 1]) << 8;
            const int offset = quint8(message[at + 4]) | quint8(message[at + 5]) << 8;
            return message.mid(offset, length);
        };
        QCOMPARE(field(0), r.lmResponse);
        QCOMPARE(field(1), r.ntResponse);
        // The user was given as "Domain\User", so this also checks the split at the backslash.
        // Names travel as UTF-16, low byte first, two bytes a character, with their case kept.
        QCOMPARE(field(2), QByteArray("D\0o\0m\0a\0i\0n\0", 12));
        QCOMPARE(field(3), QByteArray("U\0s\0e\0r\0", 8));
        QCOMPARE(field(4), QByteArray("C\0O\0M\0P\0U\0T\0E\0R\0", 16));
    }

    void ntlmRejectsBrokenChallenges_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("empty") << QByteArray();
        // The eighth signature byte is 01 instead of 00, while the message type is a correct 2, so
        // it has to be the signature check that refuses this one.
        QTest::newRow("wrong signature")
            << QByteArray::fromHex("4e544c4d53535001020000000000000000000000000000000123456789abcdef");
        // This has the right signature but is message type 1, which a client sends and must not
        // accept as a challenge.
        QTest::newRow("negotiate message") << Ntlm::negotiateMessage();
        // The target info claims 0xff bytes at offset 0x30. The message is exactly 48 bytes long,
        // so the block would begin at its end, and reading it would run past the buffer.
        QTest::newRow("target info past the end")
            << QByteArray::fromHex("4e544c4d53535000020000000000000030000000000000000123456789abcdef"
                                   "0000000000000000ff00ff0030000000");
    }

    void ntlmRejectsBrokenChallenges()
    {
        QFETCH(QByteArray, message);
        QVERIFY(!Ntlm::parseChallenge(message).valid);
    }

    void reply_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        // The count of lines taken when addLine() first returns true, including the line that
        // completed the reply.
        QTest::addColumn<int>("completeAfter");
        QTest::addColumn<bool>("malformed");
        QTest::addColumn<int>("code");
        QTest::newRow("one line") << QList<QByteArray>{"250 OK"} << 1 << false << 250;
        // Three digits with nothing after them are a complete last line, so the reader may not
        // insist on a fourth character.
        QTest::newRow("code alone") << QList<QByteArray>{"354"} << 1 << false << 354;
        QTest::newRow("continued")
            << QList<QByteArray>{"250-host", "250-PIPELINING", "250 DSN"} << 3 << false << 250;
        QTest::newRow("no code") << QList<QByteArray>{"hello there"} << 1 << true << 0;
        QTest::newRow("bad separator") << QList<QByteArray>{"250xOK"} << 1 << true << 0;
        // A changed code makes the reply malformed at the second line, and code() still gives the
        // 250 of the first.
        QTest::newRow("code changes")
            << QList<QByteArray>{"250-host", "550 no"} << 2 << true << 250;
    }

    void reply()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(int, completeAfter);
        QFETCH(bool, malformed);
        QFETCH(int, code);
        SmtpReply reply;
        int fed = 0;
        for (const QByteArray &line : lines) {
            // Counted before the line is added, so that the line on which the loop stops is
            // included.
            ++fed;
            if (reply.addLine(line))
                break;
        }
        QCOMPARE(fed, completeAfter);
        QCOMPARE(reply.isMalformed(), malformed);
        QCOMPARE(reply.code(), code);
    }

    void dataPayload_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("payload");
        // The payload ends with the message's last line end. The closing line with a single dot is
        // not part of it.
        QTest::newRow("plain") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("leading dots") << QByteArray(".a\r\n..b\r\nc.\r\n")
                                      << QByteArray("..a\r\n...b\r\nc.\r\n");
        // Sent as it is, the dot line would end the DATA phase and the server would take "y" for a
        // command.
        QTest::newRow("a lone dot line") << QByteArray("x\r\n.\r\ny")
                                         << QByteArray("x\r\n..\r\ny\r\n");
        QTest::newRow("bare line feeds") << QByteArray("a\nb\n.c") << QByteArray("a\r\nb\r\n..c\r\n");
        // A carriage return without a line feed is neither a line end nor something to repair, and
        // passes unchanged.
        QTest::newRow("a lone carriage return") << QByteArray("a\rb\r\n") << QByteArray("a\rb\r\n");
        QTest::newRow("no final line end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("a dot after a bare line feed")
            << QByteArray("a\r\nb\n.c\r\n") << QByteArray("a\r\nb\r\n..c\r\n");
        // An empty message stays empty, although other messages without a final line end get one.
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // The scan goes eight bytes at a time: line ends and dots on both sides
        // of a word's edge, 8-bit bytes in clean and in stuffed messages.
        QTest::newRow("a dot after a line end at a word's edge")
            << QByteArray("1234567\r\n.abcdefgh\r\n") << QByteArray("1234567\r\n..abcdefgh\r\n");
        // Seven letters and the CR fill the first eight bytes, so the LF opens the next word. A
        // scan that forgets the previous byte would take it for a bare line feed and add a second
        // CR.
        QTest::newRow("a line end across a word's edge")
            << QByteArray("abcdefg\r\nhijklmnopqrstu\r\n")
            << QByteArray("abcdefg\r\nhijklmnopqrstu\r\n");
        // The line feed is byte 36, in the middle of the fifth word, after four words with nothing
        // to fix.
        QTest::newRow("a bare line feed deep in a long line")
            << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789\nend\r\n")
            << QByteArray("abcdefghijklmnopqrstuvwxyz0123456789\r\nend\r\n");
        QTest::newRow("a lone carriage return ending a word")
            << QByteArray("abcdefg\rhijklmnop\r\n") << QByteArray("abcdefg\rhijklmnop\r\n");
        QTest::newRow("8-bit, clean")
            << QByteArray("Subject: Gr\xc3\xbc\xc3\x9f aus der Stadt\r\n\r\nText\r\n")
            << QByteArray("Subject: Gr\xc3\xbc\xc3\x9f aus der Stadt\r\n\r\nText\r\n");
        QTest::newRow("8-bit in the last bytes")
            << QByteArray("0123456789abcdef\r\nx\xe9") << QByteArray("0123456789abcdef\r\nx\xe9\r\n");
        // Fifteen digits and the CR fill sixteen bytes. The LF at 16 must be paired with the CR
        // before the edge, and the dot at 17 must still count as the start of a line.
        QTest::newRow("a line end across a sixteen-byte edge, then a dot")
            << QByteArray("123456789012345\r\n.x and more text here\r\n")
            << QByteArray("123456789012345\r\n..x and more text here\r\n");
        QTest::newRow("a dot opening the second sixteen bytes")
            << QByteArray("12345678901234\r\n.y and more text here\r\n")
            << QByteArray("12345678901234\r\n..y and more text here\r\n");
        QTest::newRow("8-bit ending the first sixteen bytes, a bare line feed later")
            << QByteArray("123456789012345\xe9\r\nsecond line of text\nthird\r\n")
            << QByteArray("123456789012345\xe9\r\nsecond line of text\r\nthird\r\n");
        // The literal is split after \xa9 because a hex escape takes in as many hex digits as
        // follow, and "bcdef" would be read as part of it.
        QTest::newRow("8-bit in a later block of a clean message")
            << QByteArray("0123456789abcdef0123456789abcdef\r\n0123456789\xc3\xa9" "bcdef\r\n")
            << QByteArray("0123456789abcdef0123456789abcdef\r\n0123456789\xc3\xa9" "bcdef\r\n");
        QTest::newRow("8-bit after a stuffed dot")
            << QByteArray(".first line\r\nthen caf\xc3\xa9 and more text\r\n")
            << QByteArray("..first line\r\nthen caf\xc3\xa9 and more text\r\n");
        // The stuffed copy goes a stretch at a time between the fixes: fixes at
        // both ends, stretches longer than a block, and a copy that outgrows its
        // first size.
        QTest::newRow("a dot alone") << QByteArray(".") << QByteArray("..\r\n");
        QTest::newRow("a bare line feed first, then a dot")
            << QByteArray("\n.x") << QByteArray("\r\n..x\r\n");
        // The last CR has no LF, so it does not count as a line end. A full CR LF is appended,
        // which leaves two CRs in a row.
        QTest::newRow("a carriage return at the end")
            << QByteArray("a\r\nb\r") << QByteArray("a\r\nb\r\r\n");
        // The first dot follows a lone CR and is not at a line start, so it stays single. The
        // second follows a CR LF and is doubled.
        QTest::newRow("a lone carriage return before a dot")
            << QByteArray("a\r.b\r\n.c") << QByteArray("a\r.b\r\n..c\r\n");
        QTest::newRow("a bare line feed at the end of a stuffed copy")
            << QByteArray(".a\r\nb\n") << QByteArray("..a\r\nb\r\n");
        // The copy grows by five bytes, from 1306 to 1311: two dots, one CR before the bare line
        // feed, and the final CR LF.
        QTest::newRow("stretches longer than a block between the fixes")
            << QByteArray("." + QByteArray(1000, 'y') + "\r\n." + QByteArray(300, '\xe9') + "\nz")
            << QByteArray(".." + QByteArray(1000, 'y') + "\r\n.." + QByteArray(300, '\xe9')
                          + "\r\nz\r\n");
        // Each two-byte "\n." becomes the four bytes "\r\n..", so 10000 bytes grow to 20000, and
        // the missing last line end adds two more.
        QTest::newRow("a fix on every line: the copy doubles")
            << QByteArray("\n.").repeated(5000) << QByteArray("\r\n..").repeated(5000) + "\r\n";
    }

    void dataPayload()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, payload);
        QCOMPARE(SmtpSession::dataPayload(message), payload);
        // Starts as the opposite of the right answer, so the comparison below fails if
        // dataPayload() leaves the flag unwritten.
        bool eightBit = !SmtpSession::hasEightBitBytes(message);
        QCOMPARE(SmtpSession::dataPayload(message, &eightBit), payload);
        QCOMPARE(eightBit, SmtpSession::hasEightBitBytes(message));
    }

    // The payload against the rule written byte by byte, on many random messages
    // dense in dots, CRs, LFs and 8-bit bytes at every length up to a few blocks,
    // and on long ones with few line ends.
    void dataPayloadFollowsTheByteRule()
    {
        const auto byteRule = [](const QByteArray &message) {
            QByteArray out;
            // The start of the message counts as the start of a line, so a dot as the very first
            // byte is doubled.
            bool lineStart = true;
            for (qsizetype at = 0; at < message.size(); ++at) {
                const char c = message[at];
                if (lineStart && c == '.')
                    out.append('.');
                // Looks back in the message, not in the output, and tests for position 0 first
                // because there is no byte before it.
                if (c == '\n' && (at == 0 || message[at - 1] != '\r'))
                    out.append('\r');
                out.append(c);
                lineStart = c == '\n';
            }
            // Tests the finished output, so an empty message gets nothing and one ending in a lone
            // CR gets a CR LF. As an example, "\n." comes out as "\r\n..\r\n".
            if (!out.isEmpty() && !out.endsWith("\r\n"))
                out.append("\r\n");
            return out;
        };
        // The dot and the line feed are listed twice, which gives each a chance of two in nine.
        const char alphabet[] = {'a', 'b', '.', '.', '\r', '\n', '\n', ' ', '\xe9'};
        // Long lines with few line ends: stretches of several blocks between fixes.
        QByteArray sparse(60, 'x');
        // Four bytes after sixty x's make 64 choices, so on average about one byte in sixteen is a
        // CR, an LF or a dot.
        sparse += "\r\n\n.";
        // A xorshift generator with a fixed seed: each run tests the same messages, so a failure
        // can be repeated. The seed must not be zero, because zero shifts and xors to zero for
        // good.
        quint32 x = 2463534242u;
        const auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        // Even rounds make dense messages of 0 to 199 bytes, odd rounds sparse ones of 0 to 1999.
        for (int n = 0; n < 4000; ++n) {
            const bool dense = n % 2 == 0;
            QByteArray message(qsizetype(next() % (dense ? 200 : 2000)), Qt::Uninitialized);
            for (char &c : message) {
                c = dense ? alphabet[next() % sizeof alphabet]
                          : sparse[qsizetype(next() % quint32(sparse.size()))];
            }
            // Half of the sparse messages get one 8-bit byte at a random place and the others stay
            // ASCII, so both values of the flag occur with long messages. An empty message is left
            // out, as it would mean a division by zero.
            if (!dense && n % 4 == 1 && !message.isEmpty())
                message[qsizetype(next() % quint32(message.size()))] = '\xe9';
            bool eightBit = false;
            QCOMPARE(SmtpSession::dataPayload(message, &eightBit), byteRule(message));
            // 0xe9 is the one 8-bit value these messages can hold, so searching for it settles
            // what the flag should be.
            QCOMPARE(eightBit, message.contains('\xe9'));
        }
    }

    // A target info that fills its 16-bit length makes an NT response that does
    // not fit in its own: the message is refused rather than sent with a cut length.
    void ntlmTargetInfoTooLong()
    {
        Ntlm::Challenge challenge;
        challenge.valid = true;
        challenge.serverChallenge = QByteArray(8, '\x01');
        // The info is 65495 bytes, and the proof, the fixed header and the closing zeros add 48.
        // That makes 65543, more than the 65535 a 16-bit length can state.
        challenge.targetInfo = QByteArray(65535 - 40, '\0');
        QVERIFY(Ntlm::authenticateMessage(challenge, QStringLiteral("user"), QStringLiteral("pw"),
                                          QStringLiteral("HOST"), QByteArray(8, 'a'), 0)
                    .isEmpty());
        // The same call with a shorter block succeeds, which shows that the length caused the
        // refusal and not another argument.
        challenge.targetInfo = QByteArray(1000, '\0');
        QVERIFY(!Ntlm::authenticateMessage(challenge, QStringLiteral("user"), QStringLiteral("pw"),
                                           QStringLiteral("HOST"), QByteArray(8, 'a'), 0)
                     .isEmpty());
    }

    void hostNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("host name") << "mail-1.example.org" << true;
        QTest::newRow("one label") << "localhost" << true;
        QTest::newRow("IPv4 literal") << "[192.0.2.1]" << true;
        QTest::newRow("IPv6 literal") << "[IPv6:2001:db8::1]" << true;
        // The name is sent as the argument of EHLO, where a line end inside it would start a
        // second command.
        QTest::newRow("CR LF and a command") << "host\r\nRSET" << false;
        QTest::newRow("blank") << "host name" << false;
        QTest::newRow("underscore") << "my_host" << false;
        QTest::newRow("non-ASCII") << QStringLiteral("höst") << false;
        QTest::newRow("bad literal") << "[300.1.1.1]" << false;
        // An IPv6 literal needs the "IPv6:" tag inside the brackets, whereas an IPv4 literal
        // stands alone.
        QTest::newRow("IPv6 without its tag") << "[2001:db8::1]" << false;
        QTest::newRow("empty") << "" << false;
    }

    void hostNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(SmtpSession::isValidHostName(name), valid);
    }

    void logInInTheClear_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("127.8.9.10") << "127.8.9.10" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("mapped loopback") << "::ffff:127.0.0.1" << true;
        // A private address is still another machine, so the password would cross a network and
        // the answer is no.
        QTest::newRow("private network") << "192.168.1.10" << false;
        QTest::newRow("public") << "198.51.100.7" << false;
        QTest::newRow("mapped public") << "::ffff:198.51.100.7" << false;
        QTest::newRow("IPv6") << "2001:db8::25" << false;
    }

    void logInInTheClear()
    {
        QFETCH(QString, peer);
        QFETCH(bool, allowed);
        QCOMPARE(SmtpSession::mayLogInInTheClear(QHostAddress(peer)), allowed);
    }

    void xtext()
    {
        // "+" introduces an escape and must itself be escaped, and "=" may not appear bare, so
        // they become +2B and +3D. "@" and "." pass unchanged.
        QCOMPARE(SmtpSession::xtext("a+b=c@d.e"), QByteArray("a+2Bb+3Dc@d.e"));
        // A blank would end the parameter in the command line, so it goes as its hex code, 20.
        QCOMPARE(SmtpSession::xtext("x y"), QByteArray("x+20y"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it is included
// below, after the full definition.
QTEST_GUILESS_MAIN(SessionAuthTest)
#include "tst_session_auth.moc"
