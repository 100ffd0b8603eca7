/*
 * Drives ExportFieldList through short step scripts and compares the resulting order, marks,
 * selection and move states. A script is played on a fresh list, then the rows are flattened into
 * one string, so a single comparison covers order and marks at once. Expected strings are built
 * from the record order with the changed rows put in front or replaced. A last test checks that
 * the marked columns are reported in the order of the rows.
 */
#include "transfer/ExportFieldList.h"

#include <QTest>

// The field list's moves: each step is "m<row>" (set the mark of a row), "s<row>"
// (select a row), "t" (double click: toggle the selected row's mark), "u" (Move Row Up),
// "d" (Move Row Down), "e" (both moves enabled, as entering "Select Fields" does).
class ExportFieldsTest : public QObject
{
    Q_OBJECT

    static void play(ExportFieldList &list, const QString &steps)
    {
        for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
            // Steps without a number give an empty string, which converts to 0; their cases ignore
            // the value.
            const int row = step.mid(1).toInt();
            switch (step.at(0).toLatin1()) {
            case 'm': list.setMarked(row, true); break;
            case 's': list.select(row); break;
            case 't': list.toggleSelectedMark(); break;
            case 'u': list.moveUp(); break;
            case 'd': list.moveDown(); break;
            case 'e': list.setMovesEnabled(true); break;
            // QFAIL records the failure and returns from this helper, not from the test that
            // called it, so the remaining steps are skipped while the caller's comparisons still
            // run.
            default: QFAIL(qPrintable(step));
            }
        }
    }

    // The rows as "Name*" (marked) or "Name", joined by "|", blanks trimmed.
    static QString rows(const ExportFieldList &list)
    {
        QStringList out;
        // Row texts carry four leading blanks; trimming them keeps the expected strings readable,
        // and the blanks themselves are checked in opening().
        for (int row = 0; row < ExportFieldList::RowCount; ++row)
            out << list.text(row).trimmed() + (list.marked(row) ? QStringLiteral("*") : QString());
        return out.join(u'|');
    }

    // The given rows replace the record order by position, not by name. With {"Title*", "Email
    // Address"} the list goes on at "First Name", so the argument must contain each name it
    // displaces, or a row would be missing and another doubled.
    static QString recordOrderWith(const QStringList &firstRows)
    {
        const QStringList names = {"Email Address", "Title", "First Name", "Last Name",
                                   "Country", "State", "City", "Address 1", "Address 2",
                                   "ZIP Code", "Phone", "Fax", "Company", "Job Title",
                                   "Web Site", "Additional Field 1", "Additional Field 2",
                                   "Additional Field 3"};
        QStringList out = firstRows;
        for (int i = int(firstRows.size()); i < names.size(); ++i)
            out << names.at(i);
        return out.join(u'|');
    }

