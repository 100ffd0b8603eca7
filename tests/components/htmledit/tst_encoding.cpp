/*
 * Checks how the character set of an HTML document is found and how its text becomes bytes and
 * text again, through the functions of HtmlEncoding. Tables of rows with known results cover
 * declaredCharset(), encode() and decode(), while prescan() and encodingForLabel() are compared
 * with Python packages run as child processes. The decode test also sends its result through
 * encode() and decode() once more, so the two directions have to agree. The tests share no state
 * and can run in any order.
 */
#include "components/htmledit/HtmlEncoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The bytes a saved document is written in, without the engine.
class EncodingTest : public QObject
{
    Q_OBJECT

private slots:
    void declaredCharset_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("charset");
        QTest::newRow("meta charset") << "<html><head><meta charset=\"UTF-8\"></head>" << "utf-8";
        QTest::newRow("http-equiv")
            << "<head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">"
            << "iso-8859-1";
        QTest::newRow("unquoted") << "<meta charset=windows-1250>" << "windows-1250";
        QTest::newRow("none") << "<html><head><title>x</title></head><body></body>" << "";
        // A reader looks through the first 1024 bytes, head or not.
        QTest::newRow("in the body") << "<body><meta charset=\"utf-8\"></body>" << "utf-8";
        QTest::newRow("in a comment")
            << "<!-- <meta charset=\"koi8-r\"> --><meta charset=\"utf-8\">" << "utf-8";
        // A content attribute counts only together with http-equiv, so this charset is passed over
        // and the result is empty.
        QTest::newRow("content without http-equiv")
            << "<meta content=\"text/html; charset=koi8-r\">" << "";
    }

    void declaredCharset()
    {
        QFETCH(QString, html);
        QFETCH(QString, charset);
        QCOMPARE(HtmlEncoding::declaredCharset(html), charset);
    }

    void encode_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QByteArray>("bytes");
        // Browsers read the label iso-8859-1 as windows-1252, so the rows with this head expect
        // windows-1252 bytes.
        const QString head1252 = "<meta charset=\"iso-8859-1\">";
        QTest::newRow("utf-8")
            << QString::fromUtf8("<meta charset=\"utf-8\">caf\xc3\xa9 \xf0\x9f\x98\x80")
            << QByteArray("<meta charset=\"utf-8\">caf\xc3\xa9 \xf0\x9f\x98\x80");
        // é becomes the single byte E9. The euro sign has no place in real Latin-1 and becomes 80,
        // its windows-1252 code.
        QTest::newRow("latin-1 read as windows-1252")
            << head1252 + QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac")
            << QByteArray("<meta charset=\"iso-8859-1\">caf\xe9 \x80");
        // U+263A is 9786 and U+1F600 is 128512 in decimal. The second is a surrogate pair in a
        // QString and must give one reference for the whole character, not one for each half.
        QTest::newRow("outside the charset")
            << head1252 + QString::fromUtf8("\xe2\x98\xba \xf0\x9f\x98\x80")
            << QByteArray("<meta charset=\"iso-8859-1\">&#9786; &#128512;");
        QTest::newRow("no charset")
            << QString::fromUtf8("<p>caf\xc3\xa9</p>") << QByteArray("<p>caf&#233;</p>");
        QTest::newRow("unknown charset")
            << QString::fromUtf8("<meta charset=\"no-such\">\xc3\xa9")
            << QByteArray("<meta charset=\"no-such\">&#233;");
        QTest::newRow("a label outside the table")
            << QString::fromUtf8("<meta charset=\"UTF7\">\xc3\xa9")
            << QByteArray("<meta charset=\"UTF7\">&#233;");
        QTest::newRow("ascii stays") << "<p>plain &amp; simple</p>"
                                     << QByteArray("<p>plain &amp; simple</p>");
        const QString privet = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
        QTest::newRow("a declaration in a comment is none")
            << "<!-- <meta charset=\"koi8-r\"> --><meta charset=\"utf-8\">" + privet
            << "<!-- <meta charset=\"koi8-r\"> --><meta charset=\"utf-8\">" + privet.toUtf8();
        QTest::newRow("content without http-equiv is none")
            << "<meta content=\"text/html; charset=koi8-r\">" + privet
            << QByteArray("<meta content=\"text/html; charset=koi8-r\">"
                          "&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;");
        // One encoder for the whole document: back to ASCII after each Japanese run.
        QTest::newRow("iso-2022-jp")
            << QStringLiteral("<meta charset=iso-2022-jp><p>\u65e5\u672c</p>\u65e5")
            << QByteArray("<meta charset=iso-2022-jp><p>\x1b$BF|K\\\x1b(B</p>\x1b$BF|\x1b(B");
        // U+FF71 has no code in this charset and becomes &#65393;. The reference is ASCII, so it
        // has to stand before the escape sequence; inside the Japanese run its bytes would be read
        // as Japanese.
        QTest::newRow("iso-2022-jp lacks half-width katakana")
            << QStringLiteral("<meta charset=iso-2022-jp>\uff71\u65e5")
            << QByteArray("<meta charset=iso-2022-jp>&#65393;\x1b$BF|\x1b(B");
        // No browser reads these as text: UTF-8, before any declaration.
        QTest::newRow("a declaration read as replacement")
            << QStringLiteral("<meta charset=iso-2022-kr>\uc548\ub155")
            << QByteArray("\xef\xbb\xbf<meta charset=iso-2022-kr>\xec\x95\x88\xeb\x85\x95");
    }

    void encode()
    {
        QFETCH(QString, html);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HtmlEncoding::encode(html), bytes);
    }

    // Crafted heads: the declaration the prescan finds is the one python3-html5lib's
    // prescan finds, a reader written apart from ours.
    void prescanAsHtml5libReads()
    {
        const QByteArray filler(1100, 'x');
        const QList<QByteArray> heads = {
            "<!-- <meta charset=\"koi8-r\"> --><meta charset=\"utf-8\">",
            "<meta content=\"text/html; charset=koi8-r\">",
            "<meta content=\"text/html; charset=koi8-r\"><meta charset=\"iso-8859-2\">",
            "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=KOI8-R\">",
            "<meta content=\"text/html; charset=koi8-r\" http-equiv=\"content-type\">",
            "<meta http-equiv=\"refresh\" content=\"5; charset=koi8-r\">",
            "<meta xcharset=\"koi8-r\"><meta charset=\"iso-8859-2\">",
            "<meta http-equiv=content-type content=\"text/html; xcharset=windows-1251\">",
            "<meta http-equiv=content-type content=\"text/html;charset='koi8-r'\">",
            "<meta http-equiv=content-type content=\"charset =  windows-1250\">",
            "<meta charset = \" iso-8859-5 \">",
            "<meta charset='windows-1251'><meta charset=koi8-r>",
            "<meta charset=\"no-such\"><meta charset=\"koi8-r\">",
            "<meta charset=\"koi8-r\" charset=\"utf-8\">",
            "<meta charset=\"utf-16\">",
            "<img alt=\"<meta charset=koi8-r>\"><meta charset=\"iso-8859-7\">",
            "<?xml version=\"1.0\" encoding=\"koi8-r\"?><meta charset=\"utf-8\">",
            "<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"windows-1251\">",
            "<html><head><title>x</title></head><body><meta charset=\"koi8-r\">",
            "<p>" + filler + "<meta charset=\"koi8-r\">",
            "<!-- <meta charset=koi8-r>",
            "<html><head><title>No declaration</title></head><body>\xd0\x9f</body></html>",
        };
        // JSON carries text, not bytes, and one head has bytes outside ASCII, so the heads travel
        // as Base64. Their order is kept, since the answers are matched by index.
        QJsonArray encoded;
        for (const QByteArray &head : heads)
            encoded.append(QString::fromLatin1(head.toBase64()));
        QProcess python;
        python.start(QStringLiteral(POSTRIDER_PYTHON),
                     {QStringLiteral("-c"),
                      QStringLiteral(
                          "import base64, io, json, sys\n"
                          "from html5lib._inputstream import HTMLBinaryInputStream\n"
                          "out = []\n"
                          "for b in json.load(sys.stdin):\n"
                          "    s = HTMLBinaryInputStream(io.BytesIO(base64.b64decode(b)),\n"
                          "                              useChardet=False)\n"
                          "    e = s.detectEncodingMeta()\n"
                          "    out.append(e.name if e else '')\n"
                          "print(json.dumps(out))\n")});
        python.write(QJsonDocument(encoded).toJson());
        // json.load() reads to the end of its input. With the channel left open Python would go on
        // waiting and the test would run into the timeout.
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished(60000));
        const QJsonArray theirs = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // If the import fails, Python prints nothing on standard output and the parsed array is
        // empty, so its size differs from that of the heads. Equal sizes also keep the index below
        // in range.
        QVERIFY2(theirs.size() == heads.size(), "python3-html5lib is not installed");
        for (qsizetype i = 0; i < heads.size(); ++i) {
            // The byte reader comes first. The text reader then gets the same head as Latin-1,
            // where a byte becomes the character of the same number, so no declaration moves.
            const QString ours = HtmlEncoding::prescan(QByteArrayView(heads.at(i))).encoding;
            QVERIFY2(ours == theirs.at(i).toString(),
                     qPrintable(heads.at(i).left(80) + " -> " + ours));
            // The text reads the same way as the bytes.
            QCOMPARE(HtmlEncoding::declaredEncoding(QString::fromLatin1(heads.at(i))), ours);
        }
    }

    // Every label of the Encoding Standard names the encoding that Python's
    // webencodings, written from the same table, gives it.
    void labelsAreTheEncodingStandards()
    {
        QProcess python;
        python.start(QStringLiteral(POSTRIDER_PYTHON),
                     {QStringLiteral("-c"),
                      QStringLiteral("import json, webencodings.labels as l; "
                                     "print(json.dumps(l.LABELS))")});
        QVERIFY(python.waitForFinished(60000));
        const QJsonObject labels = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        // Output that is no JSON parses to an empty object, and the loop would then pass without
        // comparing anything. The lower bound rules that out.
        QVERIFY2(labels.size() > 200, "python3-webencodings is not installed");
        // Since that table was written, the standard reads these two as "replacement".
        const QStringList replaced = {QStringLiteral("hz-gb-2312"), QStringLiteral("iso-2022-kr")};
        for (auto it = labels.begin(); it != labels.end(); ++it) {
            // The lookup is by encoding name, not by label, so other labels of these two encodings
            // are expected as replacement too.
            const QString expected = replaced.contains(it.value().toString())
                ? QStringLiteral("replacement") : it.value().toString();
            QVERIFY2(HtmlEncoding::encodingForLabel(it.key()) == expected, qPrintable(it.key()));
            // Blanks around a label and capitals in it make no difference: koi8-r in capitals,
            // with two spaces before and a tab behind, names the same encoding.
            QCOMPARE(HtmlEncoding::encodingForLabel(QStringLiteral("  ") + it.key().toUpper() + u'\t'), expected);
        }
    }

    // One reading of a declaration for the save, the filter and the build: a label
    // outside the table is read by none of them, whatever iconv or the system knows.
    void declarationsAsABrowserReadsThem_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // No known charset and only ASCII bytes: the text stays as written. The plus sequences
        // must not turn into other characters, which would change where the attributes end.
        QTest::newRow("UTF7 is no label")
            << QByteArray("<meta charset=\"UTF7\"><img alt='+ACI- src=+ACI-x'>")
            << "<meta charset=\"UTF7\"><img alt='+ACI- src=+ACI-x'>";
        QTest::newRow("utf-7 is no label")
            << QByteArray("<meta charset=utf-7>+ADw-img+AD4-") << "<meta charset=utf-7>+ADw-img+AD4-";
        // The declaration could be read byte by byte, so the document can't be UTF-16. C3 A9 is
        // taken as UTF-8 and gives é.
        QTest::newRow("utf-16 in a declaration is utf-8")
            << QByteArray("<meta charset=utf-16>caf\xc3\xa9") << "<meta charset=utf-16>caf\u00e9";
        QTest::newRow("latin1 is windows-1252")
            << QByteArray("<meta charset=' Latin1 '>\x80") << "<meta charset=' Latin1 '>\u20ac";
        QTest::newRow("x-user-defined is windows-1252")
            << QByteArray("<meta charset=x-user-defined>\x80") << "<meta charset=x-user-defined>\u20ac";
        // Nothing behind such a label is decoded: the whole input becomes one U+FFFD.
        QTest::newRow("replacement") << QByteArray("<meta charset=iso-2022-kr><img src=x>")
                                     << "\ufffd";
        QTest::newRow("koi8-r") << QByteArray("<meta charset=\"koi8_r\">\xc1") << "<meta charset=\"koi8_r\">\u0430";
        QTest::newRow("iso-8859-16") << QByteArray("<meta charset=iso-8859-16>\xa1")
                                     << "<meta charset=iso-8859-16>\u0104";
        // C3 A9 is é in UTF-8 but two characters in windows-1252, so the result shows which one
        // was used. The mark itself is no part of the text.
        QTest::newRow("a byte-order mark wins")
            << QByteArray("\xef\xbb\xbf<meta charset=windows-1252>\xc3\xa9")
            << "<meta charset=windows-1252>\u00e9";
        QTest::newRow("none: utf-8 when valid") << QByteArray("caf\xc3\xa9") << "caf\u00e9";
        // A lone E9 at the end is no valid UTF-8, so it is read as windows-1252, where it is é as
        // well.
        QTest::newRow("none: else windows-1252") << QByteArray("caf\xe9") << "caf\u00e9";
    }

    void declarationsAsABrowserReadsThem()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(HtmlEncoding::decode(bytes), text);
        // What the save writes of the text reads back as the same text, a
        // character the charset lacks as its numeric reference.
        if (!text.startsWith(QChar(0xFFFD))) {
            // Starts from the text, since encode() may choose other bytes than the row has: é
            // without a declaration is written as &#233; and decode() leaves that reference
            // standing.
            QString back = HtmlEncoding::decode(HtmlEncoding::encode(text));
            static const QRegularExpression reference(QStringLiteral("&#([0-9]+);"));
            QRegularExpressionMatch m;
            // Searches from the start after each replacement, because the text gets shorter and
            // old positions no longer hold. It ends when no decimal reference is left: &#233;
            // becomes é, which can't match again.
            while ((m = reference.match(back)).hasMatch()) {
                const char32_t c = m.captured(1).toUInt();
                back.replace(m.capturedStart(), m.capturedLength(), QString::fromUcs4(&c, 1));
            }
            QCOMPARE(back, text);
        }
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it; without that the program doesn't link.
QTEST_MAIN(EncodingTest)
#include "tst_encoding.moc"
