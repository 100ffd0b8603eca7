// GMime before any Qt header (see GMimeSupport.h).
#include "components/smtp/GMimeSupport.h"

#include "components/smtp/QuotedPrintable.h"

#include <QRandomGenerator>
#include <QtTest>

#include <optional>

namespace {

// GMime's own encoder, through the filter the message writer used, with the CR LF
// line ends GMime gives what it writes: what every message carried so far.
QByteArray gmimeEncoded(const QByteArray &bytes)
{
    gmime::ensureGMime();
    gmime::Ref<GMimeStream> memory(g_mime_stream_mem_new());
    gmime::Ref<GMimeStream> filtered(g_mime_stream_filter_new(memory.p));
    gmime::Ref<GMimeFilter> filter(
        g_mime_filter_basic_new(GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE, TRUE));
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.p), filter.p);
    g_mime_stream_write(filtered.p, bytes.constData(), size_t(bytes.size()));
    g_mime_stream_flush(filtered.p);
    const GByteArray *written = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.p));
    QByteArray out;
    for (guint i = 0; i < written->len; ++i) {
        const char c = char(written->data[i]);
        if (c == '\n' && (out.isEmpty() || !out.endsWith('\r')))
            out.append('\r');
        out.append(c);
    }
    return out;
}

QByteArray gmimeDecoded(const QByteArray &encoded)
{
    gmime::ensureGMime();
    gmime::Ref<GMimeStream> memory(g_mime_stream_mem_new());
    gmime::Ref<GMimeStream> filtered(g_mime_stream_filter_new(memory.p));
    gmime::Ref<GMimeFilter> filter(
        g_mime_filter_basic_new(GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE, FALSE));
    g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.p), filter.p);
    g_mime_stream_write(filtered.p, encoded.constData(), size_t(encoded.size()));
    g_mime_stream_flush(filtered.p);
    const GByteArray *written = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.p));
    return QByteArray(reinterpret_cast<const char *>(written->data), qsizetype(written->len));
}

qsizetype longestLine(const QByteArray &encoded)
{
    qsizetype longest = 0;
    for (const QByteArray &line : encoded.split('\n'))
        longest = std::max(longest, line.size() - (line.endsWith('\r') ? 1 : 0));
    return longest;
}

} // namespace

class TestQuotedPrintable : public QObject
{
    Q_OBJECT

private slots:
    void asGMimeWritesIt_data();
    void asGMimeWritesIt();
    void shorterThanGMime_data();
    void shorterThanGMime();
    void randomTexts();
    void mergedTextsTakeTheLastTextsLines();
};

void TestQuotedPrintable::asGMimeWritesIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("plain") << QByteArray("Dear Ann,\r\n") << QByteArray("Dear Ann,\r\n");
    QTest::newRow("LF alone ends a line") << QByteArray("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("blank before the line end") << QByteArray("a \r\nb\t\n")
                                               << QByteArray("a=20\r\nb=09\r\n");
    QTest::newRow("blank at the end") << QByteArray("a ") << QByteArray("a=20=\r\n");
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QByteArray("a=0Db=0D=\r\n");
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << QByteArray("=0D\r\n");
    QTest::newRow("equals and 8-bit") << QByteArray("x=1 \xe9\x7f\x01")
                                      << QByteArray("x=3D1 =E9=7F=01");
    QTest::newRow("dot and From lines as they are") << QByteArray(".\r\nFrom me\r\n")
                                                    << QByteArray(".\r\nFrom me\r\n");
    QTest::newRow("76 characters") << QByteArray(76, 'x')
                                   << QByteArray(75, 'x') + "=\r\nx";
    QTest::newRow("75 characters and a blank") << QByteArray(75, 'x') + " \r\n"
                                               << QByteArray(75, 'x') + "=\r\n=20\r\n";
    QTest::newRow("escapes across the line's end")
        << QByteArray(26, '\xe9') << QByteArray("=E9").repeated(25) + "=\r\n=E9";
    QTest::newRow("blank at column 74") << QByteArray(74, 'x') + " y"
                                        << QByteArray(74, 'x') + " =\r\ny";
}

void TestQuotedPrintable::asGMimeWritesIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QCOMPARE(QuotedPrintable::encode(bytes), expected);
    QCOMPARE(QuotedPrintable::encode(bytes), gmimeEncoded(bytes));
}

void TestQuotedPrintable::shorterThanGMime_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("gmimeLongest");
    // GMime 3.2 escapes a held-back blank or CR without looking at the room left
    // on the line and so writes lines of 77 characters and more, against RFC
    // 2045's 76. These lines differ from GMime on purpose: a soft break goes
    // first, and the text reads back the same.
    QTest::newRow("blank at column 74 before CR LF")
        << QByteArray(74, 'x') + " \r\ny" << QByteArray(74, 'x') + "=\r\n=20\r\ny" << 77;
    QTest::newRow("blank at column 74 before LF")
        << QByteArray(74, 'x') + "\t\n" << QByteArray(74, 'x') + "=\r\n=09\r\n" << 77;
    QTest::newRow("blank at column 73 at the end")
        << QByteArray(73, 'x') + " " << QByteArray(73, 'x') + "=\r\n=20=\r\n" << 77;
    QTest::newRow("blank and lone CR at column 74")
        << QByteArray(74, 'x') + " \rb" << QByteArray(74, 'x') + "=\r\n=20=0Db" << 81;
    QTest::newRow("CR CR LF at column 75")
        << QByteArray(75, 'x') + "\r\r\n" << QByteArray(75, 'x') + "=\r\n=0D\r\n" << 78;
}

