/*
 * Checks AddressScanner against a table of hand-written cases and against a second implementation
 * built on a regular expression. Results are reduced to lists of QString, so expected addresses,
 * the expression's matches and the scanner's finds compare directly, in order. Table rows go
 * through the static scan and the expression; random texts also go through a scanner object fed
 * piece by piece, which must give the same list as the whole text. A change of the address rule
 * therefore has to reach the scanner, the expression and the affected rows together.
 */
#include "recipients/AddressScanner.h"
#include "transfer/ImportTextFile.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

// Decoding as UTF-8 also checks the scanner's output encoding: a Windows-1252 letter in the input,
// such as the byte FC, has to come back as the two bytes C3 BC to compare equal to "ü".
QStringList texts(const QList<QByteArray> &addresses)
{
    QStringList list;
    for (const QByteArray &a : addresses)
        list << QString::fromUtf8(a);
    return list;
}

// The rule written as a backtracking expression: the local part of letters, digits
// and "_ . + - %" with apostrophes only between two of its letters; the last label of
// two or more letters.
const QRegularExpression &reference()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"((?:[a-zA-Z0-9_.+%\-]*[a-zA-Z]'(?=[a-zA-Z]))*[a-zA-Z0-9_.+%\-]+)"
        R"(@[a-zA-Z0-9_.\-]+\.[a-zA-Z]{2,})"));
    return pattern;
}

// The bytes as the scanner reads them: UTF-8 where a valid sequence stands, any other
// byte as Windows-1252.
QString decodeMixed(const QByteArray &text)
{
    QString decoded;
    for (qsizetype i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence. Zero marks bytes that cannot start one:
        // 80 to C1, which are continuation bytes or overlong leads, and those above F4.
        const int length = c < 0x80 ? 1 : c < 0xC2 ? 0 : c <= 0xDF ? 2 : c <= 0xEF ? 3
                                                                      : c <= 0xF4 ? 4 : 0;
        // The length is cut to what is left, since a sequence may break off at the end of the
        // text; the size check below then sends its lead byte to the Windows-1252 branch.
        const QByteArrayView sequence =
            QByteArrayView(text).sliced(i, qMin<qsizetype>(length, text.size() - i));
        if (length > 0 && sequence.size() == length && IsValidUtf8(sequence)) {
            decoded += QString::fromUtf8(sequence);
            i += length;
        } else {
            // One byte is consumed here, not the whole supposed sequence, so the bytes after a
            // broken lead get their own chance to start a valid one. C3 C3 A9 reads as "Ã"
            // followed by "é".
            decoded += QChar(Windows1252Character(c));
            ++i;
        }
    }
    return decoded;
}

// A letter, digit or mark beyond ASCII joins the word it stands in, as a letter does,
// and a match that takes one in is found with it, as written.
QStringList referenceMatches(const QByteArray &text)
{
    const QString original = decodeMixed(text);
    // The substitution is one QChar for one QChar, so positions found in this copy are valid in
    // the original. Replacing by a longer or shorter text would shift the captures.
    QString words = original;
    for (QChar &c : words)
        if (c.unicode() >= 0x80 && (c.isLetterOrNumber() || c.isMark()))
            c = u'a';
    QStringList list;
    auto it = reference().globalMatch(words);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        list << original.mid(match.capturedStart(), match.capturedLength());
    }
    return list;
}

// The same text in pieces of random sizes, one byte included.
QStringList scanInPieces(const QByteArray &text, QRandomGenerator &random)
{
    QStringList list;
    const AddressScanner::Found collect = [&](QByteArrayView a) {
        // The view is turned into a QString at once, so the list does not depend on how long the
        // scanner's bytes stay in place.
        list << QString::fromUtf8(a);
    };
    AddressScanner scanner;
    qsizetype at = 0;
    while (at < text.size()) {
        // Short pieces of up to 7 bytes often split an address or a multi-byte character; longer
        // ones of up to 60 let whole addresses fall inside one piece.
        const int longest = random.bounded(2) ? 7 : 60;
        // The bound is at least 1 while text remains, so a piece has from 1 byte up to the bound
        // and the loop ends exactly at the end of the text.
        const qsizetype size =
            1 + random.bounded(int(qMin<qsizetype>(text.size() - at, longest)));
        scanner.feed(QByteArrayView(text).sliced(at, size), collect);
        at += size;
    }
    // An address that touches the end of the text could still have grown with another piece, so
    // finish has to follow the last feed, with the same callback.
    scanner.finish(collect);
    return list;
}

} // namespace

