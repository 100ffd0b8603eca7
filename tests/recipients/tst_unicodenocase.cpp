/*
 * Checks case-insensitive comparison and LIKE-style matching on UTF-8 text, one table row at a
 * time. Each data function fills the columns that the test function of the same name fetches by
 * name and type, so the two must be changed together. The texts are turned into UTF-8 bytes before
 * the call, which is why several rows have letters longer than one byte.
 */
#include "recipients/UnicodeNoCase.h"

#include <QTest>

class UnicodeNoCaseTest : public QObject
{
    Q_OBJECT

private slots:
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("ascii case") << "Smith" << "sMITH" << 0;
        QTest::newRow("ascii order") << "alpha" << "Beta" << -1;
        QTest::newRow("prefix") << "abc" << "ABCD" << -1;
        QTest::newRow("empty") << "" << "a" << -1;
        QTest::newRow("umlaut case") << "Jörg" << "JÖRG" << 0;
        QTest::newRow("cyrillic case") << "Москва" << "МОСКВА" << 0;
        QTest::newRow("after ascii prefix") << "abÄ" << "ABä" << 0;
        QTest::newRow("accent differs") << "Rene" << "René" << -1;
        QTest::newRow("ascii before non-ascii") << "Zoe" << "Émile" << -1;
        // "[" is 0x5B, after "Z" (0x5A) and before "a" (0x61), so -1 holds only if letters are
        // folded to lower case; folded to "A" (0x41), the order would turn round.
        QTest::newRow("bracket between cases") << "[" << "a" << -1;
    }

    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        QCOMPARE(UnicodeNoCase::compare(ua, ub), order);
        // The swapped call must give exactly the negated number, so results are limited to -1, 0
        // and 1.
        QCOMPARE(UnicodeNoCase::compare(ub, ua), -order);
    }

    void like_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("match");
        QTest::newRow("exact") << "abc" << "ABC" << true;
        QTest::newRow("percent alone") << "%" << "" << true;
        QTest::newRow("contains") << "%mit%" << "Smith" << true;
        QTest::newRow("starts") << "sm%" << "Smith" << true;
        QTest::newRow("ends") << "%TH" << "smith" << true;
        QTest::newRow("underscore") << "sm_th" << "Smyth" << true;
        QTest::newRow("underscore needs one") << "smith_" << "smith" << false;
        // The "ab" at index 6 is followed by "a", not "c", so the matcher must give up that
        // attempt and go on to the "abc" at index 8.
        QTest::newRow("backtracking") << "%ab%abc" << "abxabzababc" << true;
        QTest::newRow("no match") << "%xyz%" << "smith" << false;
        QTest::newRow("non-ascii case") << "%wör%" << "100% WÖRTH" << true;
        QTest::newRow("non-ascii underscore is one letter") << "j_rg" << "JÖRG" << true;
        // Matches only if letters are folded one by one; lowering the whole word would end it in
        // "ς" instead of "σ".
        QTest::newRow("greek final sigma") << "%σ" << "ΛΟΓΟΣ" << true;
        QTest::newRow("trailing percents") << "a%%" << "a" << true;
    }

    void like()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, match);
        QCOMPARE(UnicodeNoCase::like(pattern.toUtf8(), text.toUtf8()), match);
    }
};

QTEST_GUILESS_MAIN(UnicodeNoCaseTest)
#include "tst_unicodenocase.moc"
