/*
 * Drives the recipient search window through its own combo boxes, entry box and buttons, then
 * checks the result grid, the prompts and the stored rows. SearchWindow loads a manager, chooses
 * "Friends" and opens the form on it, and its search() presses Return to fill the grid that grid()
 * hands out. The group must therefore be stored before a SearchWindow is built. Delete and Modify
 * work on the grid's current row and carry the change through to the database.
 */
#include "RecipientWindowsFixture.h"

#include "recipients/RecipientEditorForm.h"
#include "recipients/RecipientGridView.h"
#include "recipients/RecipientSearchForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Row 0 is the header, so reading starts at 1 and a grid without results gives an empty list. In
// the tests below, column 0 is the running number, 1 the first name, 2 the last name and 3 the
// email address.
QStringList column(const RecipientGridModel &grid, int c)
{
    QStringList texts;
    for (int r = 1; r < grid.rows(); ++r)
        texts << grid.text(r, c);
    return texts;
}

// A search window over the manager's group "Friends", driven through its controls.
struct SearchWindow
{
    // "Friends" has to exist by now: indexOf() gives -1 for a name that is not listed, and no
    // group would be chosen.
    explicit SearchWindow(RecipientWindowsFixture &fx) : manager(fx.dialogs)
    {
        manager.load();
        manager.chooseGroup(manager.groupNames().indexOf("Friends"));
        form = std::make_unique<RecipientSearchForm>(manager, fx.dialogs);
        // Shown at once, since Return reaches the default button only when that button is visible.
        form->show();
    }

    // Field and comparison must match the combo box entries exactly, case included. findText()
    // gives -1 otherwise, which leaves the box with nothing selected.
    void search(const QString &field, const QString &comparison, const QString &term)
    {
        auto *fields = form->findChild<QComboBox *>("FieldComboBox");
        fields->setCurrentIndex(fields->findText(field));
        auto *compare = form->findChild<QComboBox *>("CompareComboBox");
        compare->setCurrentIndex(compare->findText(comparison));
        auto *entry = form->findChild<QLineEdit *>("EntryTextBox");
        // Typing adds to what is there, so a second search in the same window would otherwise look
        // for both terms joined. An empty term types nothing and leaves the box empty.
        entry->clear();
        QTest::keyClicks(entry, term);
        QTest::keyClick(entry, Qt::Key_Return);  // Search is the default button
    }

    // The name is the button's object name and must exist in the form, as the pointer is used
    // unchecked. A disabled button ignores click().
    void click(const char *name) { form->findChild<QPushButton *>(name)->click(); }
    RecipientGridModel &grid() { return form->search().grid(); }

    // Declared ahead of the form, so it is built before the form that receives it and destroyed
    // after it.
    GroupManager manager;
    std::unique_ptr<RecipientSearchForm> form;
};

} // namespace

class RecipientSearchTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithItsLists()
    {
        RecipientWindowsFixture fx;
        fx.group("Friends");
        SearchWindow w(fx);
        QCOMPARE(w.form->windowTitle(), QStringLiteral("Search Recipient"));
        auto *fields = w.form->findChild<QComboBox *>("FieldComboBox");
        QCOMPARE(fields->count(), 18);
        QCOMPARE(fields->currentText(), QStringLiteral("Email"));
        QCOMPARE(fields->itemText(15), QStringLiteral("Additional Field 1"));
        auto *compare = w.form->findChild<QComboBox *>("CompareComboBox");
        QCOMPARE(compare->count(), 4);
        QCOMPARE(compare->currentText(), QStringLiteral("Equals"));
        QCOMPARE(w.form->findChild<QLineEdit *>("EntryTextBox")->maxLength(), 128);
        // Before the first search there is only the header row, and the grid is disabled.
        QCOMPARE(w.grid().rows(), 1);
        QVERIFY(!w.form->grid()->isEnabled());
    }

    // Searches each field for a value that only one of two recipients has, and only in that
    // column. A field name tied to the wrong column would find nothing.
    void everyFieldSearchesItsOwnColumn()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        GroupDatabase db = OpenGroupDatabase();
        for (int who = 0; who < 2; ++who) {
            // Each value names its owner and its column: "p1f3" is recipient 1, column 3. No value
            // occurs twice.
            QStringList fields;
            for (int i = 0; i < RecipientColumnCount; ++i)
                fields << QStringLiteral("p%1f%2").arg(who).arg(i);
            // Column 0 is the email address, which is also how the found recipient is recognised
            // below.
            fields[0] = QStringLiteral("p%1f0@example.com").arg(who);
            db.InsertRecipient(id, fields);
        }
        db.Close();
        SearchWindow w(fx);
        const QStringList names = RecipientSearch::fieldNames();
        for (int i = 0; i < RecipientColumnCount; ++i) {
            // Equals compares the whole value, so "p1f1" does not also find "p1f10" in another
            // column.
            const QString term = i == 0 ? "p1f0@example.com" : QStringLiteral("p1f%1").arg(i);
            w.search(names[i], "Equals", term);
            QCOMPARE(column(w.grid(), 3), QStringList("p1f0@example.com"));
            // The neighbouring column's value is not found in this one.
            w.search(names[i], "Equals", QStringLiteral("p1f%1").arg((i + 1) % 18 + 1));
            // The number in the term is never i itself: 0 gives 2, and 17 wraps round to 1. Being
            // left with the header alone also shows that the previous hit was cleared.
            QCOMPARE(w.grid().rows(), 1);
        }
    }

    void comparisons_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("comparison");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("found");
        // Expected addresses must be listed in ascending order, because comparisons() sorts what
        // the grid shows before comparing.
        const QStringList all = {"ann@example.com", "mary@example.org", "sean@example.com"};
        // "ANN" finds the stored "ann" but not "Mary Ann", since Equals wants the whole value.
        QTest::newRow("equals ignores case") << "First Name" << "Equals" << "ANN"
                                             << QStringList("ann@example.com");
        QTest::newRow("contains") << "Email" << "Contains" << "example" << all;
        // All three addresses contain an "m", but only one begins with it.
        QTest::newRow("starts with") << "Email" << "Starts with" << "m"
                                     << QStringList("mary@example.org");
        QTest::newRow("ends with") << "Email" << "Ends with" << ".com"
                                   << QStringList({"ann@example.com", "sean@example.com"});
        // A single blank counts as a term, unlike an empty box, and finds the blank in "Mary Ann".
        QTest::newRow("one blank") << "First Name" << "Contains" << " "
                                   << QStringList("mary@example.org");
        // The apostrophe must reach the database as text and not end a string in the SQL. The case
        // differs too: "o'n" finds "O'Neil".
        QTest::newRow("apostrophe") << "Last Name" << "Starts with" << "o'n"
                                    << QStringList("sean@example.com");
        // A "%" or "_" in the term is text to find, as typed.
        QTest::newRow("percent is itself") << "Company" << "Contains" << "%"
                                           << QStringList("ann@example.com");
        // As a wildcard, "%" would bring up the recipients with a company. Taken as text, it
        // equals neither "Acme 100%" nor "Wid_gets".
        QTest::newRow("percent is literal under Equals") << "Company" << "Equals" << "%"
                                                          << QStringList();
        // The phone "555-12" ends in "12", which "_2" would match if "_" stood for any one
        // character.
        QTest::newRow("underscore is no wildcard") << "Phone" << "Ends with" << "_2"
                                                   << QStringList();
        // Only "Wid_gets" has an underscore. As a wildcard it would find "Acme 100%" as well.
        QTest::newRow("underscore is itself") << "Company" << "Contains" << "_"
                                              << QStringList("mary@example.org");
        QTest::newRow("no match") << "City" << "Equals" << "Nowhere" << QStringList();
    }

    void comparisons()
    {
        QFETCH(QString, field);
        QFETCH(QString, comparison);
        QFETCH(QString, term);
        QFETCH(QStringList, found);
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        GroupDatabase db = OpenGroupDatabase();
        QStringList ann = fx.record("ann@example.com", "ann", "Archer");
        // Slots 10 and 12 hold the values that the Phone and Company rows search.
        ann[10] = "555-12";
        ann[12] = "Acme 100%";
        QStringList mary = fx.record("mary@example.org", "Mary Ann", "Miller");
        mary[12] = "Wid_gets";
        db.InsertRecipient(id, ann);
        db.InsertRecipient(id, mary);
        // This recipient is stored by address alone and gets its last name from the UPDATE. The
        // name goes in as a bound value, so its apostrophe needs no doubling.
        db.InsertRecipientAddress(id, "sean@example.com");
        db.connection().execute(
            "UPDATE [Emails] SET [G-LastName] = ? WHERE [G-Email] = ?",
            {QStringLiteral("O'Neil"), QStringLiteral("sean@example.com")});
        // The same address with a matching first name in another group would give "equals ignores
        // case" a second row if the search looked beyond "Friends".
        fx.addRecipient(fx.group("Other"), "ann@example.com", "Ann");
        db.Close();

        SearchWindow w(fx);
        w.search(field, comparison, term);
        QStringList shown = column(w.grid(), 3);
        // The order of the results is not under test here, only which recipients are found.
        shown.sort();
        QCOMPARE(shown, found);
        QCOMPARE(column(w.grid(), 0).size(), found.size());
        if (!found.isEmpty()) {
            // Numbering starts at 1 below the header, and a successful search leaves row 1 in this
            // colour.
            QCOMPARE(w.grid().text(1, 0), QStringLiteral("1"));
            QCOMPARE(w.grid().background(1), QColor(255, 200, 0));
        }
        // The grid is enabled only when there is something to choose, and finding nothing raises
        // no message.
        QCOMPARE(w.form->grid()->isEnabled(), !found.isEmpty());
        QVERIFY(fx.prompts.asked().isEmpty());
    }

    void refusals()
    {
        RecipientWindowsFixture fx;
        fx.addRecipient(fx.group("Friends"), "ann@example.com");
        SearchWindow w(fx);
        w.search("Email", "Contains", "");
        // The refused search left no rows, so neither button has an address to work on. Both must
        // ask for one and open no editor.
        w.click("ModifyButton");
        w.click("DeleteButton");
        QCOMPARE(fx.prompts.messages(),
                 QStringList({"Please enter your search term.", "Please specify an email address.",
                              "Please specify an email address."}));
        QVERIFY(fx.dialogs.opened.isEmpty());
        w.search("Email", "Contains", "ann");
        fx.prompts.clear();
        // A refused search must stop before it touches the grid, whereas one that finds nothing
        // empties it.
        w.search("Email", "Contains", "");
        QCOMPARE(w.grid().recipientRows(), 1);  // the grid keeps what it shows
    }

    void deleteRenumbers()
    {
        RecipientWindowsFixture fx;
        const auto [id, other] = fx.friendsAndOther();
        SearchWindow w(fx);
        w.search("Email", "Contains", "@");
        w.grid().setCurrentRow(2);

        // The answer has to be set before the click, because the question is asked and answered
        // while the click is handled.
        fx.prompts.answerMessage(MessageAnswer::No);
        w.click("DeleteButton");
        QCOMPARE(fx.prompts.messages(),
                 QStringList("Are you sure you want to delete 'b@example.com'?"));
        QCOMPARE(w.grid().recipientRows(), 3);
        QCOMPARE(fx.emails(id).size(), 3);
        // With No as the default, a hasty Return keeps the recipient.
        QCOMPARE(fx.prompts.asked().last().defaultAnswer, MessageAnswer::No);

        fx.prompts.answerMessage(MessageAnswer::Yes);
        w.click("DeleteButton");
        QCOMPARE(column(w.grid(), 0), QStringList({"1", "2"}));
        QCOMPARE(column(w.grid(), 3), QStringList({"a@example.com", "c@example.com"}));
        QCOMPARE(w.grid().background(2), QColor(255, 255, 192));
        QCOMPARE(fx.emails(id), QStringList({"a@example.com", "c@example.com"}));
        // The delete is limited to the group searched, so the same address elsewhere stays.
        QCOMPARE(fx.emails(other), QStringList("b@example.com"));

        // No row is chosen between these deletes: the grid must supply a current row after each
        // one, until none is left.
        fx.prompts.answerMessage(MessageAnswer::Yes);
        w.click("DeleteButton");
        fx.prompts.answerMessage(MessageAnswer::Yes);
        w.click("DeleteButton");
        QCOMPARE(w.grid().rows(), 1);
        QVERIFY(!w.form->grid()->isEnabled());
        QVERIFY(fx.emails(id).isEmpty());
    }

    void modifiedRowStaysInTheResults()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "ann@example.com", "Ann", "Archer");
        fx.addRecipient(id, "andy@example.com", "Andy", "Adams");
        // The real editor, in modify mode over the search's grid.
        fx.dialogs.modify = [](GroupManager &m, RecipientGridModel &source) {
            // The editor finds its record by group and current address, so the old address is
            // handed over before the form changes it.
            RecipientEditorForm form(RecipientEditor::Mode::Modify, m.currentGroup(),
                                     source.currentEmail());
            // The address and first name change while the last name does not, which lets the
            // checks below tell updated cells from kept ones.
            form.setFieldText(0, "zoe@example.com");
            form.setFieldText(2, "Zoe");
            form.okButton()->click();
        };
        SearchWindow w(fx);
        w.search("First Name", "Starts with", "an");
        QCOMPARE(w.grid().recipientRows(), 2);
        // Either recipient may come second in the results, so the values to compare are read from
        // the grid instead of assumed.
        const QString lastName = w.grid().text(2, 2);
        const QString untouched = w.grid().text(1, 3);
        QTableView *view = w.form->grid();
        // The cell position and the mouse events below depend on a window that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        // The view does not count the header as a row, so its row 1 is row 2 of the grid model.
        const QPoint second = view->visualRect(view->model()->index(1, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);

        QCOMPARE(fx.dialogs.opened, QStringList("RecipientModify"));
        // "Zoe" no longer matches "Starts with an", yet the row stays: the edit refreshes the row
        // without running the search again.
        QCOMPARE(w.grid().recipientRows(), 2);
        QCOMPARE(w.grid().text(2, 0), QStringLiteral("2"));
        QCOMPARE(w.grid().text(2, 1), QStringLiteral("Zoe"));
        QCOMPARE(w.grid().text(2, 2), lastName);
        QCOMPARE(w.grid().text(2, 3), QStringLiteral("zoe@example.com"));
        QStringList stored = fx.emails(id);
        stored.sort();
        // The untouched address is "ann@..." or "andy@...", and both sort before "zoe@...", so the
        // expected order holds either way.
        QCOMPARE(stored, QStringList({untouched, "zoe@example.com"}));

        // Cancelled: the row stays as it was.
        fx.dialogs.modify = nullptr;
        w.click("ModifyButton");
        QCOMPARE(w.grid().text(2, 1), QStringLiteral("Zoe"));
    }
};

QTEST_MAIN(RecipientSearchTest)
#include "tst_search.moc"
