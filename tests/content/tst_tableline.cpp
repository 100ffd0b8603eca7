/*
 * Checks the Table and Line dialogs from the rules up to the windows. TableSetup and LineSetup
 * hold the entries as texts; check() returns the first refusal, if there is one, and html() builds
 * the tag. Data-driven tests cover those two steps without a window. The remaining tests drive
 * TableForm and LineForm through widgets found by object name, then read the globals TableHtml,
 * TableReady, LineHtml and LineReady that the dialogs leave behind. Refusals go to scripted
 * prompts, which init() installs afresh.
 */
#include "content/ContentResults.h"
#include "content/LineForm.h"
#include "content/LineSetup.h"
#include "content/TableForm.h"
#include "content/TableSetup.h"
#include "content/UpDownBox.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "platform/TextBoxHook.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QCheckBox>
#include <QtTest>

// Lets a whole TableSetup be a column of the test data. LineSetup is never a column; its tests
// pass the single fields instead.
Q_DECLARE_METATYPE(TableSetup)

// The table and line dialogs: the HTML they build, their refusals, and what their
// OK and Cancel leave for the main window.
class TestTableLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tableHtml_data();
    void tableHtml();
    void tableRefusals_data();
    void tableRefusals();
    void lineHtml_data();
    void lineHtml();
    void lineRefusals_data();
    void lineRefusals();

    void spinnersStopAtTheirEnds_data();
    void spinnersStopAtTheirEnds();
    void typedCharacters();

    void tableFormOkAndCancel();
    void lineFormRefusedThenCorrected();

private:
    ScriptedPrompts m_prompts;
};

void TestTableLine::init()
{
    // Messages from an earlier test or data row would otherwise be counted with the new ones, and
    // the form tests compare the full list.
    m_prompts.clear();
    Platform::setPrompts(&m_prompts);
}

void TestTableLine::cleanup()
{
    Platform::setPrompts(nullptr);
}

namespace {

// Builds the expected table from its opening tag. Each line ends in CR LF, and there are 2 + rows
// * (columns + 2) of them: 17 for 3 by 3, 5 for a single cell.
QString tableOf(const QString &tag, int rows, int columns)
{
    QString html = tag + QStringLiteral("\r\n");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("   <TR>\r\n");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("      <TD>&nbsp;</TD>\r\n");
        html += QStringLiteral("   </TR>\r\n");
    }
    return html + QStringLiteral("</Table>\r\n");
}

} // namespace

void TestTableLine::tableHtml_data()
{
    QTest::addColumn<TableSetup>("setup");
    QTest::addColumn<QString>("expected");

    // Left untouched, so this row pins the values the dialog starts with: 3 by 3 cells, 100
    // percent wide.
    TableSetup start;
    QTest::newRow("start values: 17 lines")
        << start
        << tableOf(R"(<Table align="Left" cellspacing="1" cellpadding="1" border="1" width=100%>)",
                   3, 3);
    TableSetup pixels;
    // The number stays the same and only the percent sign goes, so width=100% becomes width=100.
    pixels.inPixels = true;
    QTest::newRow("in pixels")
        << pixels
        << tableOf(R"(<Table align="Left" cellspacing="1" cellpadding="1" border="1" width=100>)",
                   3, 3);
    TableSetup smallest;
    smallest.align = QStringLiteral("Center");
    // Spacing and padding may be 0, while border, rows and columns start at 1.
    smallest.spacing = QStringLiteral("0");
    smallest.padding = QStringLiteral("0");
    smallest.rows = QStringLiteral("1");
    smallest.columns = QStringLiteral("1");
    smallest.width = QStringLiteral("1");
    QTest::newRow("one cell, spacing and padding 0")
        << smallest
        << tableOf(R"(<Table align="Center" cellspacing="0" cellpadding="0" border="1" width=1%>)",
                   1, 1);
    TableSetup largest;
    largest.align = QStringLiteral("Right");
    largest.border = QStringLiteral("99");
    // The entries are copied as text. 07 counts as 7 for the range check, but the tag keeps the
    // leading zero.
    largest.spacing = QStringLiteral("07");
    largest.padding = QStringLiteral("99");
    largest.rows = QStringLiteral("99");
    largest.columns = QStringLiteral("99");
    // The width may go up to 9999, whereas the other numbers end at 99.
    largest.width = QStringLiteral("9999");
    largest.inPixels = true;
    QTest::newRow("99 by 99, texts as they stand")
        << largest
        << tableOf(
               R"(<Table align="Right" cellspacing="07" cellpadding="99" border="99" width=9999>)",
               99, 99);
}

