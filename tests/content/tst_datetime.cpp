/*
 * Checks the date and time texts and the dialog that inserts a pair of them into a document. The
 * texts depend on the current moment and the default locale, which are process-wide, so init()
 * sets a US English locale, cleanup() undoes the changes, and the tests that compare exact texts
 * pin the clock first. The dialog tests work on a fixture document and read the refusals from
 * scripted prompts instead of real message boxes.
 */
#include "../sending/FixtureEditorDocument.h"
#include "content/DateTime.h"
#include "content/DateTimeForm.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"

#include <QListWidget>
#include <QtTest>

// The eight date and time texts under a pinned clock and locale, and the dialog
// that pastes the chosen pair.
class TestDateTime : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formats_data();
    void formats();
    void otherSeparators();
    void dialogInsertsTheMomentItOpened();
    void dialogAsksForDateFirst();

private:
    // The lambda keeps its own copy of the moment, so a temporary may be passed. Calling pin()
    // again moves the clock for whatever asks afterwards.
    static void pin(const QDateTime &moment) { DateTime::setClock([moment] { return moment; }); }
    ScriptedPrompts m_prompts;
};

void TestDateTime::init()
{
    // Runs before each data row too, so a locale changed by one test cannot reach the next.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_prompts.clear();
    Platform::setPrompts(&m_prompts);
}

void TestDateTime::cleanup()
{
    DateTime::setClock({});
    QLocale::setDefault(QLocale::system());
    // The prompts are a member of this object, so the global pointer must not be left pointing at
    // them.
    Platform::setPrompts(nullptr);
}

void TestDateTime::formats_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("times");

    // The times come in the order 12-hour, 24-hour, 12-hour with marker and 24-hour with marker,
    // so 21 hours also appears next to PM.
    QTest::newRow("evening") << QDateTime(QDate(2024, 7, 3), QTime(21, 5, 7))
                             << QStringList{"7/3/24", "07/03/2024", "2024/07/03",
                                            "Wednesday, July 03, 2024"}
                             << QStringList{"09:05:07", "21:05:07", "09:05:07 PM", "21:05:07 PM"};
    // Hour 0 shows as 12 on the 12-hour clock but as 00 on the 24-hour one, and both take AM.
    QTest::newRow("midnight") << QDateTime(QDate(2024, 7, 3), QTime(0, 0, 0))
                              << QStringList{"7/3/24", "07/03/2024", "2024/07/03",
                                             "Wednesday, July 03, 2024"}
                              << QStringList{"12:00:00", "00:00:00", "12:00:00 AM", "00:00:00 AM"};
    // Noon is the other edge: 12 stays 12 on both clocks and takes PM.
    QTest::newRow("noon") << QDateTime(QDate(2024, 7, 3), QTime(12, 0, 0))
                          << QStringList{"7/3/24", "07/03/2024", "2024/07/03",
                                         "Wednesday, July 03, 2024"}
                          << QStringList{"12:00:00", "12:00:00", "12:00:00 PM", "12:00:00 PM"};
    // The first format leaves out leading zeros (1/9/25), while the other three pad the day to 09.
    QTest::newRow("single-digit day") << QDateTime(QDate(2025, 1, 9), QTime(8, 7, 6))
                                      << QStringList{"1/9/25", "01/09/2025", "2025/01/09",
                                                     "Thursday, January 09, 2025"}
                                      << QStringList{"08:07:06", "08:07:06", "08:07:06 AM",
                                                     "08:07:06 AM"};
}

void TestDateTime::formats()
{
    QFETCH(QDateTime, moment);
    QFETCH(QStringList, dates);
    QFETCH(QStringList, times);
    pin(moment);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{DateTime::DateFormat1(), DateTime::DateFormat2(),
                          DateTime::DateFormat3(), DateTime::DateFormat4()}),
             dates);
    QCOMPARE((QStringList{DateTime::TimeFormat1(), DateTime::TimeFormat2(),
                          DateTime::TimeFormat3(), DateTime::TimeFormat4()}),
             times);
}

void TestDateTime::otherSeparators()
{
    pin(QDateTime(QDate(2024, 7, 3), QTime(21, 5, 7)));
    // German writes dates with "."; Finnish writes times with ".".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Only the separator follows the locale. The month still comes first, so this is 3 July and
    // not 7 March.
    QCOMPARE(DateTime::DateFormat2(), QStringLiteral("07.03.2024"));
    // The names are translated, but the order of the parts stays as in English.
    QCOMPARE(DateTime::DateFormat4(), QStringLiteral("Mittwoch, Juli 03, 2024"));
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    QCOMPARE(DateTime::TimeFormat2(), QStringLiteral("21.05.07"));
    // The markers stay English and the fourth time keeps its plain colons.
    QCOMPARE(DateTime::TimeFormat3(), QStringLiteral("09.05.07 PM"));
    QCOMPARE(DateTime::TimeFormat4(), QStringLiteral("21:05:07 PM"));
}

void TestDateTime::dialogInsertsTheMomentItOpened()
{
    pin(QDateTime(QDate(2024, 7, 3), QTime(21, 5, 7)));
    FixtureEditorDocument document;
    document.html = QStringLiteral("<p>Sent on ");
    DateTimeForm form(document);
    QCOMPARE(form.windowTitle(), QStringLiteral("Insert Date and Time"));
    QCOMPARE(form.dateList()->count(), 4);
    QCOMPARE(form.timeList()->count(), 4);
    QVERIFY(form.dateList()->selectedItems().isEmpty());
    // Two minutes later the dialog still inserts the time it was opened at.
    pin(QDateTime(QDate(2024, 7, 3), QTime(21, 7, 7)));
    form.dateList()->setCurrentRow(0);
    form.timeList()->setCurrentRow(2);
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Reading the clock on OK would give 09:07:07 PM here. The pair is joined by " - " and lands
    // at the end of the fixture's text.
    QCOMPARE(document.html, QStringLiteral("<p>Sent on 7/3/24 - 09:05:07 PM"));
    QVERIFY(m_prompts.messages().isEmpty());
}

void TestDateTime::dialogAsksForDateFirst()
{
    FixtureEditorDocument document;
    DateTimeForm form(document);
    // Shown first, because the check at the end that the form is still visible would otherwise
    // prove nothing.
    form.show();
    form.accept();
    form.timeList()->setCurrentRow(1);
    form.accept();
    QCOMPARE(m_prompts.messages(),
             (QStringList{"Please select date format.", "Please select date format."}));
    // Clearing the selection leaves row 1 the current row, so the refusal below shows that the
    // form goes by what is selected.
    form.timeList()->clearSelection();
    form.dateList()->setCurrentRow(3);
    form.accept();
    QCOMPARE(m_prompts.messages().constLast(), QStringLiteral("Please select time format."));
    QVERIFY(form.isVisible());
    QCOMPARE(document.html, QStringLiteral("<html><body><p>Hello</p></body></html>"));
}

QTEST_MAIN(TestDateTime)
#include "tst_datetime.moc"
