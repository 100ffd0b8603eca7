/*
 * Builds the raw bytes of sample mails for the message tests and can write them to disk. The
 * message functions pass a literal with plain line feeds through crlf() and return the result,
 * except longNames(), which lets Python compose the mail. Nothing is kept between calls, and the
 * functions are inline so that more than one source can include the header.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

// Small stored messages, each showing one thing the message tools must handle.
// Lines end in CR LF as in a saved message.
namespace MessageFixtures {

// Goes to bare LF first and then to CR LF, so text that already has CR LF doesn't end up with CR
// CR LF. The text ends at its first null character.
inline QByteArray crlf(const char *text)
{
    QByteArray bytes(text);
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

// Replaces a file of the same name. Gives false when the file can't be opened, as in a folder that
// doesn't exist, or when fewer bytes than given were taken.
inline bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A 1 by 1 GIF picture.
inline const char *gifBase64()
{
    // One unbroken line, so that longNames() can pass it on as a single argument.
    return "R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=";
}

// The body has characters that mean something in HTML, which shows whether plain text is taken for
// markup. No boundary follows, so the last line break belongs to the body.
inline QByteArray plainText()
{
    return crlf("From: Ann Archer <ann@example.org>\n"
                "To: Bob Baker <bob@example.org>\n"
                "Subject: Plain hello\n"
                "Date: Tue, 15 Dec 2026 10:11:12 +0100\n"
                "MIME-Version: 1.0\n"
                "Content-Type: text/plain; charset=us-ascii\n"
                "\n"
                "a\n"
                "b <b>bold</b> & more\n");
}

// The plain part has a line that the HTML part lacks, so a body shows which part it came from. The
// line break before a boundary belongs to the boundary: the plain body ends at "line two" without
// one.
inline QByteArray alternative()
{
    return crlf("From: ann@example.org\n"
                "To: bob@example.org\n"
                "Subject: =?utf-8?B?R3LDvMOfZQ==?= from =?iso-8859-1?Q?caf=E9?=\n"
                "MIME-Version: 1.0\n"
                "Content-Type: multipart/alternative; boundary=\"ALT\"\n"
                "\n"
                "--ALT\n"
                "Content-Type: text/plain; charset=utf-8\n"
                "Content-Transfer-Encoding: quoted-printable\n"
                "\n"
                "Gr=C3=BC=C3=9Fe\n"
                "line two\n"
                "--ALT\n"
                "Content-Type: text/html; charset=utf-8\n"
                "Content-Transfer-Encoding: quoted-printable\n"
                "\n"
                "<html><body><p>Gr=C3=BC=C3=9Fe <b>HTML</b></p></body></html>\n"
                "--ALT--\n");
}

inline QByteArray related()
{
    // The picture address names the Content-ID without its angle brackets. gifBase64() has no line
    // break at its end, so the closing boundary brings its own; a boundary counts only at the
    // start of a line.
    return crlf(QByteArray("From: ann@example.org\n"
                           "Subject: With a picture\n"
                           "MIME-Version: 1.0\n"
                           "Content-Type: multipart/related; boundary=\"REL\"; type=\"text/html\"\n"
                           "\n"
                           "--REL\n"
                           "Content-Type: text/html; charset=us-ascii\n"
                           "\n"
                           "<html><body><p>Look:</p><img src=\"cid:pic1@example.org\"></body></html>\n"
                           "--REL\n"
                           "Content-Type: image/gif; name=\"dot.gif\"\n"
                           "Content-ID: <pic1@example.org>\n"
                           "Content-Transfer-Encoding: base64\n"
                           "\n")
                    .append(gifBase64())
                    .append("\n--REL--\n")
                    .constData());
}

// Two attachments named alike, one named to climb out of its folder, one with an
// RFC 2231 name, and an attached message.
inline QByteArray attachments()
{
    // Five parts, the first without a name. One same.txt is in Base64 and the other is not, so the
    // transfer encoding has to be read for each part. %E2%82%AC is the euro sign, three bytes for
    // one character.
    return crlf("From: ann@example.org\n"
                "Subject: Files\n"
                "MIME-Version: 1.0\n"
                "Content-Type: multipart/mixed; boundary=\"MIX\"\n"
                "\n"
                "--MIX\n"
                "Content-Type: text/plain\n"
                "\n"
                "See the files.\n"
                "--MIX\n"
                "Content-Type: application/octet-stream\n"
                "Content-Disposition: attachment; filename=\"same.txt\"\n"
                "\n"
                "first\n"
                "--MIX\n"
                "Content-Type: application/octet-stream\n"
                "Content-Disposition: attachment; filename=\"same.txt\"\n"
                "Content-Transfer-Encoding: base64\n"
                "\n"
                "c2Vjb25k\n"
                "--MIX\n"
                "Content-Type: application/octet-stream\n"
                "Content-Disposition: attachment; filename=\"../../evil\"\n"
                "\n"
                "evil\n"
                "--MIX\n"
                "Content-Type: text/plain; charset=utf-8\n"
                "Content-Disposition: attachment; filename*=utf-8''%E2%82%AC%20rates.txt\n"
                "\n"
                "euro\n"
                "--MIX--\n");
}

// The comma inside the quoted name must not split the address: To holds two recipients and the
// message four. The last address has no name.
inline QByteArray recipients()
{
    return crlf("From: ann@example.org\n"
                "To: Bob Baker <bob@example.org>, \"Quoted, Name\" <q@example.org>\n"
                "Cc: =?utf-8?Q?Carl_M=C3=BCller?= <carl@example.org>\n"
                "Bcc: dora@example.org\n"
                "Subject: Copies\n"
                "\n"
                "x\n");
}

// The fields are folded and go on after a tab or a space. The second has no weekday but a comment
// behind its zone, and the third has no from clause.
inline QByteArray received()
{
    return crlf("Received: from mail.example.com (mail.example.com [192.0.2.1])\n"
                "\tby mx.example.org (Postfix) with ESMTPS id ABC123\n"
                "\tfor <bob@example.org>; Tue, 15 Dec 2026 10:11:12 +0100\n"
                "Received: from [10.0.0.2] by mail.example.com via HTTP with HTTP id 42;\n"
                " 15 Dec 2026 09:00:00 -0500 (EST)\n"
                "Received: by local.example with local; Mon, 14 Dec 2026 00:00:00 +0000\n"
                "From: ann@example.org\n"
                "Subject: Trace\n"
                "\n"
                "x\n");
}

// The body looks as if X were the boundary, but the header doesn't name one, so loading has to
// fail instead of guessing.
inline QByteArray missingBoundary()
{
    return crlf("Subject: Broken\n"
                "MIME-Version: 1.0\n"
                "Content-Type: multipart/mixed\n"
                "\n"
                "--X\n"
                "\n"
                "x\n"
                "--X--\n");
}

inline QByteArray unknownEncoding()
{
    return crlf("Subject: Odd\n"
                "MIME-Version: 1.0\n"
                "Content-Type: text/plain\n"
                "Content-Transfer-Encoding: x-rot13\n"
                "\n"
                "nop\n");
}

// Names of many bytes: 90 Japanese kana (270 bytes in UTF-8) and 120 CJK ideographs
// (360 bytes), both past the 255 bytes Linux takes for a name.
inline QString japaneseName()
{
    // A character here takes one QChar and three UTF-8 bytes, as in cjkName(), so left(78) is 234
    // bytes. The tests count on that.
    return QString::fromUtf8("あいうえおかきくけこ").repeated(9);
}

inline QString cjkName()
{
    return QString::fromUtf8("漢字文書").repeated(30);
}

// A message as Python's email package writes it (RFC 2231 names split over several
// parameter lines): an HTML body showing a picture named japaneseName() + ".gif",
// and an attachment named cjkName() + ".txt" holding "attached".
inline QByteArray longNames()
{
    // The order of the calls matters. After add_alternative() the HTML is part 1 of the message,
    // where get_payload()[1] finds it to add the picture; add_attachment() then wraps everything
    // in a mixed message, in which part 1 would be the attachment. The SMTP policy writes CR LF,
    // so crlf() isn't needed.
    const char *script =
        "import sys, base64\n"
        "from email.message import EmailMessage\n"
        "from email import policy\n"
        "m = EmailMessage()\n"
        "m['From'] = 'ann@example.org'\n"
        "m['To'] = 'bob@example.org'\n"
        "m['Subject'] = 'Long names'\n"
        "m.set_content('See the picture.')\n"
        "m.add_alternative('<html><body><p>Picture:</p><img src=\"cid:pic@example.org\">'\n"
        "                  '</body></html>', subtype='html')\n"
        "m.get_payload()[1].add_related(base64.b64decode(sys.argv[1]), 'image', 'gif',\n"
        "    cid='<pic@example.org>', filename=sys.argv[2] + '.gif')\n"
        "m.add_attachment(b'attached', maintype='text', subtype='plain',\n"
        "    filename=sys.argv[3] + '.txt')\n"
        "sys.stdout.buffer.write(m.as_bytes(policy=policy.SMTP))\n";
    QProcess python;
    python.start(QStringLiteral(POSTRIDER_PYTHON),
                 {QStringLiteral("-c"), QString::fromLatin1(script), QString::fromLatin1(gifBase64()),
                  japaneseName(), cjkName()});
    // A Python that can't be started counts as not finished too. qFatal() ends the test program,
    // so no caller goes on with half a message.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        qFatal("python could not write the message: %s", python.readAllStandardError().constData());
    return python.readAllStandardOutput();
}

} // namespace MessageFixtures