void TestTableLine::tableHtml()
{
    QFETCH(TableSetup, setup);
    QFETCH(QString, expected);
    // html() is meant for entries that check() has accepted, so each row has to pass it first.
    QVERIFY(!setup.check());
    const QString html = setup.html();
    QCOMPARE(html, expected);
    QVERIFY(html.endsWith(QLatin1String("\r\n")));
    // Counts the line ends of the two small sizes on their own, so that a slip in tableOf() cannot
    // hide the same slip in html().
    if (setup.rows == QLatin1String("3") && setup.columns == QLatin1String("3"))
        QCOMPARE(html.count(QLatin1String("\r\n")), 17);
    if (setup.rows == QLatin1String("1") && setup.columns == QLatin1String("1"))
        QCOMPARE(html.count(QLatin1String("\r\n")), 5);
}

void TestTableLine::tableRefusals_data()
{
    // The texts stand in the order in which check() looks at them.
    QTest::addColumn<QStringList>("texts");   // border, spacing, padding, rows, columns
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("box");

    // 0 is below the lowest border of 1. An empty box gets a message of its own, "enter your", as
    // the next row shows.
    QTest::newRow("border 0") << QStringList{"0", "1", "1", "3", "3"}
                              << "Please enter a valid border." << "BorderTextBox";
    QTest::newRow("border empty") << QStringList{"", "1", "1", "3", "3"}
                                  << "Please enter your border." << "BorderTextBox";
    QTest::newRow("border 100") << QStringList{"100", "1", "1", "3", "3"}
                                << "Please enter a valid border." << "BorderTextBox";
    QTest::newRow("spacing not a number") << QStringList{"1", "x", "1", "3", "3"}
                                          << "Please enter a valid spacing." << "SpacingTextBox";
    QTest::newRow("padding empty") << QStringList{"1", "1", "", "3", "3"}
                                   << "Please enter your padding." << "PaddingTextBox";
    QTest::newRow("rows 0") << QStringList{"1", "1", "1", "0", "3"}
                            << "Please enter a valid row." << "RowsTextBox";
    QTest::newRow("columns empty") << QStringList{"1", "1", "1", "3", ""}
                                   << "Please enter your column." << "ColumnsTextBox";
    QTest::newRow("columns -1") << QStringList{"1", "1", "1", "3", "-1"}
                                << "Please enter a valid column." << "ColumnsTextBox";
    // Two boxes are wrong here, but check() stops at the first one, so the user gets one message
    // at a time.
    QTest::newRow("empty rows, invalid border: border only")
        << QStringList{"0", "1", "1", "", "3"} << "Please enter a valid border."
        << "BorderTextBox";
}

void TestTableLine::tableRefusals()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    QFETCH(QString, box);
    // Alignment, width and unit keep their start values, so a refusal can come only from the five
    // texts set here.
    TableSetup setup;
    setup.border = texts[0];
    setup.spacing = texts[1];
    setup.padding = texts[2];
    setup.rows = texts[3];
    setup.columns = texts[4];
    const auto refusal = setup.check();
    // Must hold before the refusal is used below, since there would be nothing to point to.
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->box, box);
}

void TestTableLine::lineHtml_data()
{
    QTest::addColumn<QString>("align");
    QTest::addColumn<bool>("solid");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("expected");

    // 100 percent wide and 2 high are the values that need no attribute, which leaves just the
    // alignment.
    QTest::newRow("start values") << "Left" << false << "100" << "Percent" << "2"
                                  << R"(<hr align="left">)";
    // Center is left out as well, so with the other start values the tag has no attributes at all.
    QTest::newRow("center: bare tag") << "Center" << false << "100" << "Percent" << "2"
                                      << "<hr>";
    // 100 is left out only as a percentage; as pixels it must be written.
    QTest::newRow("100 pixels") << "Center" << false << "100" << "Pixels" << "2"
                                << R"(<hr width="100">)";
    QTest::newRow("50 percent") << "Center" << false << "50" << "Percent" << "2"
                                << R"(<hr width="50%">)";
    // 0 is a valid width and differs from the default, so it is written and not treated as
    // missing.
    QTest::newRow("0 percent") << "Center" << false << "0" << "Percent" << "2"
                               << R"(<hr width="0%">)";
    QTest::newRow("0 pixels") << "Center" << false << "0" << "Pixels" << "2"
                              << R"(<hr width="0">)";
    QTest::newRow("height 0") << "Center" << false << "100" << "Percent" << "0"
                              << R"(<hr size="0">)";
    // The default height is recognised by its text. 02 passes the check as a number but is not the
    // text 2, so it is written as it stands.
    QTest::newRow("height 02 is not 2") << "Center" << false << "100" << "Percent" << "02"
                                        << R"(<hr size="02">)";
    // With everything set, this fixes the order of the attributes: align, noshade, width, size.
    QTest::newRow("right, solid, 50 pixels, 5 high")
        << "Right" << true << "50" << "Pixels" << "5"
        << R"(<hr align="right" noshade width="50" size="5">)";
}