class AddressScannerTest : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("alone") << QByteArray("j@x.com") << QStringList{"j@x.com"};
        QTest::newRow("upper case") << QByteArray("J@X.COM") << QStringList{"J@X.COM"};
        QTest::newRow("after =") << QByteArray("email=j@x.com") << QStringList{"j@x.com"};
        QTest::newRow("after |") << QByteArray("Name|j@x.com") << QStringList{"j@x.com"};
        QTest::newRow("angle brackets") << QByteArray("John <j@x.com>")
                                        << QStringList{"j@x.com"};
        QTest::newRow("double quotes") << QByteArray("\"j@x.com\"") << QStringList{"j@x.com"};
        QTest::newRow("single quotes") << QByteArray("'j@x.com'") << QStringList{"j@x.com"};
        QTest::newRow("scheme") << QByteArray("mailto:j@x.com") << QStringList{"j@x.com"};
        QTest::newRow("several on a line")
            << QByteArray("a@x.com,b@y.org; c.d@mail.example.co.uk\r\ne_f-1@z.info")
            << QStringList{"a@x.com", "b@y.org", "c.d@mail.example.co.uk", "e_f-1@z.info"};
        QTest::newRow("plus") << QByteArray("john+news@x.com") << QStringList{"john+news@x.com"};
        QTest::newRow("percent") << QByteArray("per%cent@x.com") << QStringList{"per%cent@x.com"};
        QTest::newRow("apostrophe") << QByteArray("o'neil@x.com")
                                    << QStringList{"o'neil@x.com"};
        QTest::newRow("two apostrophes") << QByteArray("d'arcy.o'neil@x.com")
                                         << QStringList{"d'arcy.o'neil@x.com"};
        QTest::newRow("apostrophe before @") << QByteArray("o'@x.com") << QStringList{};
        QTest::newRow("apostrophe after digit") << QByteArray("1'a@x.com")
                                                << QStringList{"a@x.com"};
        QTest::newRow("two apostrophes in a row") << QByteArray("o''neil@x.com")
                                                  << QStringList{"neil@x.com"};
        QTest::newRow("apostrophe after an address")
            << QByteArray("a@x.com'b@y.com") << QStringList{"a@x.com", "b@y.com"};
        QTest::newRow("long last label") << QByteArray("a@x.museum")
                                         << QStringList{"a@x.museum"};
        QTest::newRow("two-letter label") << QByteArray("a@x.co") << QStringList{"a@x.co"};
        QTest::newRow("one-letter label") << QByteArray("a@x.c") << QStringList{};
        QTest::newRow("trailing dot") << QByteArray("a@x.com.") << QStringList{"a@x.com"};
        QTest::newRow("digits after the label") << QByteArray("a@x.com1")
                                                << QStringList{"a@x.com"};
        QTest::newRow("dotted label after last") << QByteArray("a@x.co.u")
                                                 << QStringList{"a@x.co"};
        QTest::newRow("two at signs") << QByteArray("a@b@c.com") << QStringList{"b@c.com"};
        QTest::newRow("address then at") << QByteArray("a@x.com@y.org")
                                         << QStringList{"a@x.com"};
        QTest::newRow("no local part") << QByteArray("@x.com") << QStringList{};
        QTest::newRow("no domain") << QByteArray("a@.com") << QStringList{};
        // A dot is an ordinary domain character, so "x." stands before the last label ".com". In
        // the row above nothing is left between the at sign and ".com", and there is no match.
        QTest::newRow("double dot") << QByteArray("a@x..com") << QStringList{"a@x..com"};
        QTest::newRow("a letter beyond ASCII: found whole, never cut")
            << QByteArray("m\xC3\xBCller@x.de, bj\xC3\xB6rn@x.de j\xC3\xB6rn@x.de j@x.de")
            << QStringList{"müller@x.de", "björn@x.de", "jörn@x.de", "j@x.de"};
        QTest::newRow("Windows-1252 letter in the local part")
            << QByteArray("M\xFCller@x.de;a@b.cd") << QStringList{"Müller@x.de", "a@b.cd"};
        // A letter beyond ASCII counts in the last label too, so "é" extends "com" to "comé"
        // instead of ending the address.
        QTest::newRow("domain beyond ASCII") << QByteArray("j@m\xC3\xBCnchen.de j@x.com\xC3\xA9")
                                             << QStringList{"j@münchen.de", "j@x.comé"};
        // The literal is split because a hex escape takes in following hex digits, and "b" is one.
        QTest::newRow("a byte 1 separates") << QByteArray("a\x01" "b@x.com") << QStringList{"b@x.com"};
        QTest::newRow("marks beyond ASCII separate")
            << QByteArray("\xC2\xABj@x.com\xC2\xBB\xC2\xA0k@y.org\xE2\x80\x9Dl@z.net\x94")
            << QStringList{"j@x.com", "k@y.org", "l@z.net"};
        QTest::newRow("Windows-1252 byte") << QByteArray("J\xF6rg <j@x.com>")
                                           << QStringList{"j@x.com"};
        QTest::newRow("nothing") << QByteArray("no address here @ all.") << QStringList{};
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }

    void addresses()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        QCOMPARE(texts(AddressScanner::scan(text)), expected);
        // The reference expression agrees on every row of the table.
        QCOMPARE(referenceMatches(text), expected);
    }

    // The scanner against the backtracking expression on random and tricky texts,
    // whole and in pieces.
    void agreesWithTheExpression()
    {
        // Some tokens are fragments of UTF-8 that can meet by chance: "\xE2\x80" and "\x99" join
        // to a quotation mark, which separates, while "\xC3" and "\x99" join to a letter, which
        // does not. Alone they are read as Windows-1252.
        static const char *const tokens[] = {
            "a", "b", "Z", "x", "co", "com", "museum", "1", "_", ".", "-", "+", "'", "'",
            "@", "@", "@", " ", "<", ">", "\"", "=", "|", ":", ",", ";", "\t", "\r\n", "\n", "%",
            "\xC3\xA9", "\xF6", ".c", "o'n", "@x.", "a@b.cd", ".museum", "''", "\x01", "\xE2\x80",
            "\x99", "\xC3", "a@b.cd \xC3\xA9"};
        // The fixed seed gives the same texts on every run, so a failing round can be reproduced.
        // Piece sizes come from the same generator, so adding a draw changes the texts that
        // follow.
        QRandomGenerator random(20261217);
        int matches = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray text;
            const int count = random.bounded(1, 40);
            for (int i = 0; i < count; ++i)
                text += tokens[random.bounded(int(std::size(tokens)))];
            const QStringList expected = referenceMatches(text);
            matches += int(expected.size());
            QCOMPARE(texts(AddressScanner::scan(text)), expected);
            QCOMPARE(scanInPieces(text, random), expected);
        }
        // Two empty lists also compare equal; this total shows that the rounds produced enough
        // real addresses for the agreement to mean something.
        QVERIFY2(matches > 8000, qPrintable(QString::number(matches)));
    }

    // Long runs cost linear time: one pass, no backtracking over the text.
    void longRunsStayLinear()
    {
        const QByteArray run(4 * 1024 * 1024, 'a');
        // The run is a valid local part of 4 MiB with no domain. Retrying from each of its letters
        // would take on the order of 10^13 steps, so a quadratic scan shows up as a test that does
        // not end in reasonable time.
        QCOMPARE(AddressScanner::scan(run + "@").size(), 0);
        QCOMPARE(AddressScanner::scan(QByteArray("a@").repeated(1024 * 1024)).size(), 0);
        const QList<QByteArray> found = AddressScanner::scan(run + "@x.com");
        QCOMPARE(found.size(), 1);
        // The six extra bytes are "@x.com"; the local part must come back whole, with no length
        // limit applied.
        QCOMPARE(found.first().size(), run.size() + 6);
    }
};

QTEST_GUILESS_MAIN(AddressScannerTest)
#include "tst_addressscanner.moc"
