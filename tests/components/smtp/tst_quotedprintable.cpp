// GMime before any Qt header (see GMimeSupport.h).
#include "components/smtp/GMimeSupport.h"

#include "components/smtp/QuotedPrintable.h"

#include <QRandomGenerator>
#include <QtTest>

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

QTEST_GUILESS_MAIN(TestQuotedPrintable)
#include "tst_quotedprintable.moc"