void TestQuotedPrintable::shorterThanGMime()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QFETCH(int, gmimeLongest);
    const QByteArray ours = QuotedPrintable::encode(bytes);
    QCOMPARE(ours, expected);
    QVERIFY(longestLine(ours) <= 76);
    const QByteArray theirs = gmimeEncoded(bytes);
    QCOMPARE(longestLine(theirs), qsizetype(gmimeLongest));
    QCOMPARE(gmimeDecoded(ours), gmimeDecoded(theirs));
}

void TestQuotedPrintable::randomTexts()
{
    // Texts made of the pieces the encoder treats apart, in lengths around its
    // line length; any seed must give what GMime gives wherever GMime keeps its
    // lines to 76 characters, and where it does not, lines of 76 at most that
    // read back as GMime's do.
    const QByteArrayList pieces = {"a", " ", "\t", "\r", "\n", "\r\n", "=", "\xe9", "\x01", ".",
                                   "From ", "~", QByteArray(70, 'w'), "  ", "\n\n"};
    QRandomGenerator random(20261217);
    int longerInGMime = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray text;
        const int length = int(random.bounded(round % 3 == 0 ? 16 : 600));
        while (text.size() < length) {
            if (random.bounded(3) == 0)
                text.append(char(random.bounded(256)));
            else
                text.append(pieces.at(random.bounded(int(pieces.size()))));
        }
        const QByteArray ours = QuotedPrintable::encode(text);
        const QByteArray theirs = gmimeEncoded(text);
        const QString hex = QString::fromLatin1(text.toHex());
        if (longestLine(ours) > 76)
            QFAIL(qPrintable(QStringLiteral("line longer than 76 for %1").arg(hex)));
        if (longestLine(theirs) <= 76 && ours != theirs)
            QFAIL(qPrintable(QStringLiteral("differs for %1").arg(hex)));
        if (longestLine(theirs) > 76) {
            ++longerInGMime;
            if (gmimeDecoded(ours) != gmimeDecoded(theirs))
                QFAIL(qPrintable(QStringLiteral("reads back otherwise for %1").arg(hex)));
        }
    }
    // The pieces do reach GMime's long lines.
    QVERIFY(longerInGMime > 0);
}

void TestQuotedPrintable::mergedTextsTakeTheLastTextsLines()
{
    // A run's texts: one body with tokens, merged with other values for every
    // message, each encoded taking the lines of the message before. Every one
    // must come out as the whole text encodes alone: the bodies hold the pieces
    // the encoder treats apart (blanks and CRs before line ends, long lines that
    // break softly, 8-bit bytes), and the values change line lengths, hold line
    // breaks (the lines after them move), blanks, "=" and CRs, or are empty.
    const QByteArrayList pieces = {"a", " ", "\t", "\r", "\n", "\r\n", "=", "\xe9", ".",
                                   QByteArray(70, 'w'), "  ", "\n\n", " \r\n", "\t\n",
                                   "<p>", "TOKEN", "TOKEN", "\n"};
    const QByteArrayList values = {"", "Ann", "Bartholomew", " ", "x\ny", "a = b", "\r",
                                   QByteArray(90, 'v'), "caf\xc3\xa9", "\n", "end \r\n"};
    QRandomGenerator random(37);
    int taken = 0;
    for (int body = 0; body < 300; ++body) {
        QByteArray text;
        const int length = int(random.bounded(body % 4 == 0 ? 60 : 3000));
        while (text.size() < length)
            text.append(pieces.at(random.bounded(int(pieces.size()))));
        std::optional<QuotedPrintable::Lines> last;
        for (int message = 0; message < 12; ++message) {
            QByteArray merged = text;
            // Most messages share most values, as a run's recipients share a city.
            const QByteArray value = values.at(random.bounded(int(values.size())));
            merged.replace("TOKEN", message % 5 == 4 ? QByteArray() : value);
            const QuotedPrintable::Lines lines =
                QuotedPrintable::encodeLines(merged, last ? &*last : nullptr);
            const QByteArray whole = QuotedPrintable::encode(merged);
            if (lines.output != whole)
                QFAIL(qPrintable(QStringLiteral("differs for %1 after %2")
                                     .arg(QString::fromLatin1(merged.toHex()),
                                          QString::fromLatin1(last ? last->input.toHex() : ""))));
            QCOMPARE(lines.input, merged);
            QCOMPARE(lines.ends.empty(), merged.isEmpty());
            if (!lines.ends.empty()) {
                QCOMPARE(lines.ends.back().first, merged.size());
                QCOMPARE(lines.ends.back().second, whole.size());
            }
            taken += last && last->input != merged && !merged.isEmpty();
            last = lines;
        }
    }
    // A text of other lines altogether gives its own bytes too.
    const QuotedPrintable::Lines other = QuotedPrintable::encodeLines("one\ntwo \n", nullptr);
    QCOMPARE(QuotedPrintable::encodeLines("two \none\n", &other).output,
             QuotedPrintable::encode("two \none\n"));
    QVERIFY(taken > 1000);
}

QTEST_GUILESS_MAIN(TestQuotedPrintable)
#include "tst_quotedprintable.moc"