private slots:
    void opening()
    {
        const ExportFieldList list;
        QCOMPARE(list.text(0), QStringLiteral("    Email Address"));
        QCOMPARE(list.text(17), QStringLiteral("    Additional Field 3"));
        QCOMPARE(rows(list), recordOrderWith({}));
        QCOMPARE(list.selectedRow(), -1);
        // A new list has neither a selection nor a mark, which is what the scripts below start
        // from.
        QVERIFY(!list.anyMarked());
        // Every row text names its record column, blanks included.
        for (int row = 0; row < ExportFieldList::RowCount; ++row)
            QCOMPARE(ExportFieldList::columnOfText(list.text(row)), row);
        // The lookup wants the row text exactly as displayed; the bare name without its blanks
        // gives -1.
        QCOMPARE(ExportFieldList::columnOfText(QStringLiteral("Email Address")), -1);
    }

    void moves_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("rows");      // rows 0 and 1, or the rows that differ
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");

        // "e" enables both moves first, so the rows stay put for want of a selection and not
        // because a move was disabled. Both states remain enabled.
        QTest::newRow("no selection: up and down change nothing")
            << "m1 e u d" << recordOrderWith({"Email Address", "Title*"}) << -1 << true << true;
        // The selection travels with the moved row, from 1 to 0. Arriving at the top disables the
        // upward move and leaves the downward one enabled.
        QTest::newRow("marked title up to row 0")
            << "m1 s1 u" << recordOrderWith({"Title*", "Email Address"}) << 0 << false << true;
        QTest::newRow("marked title up, beside a marked address")
            << "m0 m1 s1 u" << recordOrderWith({"Title*", "Email Address*"}) << 0 << false
            << true;
        // A mark belongs to the field and not to the position: "Email Address" keeps its mark when
        // the unmarked "Title" takes row 0.
        QTest::newRow("unmarked row passes a marked one")
            << "m0 s1 u" << recordOrderWith({"Title", "Email Address*"}) << 0 << false << true;
        // A move that cannot be made leaves the states alone too, so up is still enabled here,
        // unlike after a move that arrives at row 0.
        QTest::newRow("row 0 selected: up changes nothing")
            << "m0 s0 e u" << recordOrderWith({"Email Address*"}) << 0 << true << true;
        QTest::newRow("down from row 0 and back")
            << "m0 s0 d u" << recordOrderWith({"Email Address*"}) << 0 << false << true;
        QTest::newRow("row 17 selected: down changes nothing")
            << "m17 s17 e d"
            << recordOrderWith({}).replace("Additional Field 3", "Additional Field 3*") << 17
            << true << true;
        // Replacing the two names with the separator between them swaps the last two rows in the
        // expected string. The mark goes along to row 17, where the downward move is disabled.
        QTest::newRow("row 16 down")
            << "m16 s16 d"
            << recordOrderWith({}).replace("Additional Field 2|Additional Field 3",
                                           "Additional Field 3|Additional Field 2*")
            << 17 << true << false;
        // The row is marked before the two toggles, so it ends marked again; a toggle that could
        // just set or just clear would fail this row or the next.
        QTest::newRow("double click twice")
            << "m4 s4 t t" << recordOrderWith({}).replace("Country", "Country*") << 4 << true
            << true;
        QTest::newRow("double click marks")
            << "s2 t" << recordOrderWith({"Email Address", "Title", "First Name*"}) << 2 << true
            << true;
        QTest::newRow("last name above first name")
            << "m2 m3 s3 u"
            << recordOrderWith({"Email Address", "Title", "Last Name*", "First Name*"}) << 2
            << true << true;
        // "Email Address" passes one row per step and ends in row 3, while the three fields it
        // passed each rise by one.
        QTest::newRow("down three rows")
            << "m0 s0 d d d"
            << recordOrderWith({"Title", "First Name", "Last Name", "Email Address*"}) << 3
            << true << true;
    }

    void moves()
    {
        QFETCH(QString, steps);
        ExportFieldList list;
        play(list, steps);
        // QTEST compares with the data column of the given name, so these strings must match the
        // names declared in moves_data().
        QTEST(rows(list), "rows");
        QTEST(list.selectedRow(), "selected");
        QTEST(list.upEnabled(), "up");
        QTEST(list.downEnabled(), "down");
    }

    void markedColumnsFollowTheRows()
    {
        ExportFieldList list;
        // The first move puts column 3 in row 2 and column 2 in row 3. Eleven moves then lift
        // column 12 from row 12 to row 1, pushing those two down to rows 3 and 4 without changing
        // their order.
        play(list, "m2 m3 m12 s3 u s12 u u u u u u u u u u u");
        // Company moved to row 1, Last Name above First Name.
        QCOMPARE(list.markedColumns(), QList<int>({12, 3, 2}));
        // Clearing the marks must not restore the record order: "Company" is still in row 1
        // afterwards.
        list.clearMarks();
        QVERIFY(!list.anyMarked());
        QCOMPARE(list.text(1), QStringLiteral("    Company"));
    }
};

// The list is exercised without an application object, so this main function creates none.
QTEST_APPLESS_MAIN(ExportFieldsTest)
#include "tst_exportfields.moc"
