#include "components/htmledit/HtmlEncoding.h"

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
        QTest::newRow("only in the body") << "<body><meta charset=\"utf-8\"></body>" << "";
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
        const QString head1252 = "<meta charset=\"iso-8859-1\">";
        QTest::newRow("utf-8")
            << QString::fromUtf8("<meta charset=\"utf-8\">caf\xc3\xa9 \xf0\x9f\x98\x80")
            << QByteArray("<meta charset=\"utf-8\">caf\xc3\xa9 \xf0\x9f\x98\x80");
        QTest::newRow("latin-1 read as windows-1252")
            << head1252 + QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac")
            << QByteArray("<meta charset=\"iso-8859-1\">caf\xe9 \x80");
        QTest::newRow("outside the charset")
            << head1252 + QString::fromUtf8("\xe2\x98\xba \xf0\x9f\x98\x80")
            << QByteArray("<meta charset=\"iso-8859-1\">&#9786; &#128512;");
        QTest::newRow("no charset")
            << QString::fromUtf8("<p>caf\xc3\xa9</p>") << QByteArray("<p>caf&#233;</p>");
        QTest::newRow("unknown charset")
            << QString::fromUtf8("<meta charset=\"no-such\">\xc3\xa9")
            << QByteArray("<meta charset=\"no-such\">&#233;");
        QTest::newRow("ascii stays") << "<p>plain &amp; simple</p>"
                                     << QByteArray("<p>plain &amp; simple</p>");
    }

    void encode()
    {
        QFETCH(QString, html);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HtmlEncoding::encode(html), bytes);
    }
};

QTEST_MAIN(EncodingTest)
#include "tst_encoding.moc"
