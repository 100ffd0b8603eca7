/*
 * Holds the e-mail check to a table of chosen texts and then to the regular expression that states
 * the same rule, over many generated texts. The quiet check and the one on raw bytes must agree
 * with the expression, and the check that speaks must show one message for a bad address and none
 * for a good one.
 */
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "recipients/CheckEmail.h"

#include <QRegularExpression>
#include <QTest>

class CheckEmailTest : public QObject
{
    Q_OBJECT

private slots:
    void pattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ann@example.com" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks around") << "  ann@example.com  " << true;
        QTest::newRow("display name") << "Ann Lee <ann@example.com>" << true;
        QTest::newRow("no at sign") << "ann.example.com" << false;
        QTest::newRow("no point after at") << "ann@example" << false;
        QTest::newRow("one letter after point") << "ann@example.c" << false;
        QTest::newRow("digit after point") << "ann@example.1com" << false;
        QTest::newRow("six letters") << "ann@example.museum" << true;
        QTest::newRow("plus before at") << "ann+@example.com" << false;
        QTest::newRow("plus further left") << "a+nn@example.com" << true;
        QTest::newRow("accent before at") << "josé@example.com" << false;
        QTest::newRow("accent further left") << "éann@example.com" << true;
        QTest::newRow("two at signs") << "a@b@example.com" << true;
        QTest::newRow("two at signs, second bad") << "a@example.com@" << true;
        QTest::newRow("upper case") << "ANN@EXAMPLE.COM" << true;
        QTest::newRow("mixed case") << "Ann@Example.Com" << true;
        // The Kelvin sign folds to the letter k when case is ignored by Unicode rules, and must
        // still not count as a letter here.
        QTest::newRow("kelvin sign is no k") << QString::fromUtf8("ann@example.\u212A\u212A")
                                             << false;
        QTest::newRow("at sign alone") << "@" << false;
    }

    void pattern()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmailQuiet(text), valid);
    }

    // The rule is read directly; the regular expression engine is the independent
    // reader of its statement. Texts dense in the characters that decide it.
    void patternAgreesWithTheRegularExpression()
    {
        const QRegularExpression pattern(QString::fromLatin1(EmailPattern));
        QVERIFY(pattern.isValid());
        const QString alphabet = QStringLiteral("@@..aZ9_-+ \u00e9\u212a");
        // A fixed start makes each run test the same texts. It must not be zero, since the shifts
        // and xors below would then yield zero forever.
        quint32 x = 2463534242u;
        const auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        for (int n = 0; n < 20000; ++n) {
            // Lengths run from 0 to 15, so the empty text is among them.
            QString text(qsizetype(next() % 16), QChar());
            for (QChar &c : text)
                c = alphabet[qsizetype(next() % quint32(alphabet.size()))];
            const bool matched = pattern.match(text).hasMatch();
            QCOMPARE(IsValidEmailQuiet(text), matched);
            QCOMPARE(IsValidEmailBytes(text.toUtf8()), matched);
            // Text outside Latin-1, such as the Kelvin sign, does not survive the round trip and
            // is left out. An accented e does survive: one byte here, two in UTF-8, with the same
            // verdict required for both.
            if (const QByteArray latin = text.toLatin1(); QString::fromLatin1(latin) == text)
                QCOMPARE(IsValidEmailBytes(latin), matched);
        }
    }

    void invalidAddressIsToldOnce()
    {
        ScriptedPrompts prompts;
        Platform::setPrompts(&prompts);
        QVERIFY(IsValidEmail("ann@example.com"));
        QVERIFY(prompts.asked().isEmpty());
        QVERIFY(!IsValidEmail(""));
        QCOMPARE(prompts.messages(), QStringList{"Invalid email address."});
        QCOMPARE(prompts.asked().first().icon, MessageIcon::Exclamation);
        QCOMPARE(prompts.asked().first().buttons, MessageButtons::Ok);
        QCOMPARE(prompts.asked().first().caption, QString("Postrider"));
        QVERIFY(!IsValidEmailQuiet("nothing"));
        QCOMPARE(prompts.asked().size(), 1);
        // The prompts are local, so the pointer to them is taken back before they go.
        Platform::setPrompts(nullptr);
    }
};

QTEST_GUILESS_MAIN(CheckEmailTest)
#include "tst_checkemail.moc"