void TestTableLine::lineHtml()
{
    QFETCH(QString, align);
    QFETCH(bool, solid);
    QFETCH(QString, width);
    QFETCH(QString, unit);
    QFETCH(QString, height);
    QFETCH(QString, expected);
    LineSetup setup;
    setup.align = align;
    setup.solid = solid;
    setup.width = width;
    setup.widthUnit = unit;
    setup.height = height;
    QVERIFY(!setup.check());
    QCOMPARE(setup.html(), expected);
}

void TestTableLine::lineRefusals_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("box");

    QTest::newRow("width 150 percent") << "150" << "Percent" << "2"
                                       << "Please enter a valid width." << "WidthTextBox";
    // The limit of 100 holds for pixels too, so 150 is refused whatever the unit.
    QTest::newRow("width 150 pixels") << "150" << "Pixels" << "2"
                                      << "Please enter a valid width." << "WidthTextBox";
    // Width is checked before height, and the first refusal ends the check.
    QTest::newRow("both empty: width only") << "" << "Percent" << ""
                                            << "Please enter your width." << "WidthTextBox";
    QTest::newRow("height empty") << "100" << "Percent" << ""
                                  << "Please enter your height." << "HeightTextBox";
    QTest::newRow("height pasted text") << "100" << "Percent" << "2a"
                                        << "Please enter a valid height." << "HeightTextBox";
    QTest::newRow("height 101") << "100" << "Percent" << "101"
                                << "Please enter a valid height." << "HeightTextBox";
    // Read as doubles by the library, but no numbers: "nan%" must never reach the tag.
    QTest::newRow("width pasted nan") << "nan" << "Percent" << "2"
                                      << "Please enter a valid width." << "WidthTextBox";
    // A comparison with NaN is always false, so a test for "below 0 or above 100" would let it
    // through. It has to be refused separately, in capitals and with either unit.
    QTest::newRow("width pasted NaN in pixels") << "NaN" << "Pixels" << "2"
                                                << "Please enter a valid width." << "WidthTextBox";
    QTest::newRow("height pasted inf") << "100" << "Percent" << "-inf"
                                       << "Please enter a valid height." << "HeightTextBox";
}

void TestTableLine::lineRefusals()
{
    QFETCH(QString, width);
    QFETCH(QString, unit);
    QFETCH(QString, height);
    QFETCH(QString, message);
    QFETCH(QString, box);
    LineSetup setup;
    setup.width = width;
    setup.widthUnit = unit;
    setup.height = height;
    const auto refusal = setup.check();
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->box, box);
}

void TestTableLine::spinnersStopAtTheirEnds_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("lowest");
    QTest::addColumn<QString>("highest");
    QTest::newRow("border") << "BorderTextBox" << "1" << "99";
    QTest::newRow("spacing") << "SpacingTextBox" << "0" << "99";
    QTest::newRow("padding") << "PaddingTextBox" << "0" << "99";
    QTest::newRow("rows") << "RowsTextBox" << "1" << "99";
    QTest::newRow("columns") << "ColumnsTextBox" << "1" << "99";
    // The one box with a wider range; the large steps in the test must be greater than this span.
    QTest::newRow("width") << "SpecifyTextBox" << "1" << "9999";
}

void TestTableLine::spinnersStopAtTheirEnds()
{
    QFETCH(QString, box);
    QFETCH(QString, lowest);
    QFETCH(QString, highest);
    TableForm form;
    auto *edit = form.findChild<QLineEdit *>(box);
    QVERIFY(edit);
    // Read-only, so the value changes through the spinner's steps and not by typing.
    QVERIFY(edit->isReadOnly());
    QVERIFY(IsTextBoxHooked(edit));
    auto *spinner = qobject_cast<UpDownBox *>(edit->parentWidget());
    QVERIFY(spinner);
    // Far more than the whole range. The value must land on the end and not ignore the step:
    // spacing starts at 1 and has to reach 0.
    spinner->stepBy(-20000);
    QCOMPARE(edit->text(), lowest);
    spinner->stepBy(-1);
    QCOMPARE(edit->text(), lowest);
    spinner->stepBy(20000);
    QCOMPARE(edit->text(), highest);
    spinner->stepBy(1);
    QCOMPARE(edit->text(), highest);
    // Steps taken beyond the end are not remembered, so a single step back already shows: 99
    // becomes 98.
    spinner->stepBy(-1);
    QCOMPARE(edit->text(), QString::number(highest.toInt() - 1));
    // The arrow keys step the read-only box as the buttons do.
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(edit->text(), highest);
    QTest::keyClick(edit, Qt::Key_Down);
    // Two steps down from the top, 99 to 97, so the button click below has room to go up to 98.
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(edit->text(), QString::number(highest.toInt() - 2));
    // The arrow buttons themselves.
    spinner->findChild<QToolButton *>(QStringLiteral("UpButton"))->click();
    QCOMPARE(edit->text(), QString::number(highest.toInt() - 1));
}

