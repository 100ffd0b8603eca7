/*
 * Checks the colour conversions and the Body dialog built on them. Two data-driven tests go from
 * text to number and back, where the number holds red in its low byte, then green, then blue. The
 * dialog tests put page colours into a fixture document, open a BodyForm on it and look at its
 * text boxes and pickers by row number. What OK hands over lands in global variables that outlive
 * a test, so a test that expects one of them to stay unchanged sets it first.
 */
#include "../sending/FixtureEditorDocument.h"
#include "content/Body.h"
#include "content/BodyForm.h"
#include "content/ColorPicker.h"
#include "content/ContentResults.h"

#include <QLineEdit>
#include <QtTest>

// The page colours: the two conversions and what the Body dialog shows and hands back.
class TestBody : public QObject
{
    Q_OBJECT

private slots:
    void htmlColorToColor_data();
    void htmlColorToColor();
    void pickedColourText_data();
    void pickedColourText();
    void showsTheDocumentsColours();
    void okTakesFilledBoxesOnly();
    void cancelChangesNothing();
};

void TestBody::htmlColorToColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("colour");
    QTest::newRow("#FF8000") << "#FF8000" << quint32(33023);
    QTest::newRow("#0000ff, lower case") << "#0000ff" << quint32(16711680);
    QTest::newRow("0000FF, no #") << "0000FF" << quint32(16711680);
    // Three different bytes prove the order: 0x12 is 18 for red, 0xAB is 171 for green and 0x34 is
    // 52 for blue.
    QTest::newRow("12AB34") << "12AB34" << quint32(18 + 256 * 171 + 65536 * 52);
    // The last six characters are 123456. Red 0x12 goes to the low byte, so the number reads the
    // other way round, 0x563412.
    QTest::newRow("only the last six count") << "xx#123456" << quint32(0x563412);
    // Fewer than six characters give 0. That is also the number of black, so the result alone does
    // not tell an unusable text from #000000.
    QTest::newRow("white") << "white" << quint32(0);
    QTest::newRow("#FFF") << "#FFF" << quint32(0);
    QTest::newRow("empty") << "" << quint32(0);
    QTest::newRow("not hexadecimal") << "#12G456" << quint32(0);
}

void TestBody::htmlColorToColor()
{
    QFETCH(QString, text);
    QFETCH(quint32, colour);
    QCOMPARE(HtmlColorToColor(text), colour);
    // Start at -1 so that a part SplitColor failed to set would spoil the sum below.
    int red = -1;
    int green = -1;
    int blue = -1;
    SplitColor(colour, red, green, blue);
    QCOMPARE(quint32(red + 256 * green + 65536 * blue), colour);
}

void TestBody::pickedColourText_data()
{
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<QString>("text");
    QTest::newRow("10, 0, 255") << 10 << 0 << 255 << "#0A00FF";
    QTest::newRow("black") << 0 << 0 << 0 << "#000000";
    QTest::newRow("white") << 255 << 255 << 255 << "#FFFFFF";
    QTest::newRow("purple") << 128 << 0 << 128 << "#800080";
}

void TestBody::pickedColourText()
{
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(QString, text);
    const quint32 colour = quint32(red + 256 * green + 65536 * blue);
    QCOMPARE(ColorToHtml(colour), text);
    // Both ways: the text reads back as the same colour.
    QCOMPARE(HtmlColorToColor(text), colour);
}

void TestBody::showsTheDocumentsColours()
{
    FixtureEditorDocument document;
    document.setPageColor("bgColor", "#ffffff");
    document.setPageColor("linkColor", "#ff8000");
    BodyForm form(document);
    QCOMPARE(form.windowTitle(), QStringLiteral("Body"));
    QCOMPARE(form.textBox(0)->text(), QStringLiteral("#FFFFFF"));
    QCOMPARE(form.picker(0)->selectedColor(), std::optional<quint32>(0xFFFFFF));
    // The document has no text colour, so row 1 shows an empty box and a picker without a choice,
    // which is not the same as black.
    QCOMPARE(form.textBox(1)->text(), QString());
    QCOMPARE(form.picker(1)->selectedColor(), std::nullopt);
    QCOMPARE(form.textBox(2)->text(), QStringLiteral("#FF8000"));
    QVERIFY(form.textBox(2)->isReadOnly());
    // Red is the low byte here too, so 0xFF0000 is blue.
    const quint32 defaults[] = {0xFFFFFF, 0x000000, 0xFF0000, 0x800080, 0xFF0000};
    for (int row = 0; row < BodyForm::Rows; ++row)
        QCOMPARE(form.picker(row)->defaultColor(), defaults[row]);

    // A choice changes only its own row's box, and not the document.
    form.picker(3)->choose(10 + 65536 * 255);
    QCOMPARE(form.textBox(3)->text(), QStringLiteral("#0A00FF"));
    QCOMPARE(form.textBox(4)->text(), QString());
    QCOMPARE(form.textBox(0)->text(), QStringLiteral("#FFFFFF"));
    QCOMPARE(document.pageColor("vlinkColor"), QString());
}

void TestBody::okTakesFilledBoxesOnly()
{
    // Set before the dialog opens. The document has no text colour, so accept() finds that box
    // empty and must leave this value alone.
    BodyTextColor = QStringLiteral("#123456");
    FixtureEditorDocument document;
    document.setPageColor("bgColor", "#c0c0c0");
    document.setPageColor("linkColor", "#0000ff");
    document.setPageColor("vlinkColor", "#800080");
    document.setPageColor("alinkColor", "#ff0000");
    BodyForm form(document);
    QVERIFY(!BodyReady);
    form.accept();
    QVERIFY(BodyReady);
    QCOMPARE(BodyBgColor, QStringLiteral("#C0C0C0"));
    QCOMPARE(BodyTextColor, QStringLiteral("#123456"));   // its box was empty
    QCOMPARE(BodyLinkColor, QStringLiteral("#0000FF"));
    QCOMPARE(BodyVLinkColor, QStringLiteral("#800080"));
    QCOMPARE(BodyALinkColor, QStringLiteral("#FF0000"));
}

void TestBody::cancelChangesNothing()
{
    BodyBgColor = QStringLiteral("#111111");
    FixtureEditorDocument document;
    document.setPageColor("bgColor", "#ffffff");
    BodyForm form(document);
    // 0 is black and a real choice, so the box must show #000000 and not become empty.
    form.picker(0)->choose(0);
    QCOMPARE(form.textBox(0)->text(), QStringLiteral("#000000"));
    form.reject();
    // okTakesFilledBoxesOnly leaves BodyReady true when it runs before this test, so opening or
    // cancelling the dialog has to clear it.
    QVERIFY(!BodyReady);
    QCOMPARE(BodyBgColor, QStringLiteral("#111111"));
}

QTEST_MAIN(TestBody)
#include "tst_body.moc"
