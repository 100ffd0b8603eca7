/*
 * Checks that the packed row store returns the texts it was given, first on its own and then
 * through the grid model that takes the store over. A data table feeds one round trip per row of
 * texts, a larger run mixes replacement with removal, and the last test reads cells through the
 * model. Rows of the store count from 0, while the model's recipients start at row 1, so two
 * recipients make three grid rows.
 */
#include "recipients/GridRows.h"
#include "recipients/RecipientGridModel.h"

#include <QtTest>

// The grid's compact rows give back exactly the texts that went in, through
// replacements and removals, whatever their length and script.
class TestGridRows : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void replaceAndErase();
    void modelRows();
};

void TestGridRows::roundTrip_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("email");

    QTest::newRow("plain") << "Ann" << "Lee" << "ann@example.org";
    QTest::newRow("empty texts") << "" << "" << "";
    QTest::newRow("other scripts") << QString::fromUtf8("Zoë") << QString::fromUtf8("Дмитриев")
                                   << QString::fromUtf8("李@例子.中国");
    // Lengths from 128 bytes on take more than one byte to write.
    QTest::newRow("long") << QString(127, u'a') << QString(128, u'b') << QString(70000, u'c');
    QTest::newRow("beyond one block") << QString(300000, u'x') << "y" << "z@example.org";
}

void TestGridRows::roundTrip()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, email);
    GridRows rows;
    // Neighbours on both sides show that a long or empty middle row disturbs neither the row
    // before it nor the one after it.
    rows.append("before", "", "b@example.org");
    rows.append(GridRecipient{first, last, email});
    rows.append("after", "A", "a@example.org");
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows.text(1, GridRows::FirstName), first);
    QCOMPARE(rows.text(1, GridRows::LastName), last);
    QCOMPARE(rows.text(1, GridRows::Email), email);
    QCOMPARE(rows.text(0, GridRows::Email), QStringLiteral("b@example.org"));
    QCOMPARE(rows.text(2, GridRows::FirstName), QStringLiteral("after"));
    // Row 3 is one past the end; asking for it gives an empty text rather than a failure.
    QCOMPARE(rows.text(3, GridRows::FirstName), QString());
}

void TestGridRows::replaceAndErase()
{
    GridRows rows;
    for (int i = 0; i < 20000; ++i)
        rows.append(GridRecipient{QString::number(i), QStringLiteral("L"),
                                  QStringLiteral("r%1@example.org").arg(i)});
    rows.replace(5, GridRecipient{QStringLiteral("New"), QStringLiteral("Name"),
                                  QStringLiteral("new@example.org")});
    // Removing row 0 moves the rest down by one: the replaced row 5 is now row 4, and the
    // untouched "6" is at 5.
    rows.erase(0);
    QCOMPARE(rows.size(), size_t(19999));
    QCOMPARE(rows.text(4, GridRows::FirstName), QStringLiteral("New"));
    QCOMPARE(rows.text(4, GridRows::Email), QStringLiteral("new@example.org"));
    QCOMPARE(rows.text(5, GridRows::FirstName), QStringLiteral("6"));
    QCOMPARE(rows.text(19998, GridRows::Email), QStringLiteral("r19999@example.org"));
    rows.clear();
    QVERIFY(rows.empty());
}

void TestGridRows::modelRows()
{
    GridRows read;
    read.append("Ann", "Lee", "ann@example.org");
    read.append("Bo", "", "bo@example.org");
    RecipientGridModel grid;
    grid.replaceRows(std::move(read));
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.text(2, 1), QStringLiteral("Bo"));
    QCOMPARE(grid.text(2, 3), QStringLiteral("bo@example.org"));
    grid.setRecipient(1, GridRecipient{QStringLiteral("Anna"), QStringLiteral("Li"),
                                       QStringLiteral("anna@example.org")});
    QCOMPARE(grid.recipient(1).email, QStringLiteral("anna@example.org"));
    grid.removeGridRow(1);
    // Column 0 shows the row's position, so Bo, who stood in row 2, reads 1 after the removal.
    QCOMPARE(grid.text(1, 0), QStringLiteral("1"));
    QCOMPARE(grid.text(1, 1), QStringLiteral("Bo"));
}

QTEST_GUILESS_MAIN(TestGridRows)
#include "tst_gridrows.moc"