void TestTableLine::typedCharacters()
{
    LineForm form;
    form.show();
    auto *width = form.findChild<QLineEdit *>(QStringLiteral("WidthTextBox"));
    QVERIFY(width && !width->isReadOnly());
    width->clear();
    width->setFocus();
    // Of these seven characters only the digits 5 and 0 get through; the letters, the minus sign,
    // the blank and the point are dropped.
    QTest::keyClicks(width, QStringLiteral("5a-0 .x"));
    QCOMPARE(width->text(), QStringLiteral("50"));
    // Backspace also arrives as a key press, so the filter on typed characters must let it pass.
    QTest::keyClick(width, Qt::Key_Backspace);
    QCOMPARE(width->text(), QStringLiteral("5"));
}

void TestTableLine::tableFormOkAndCancel()
{
    // Leftovers of an earlier dialog, to show that opening a new one clears the flag and that OK
    // replaces the text.
    TableHtml = QStringLiteral("old");
    TableReady = true;
    {
        TableForm form;
        QVERIFY(!TableReady);   // the load clears it
        QCOMPARE(form.windowTitle(), QStringLiteral("Table"));
        form.findChild<QRadioButton *>(QStringLiteral("PixelRadioButton"))->setChecked(true);
        form.accept();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(TableReady);
        QVERIFY(TableHtml.startsWith(QLatin1String(
            R"(<Table align="Left" cellspacing="1" cellpadding="1" border="1" width=100>)")));
    }
    {
        TableForm form;
        // setText() also works on a read-only box and goes round the spinner's limits, which is
        // how an invalid border can reach accept() at all.
        form.findChild<QLineEdit *>(QStringLiteral("BorderTextBox"))->setText(QStringLiteral("0"));
        form.show();
        form.accept();
        // A refused OK must leave the window open, so the form had to be shown beforehand.
        QVERIFY(form.isVisible());
        QCOMPARE(m_prompts.messages(), QStringList{"Please enter a valid border."});
        QCOMPARE(m_prompts.asked().constLast().icon, MessageIcon::Exclamation);
        // The first dialog left this true. It stays false through the refusal and the cancel, so
        // the old text in TableHtml is not taken for a new table.
        QVERIFY(!TableReady);
        QVERIFY(TableHtml.contains(QLatin1String("width=100>")));   // the old HTML stays
        form.reject();
        QVERIFY(!TableReady);
    }
}

void TestTableLine::lineFormRefusedThenCorrected()
{
    LineForm form;
    QVERIFY(!LineReady);
    QVERIFY(!form.findChild<QComboBox *>(QStringLiteral("HeightComboBox"))->isEnabled());
    form.show();
    auto *width = form.findChild<QLineEdit *>(QStringLiteral("WidthTextBox"));
    // Set from code, so the filter on typed keys plays no part and the range check has to catch
    // it.
    width->setText(QStringLiteral("150"));
    form.accept();
    QVERIFY(form.isVisible());
    QCOMPARE(m_prompts.messages(), QStringList{"Please enter a valid width."});
    // The refused box gets the focus. The form is asked for its own focus widget, which does not
    // need the window to be the active one.
    QCOMPARE(form.focusWidget(), width);
    QVERIFY(!LineReady);
    // The same form goes on after the refusal; the unit is still percent and the height still 2,
    // so the tag gets width="50%" and no size.
    width->setText(QStringLiteral("50"));
    form.findChild<QComboBox *>(QStringLiteral("AlignComboBox"))->setCurrentText("Right");
    form.findChild<QCheckBox *>(QStringLiteral("SolidCheckBox"))->setChecked(true);
    form.accept();
    QVERIFY(!form.isVisible());
    QVERIFY(LineReady);
    QCOMPARE(LineHtml, QStringLiteral(R"(<hr align="right" noshade width="50%">)"));
}

// The test class is declared in this source file, so its generated moc code is included below,
// after the class is known.
QTEST_MAIN(TestTableLine)
#include "tst_tableline.moc"
