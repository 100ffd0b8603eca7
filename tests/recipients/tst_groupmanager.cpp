/*
 * Drives the group manager window from outside: the tests click its buttons and then check its
 * grid, total label, group list and the messages it raised. Nearly every test builds a
 * RecipientWindowsFixture first, stores groups and recipients through it, and only then opens a
 * form on the fixture's dialogs. Questions and warnings land in fx.prompts, so an answer has to be
 * queued before the click that asks for it. Grid rows count the header as row 0, so the first
 * recipient is grid row 1 but view row 0. A slot ending in _data supplies the rows for the test of
 * the same name.
 */
#include "RecipientWindowsFixture.h"

#include "platform/FormRegistry.h"
#include "support/DamagedGroup.h"
#include "support/ModalAnswers.h"
#include "support/ReadOnlyFolder.h"

#include "recipients/FG_AlternateRowColors.h"
#include "recipients/GroupCount.h"
#include "recipients/GroupManagerForm.h"
#include "recipients/GroupNaming.h"
#include "recipients/RecipientEditor.h"
#include "recipients/RecipientSearch.h"
#include "recipients/ManagedGroupCount.h"
#include "recipients/ModalRecipientDialogs.h"
#include "recipients/RecipientGridView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QQueue>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Looks through all descendants by object name and type. A name that matches no button gives null,
// and callers use the result at once, so the names passed here must stay in step with the form's
// object names.
QPushButton *button(QWidget &form, const char *name)
{
    return form.findChild<QPushButton *>(QString::fromLatin1(name));
}

QComboBox *groupList(QWidget &form)
{
    return form.findChild<QComboBox *>(QStringLiteral("GroupComboBox"));
}

QLabel *total(QWidget &form)
{
    return form.findChild<QLabel *>(QStringLiteral("Total"));
}

// Plays the user's pick from the list. QComboBox emits activated only for user interaction, so
// setting the index from code would not reach whatever listens to it. Emitting the signal does not
// move the box's own index either; tests that read currentText() afterwards rely on the form to
// set it.
void choose(GroupManagerForm &form, const QString &group)
{
    QComboBox *list = groupList(form);
    // findText matches exactly and with case by default, so "Beta" and "BETA" are told apart here.
    // The list must already hold the name, since an unknown one would send index -1.
    emit list->activated(list->findText(group));
}

// Gathers one column as text, starting at row 1 because row 0 holds the headings. A grid with the
// header row alone gives an empty list.
QStringList column(const RecipientGridModel &grid, int c)
{
    QStringList texts;
    for (int r = 1; r < grid.rows(); ++r)
        texts << grid.text(r, c);
    return texts;
}

// The two row colours the tests expect: odd grid rows are Orange and even ones Yellow, so the
// first recipient stands on Orange.
const QColor Yellow(255, 255, 192);
const QColor Orange(255, 200, 0);

} // namespace

// QtTest runs the private slots one after another on a single object. The class has no fields, so
// what a test needs is built in its own body and goes when it returns.
class GroupManagerTest : public QObject
{
    Q_OBJECT

private slots:
    // Covers the state before any choice. Two groups exist, one of them with a recipient, yet
    // nothing may be preselected and no recipient may show.
    void opensWithEveryGroupAndNoneChosen()
    {
        RecipientWindowsFixture fx;
        fx.group("Sales");
        fx.addRecipient(fx.group("Friends"), "a@example.com");
        GroupManagerForm form(&fx.dialogs);
        form.show();

        QCOMPARE(form.windowTitle(), QStringLiteral("Group Manager"));
        QComboBox *list = groupList(form);
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(0), QStringLiteral("Sales"));
        QCOMPARE(list->itemText(1), QStringLiteral("Friends"));
        QCOMPARE(list->currentIndex(), -1);
        QVERIFY(list->currentText().isEmpty());
        // rows() includes the header, so 1 means no recipients at all.
        QCOMPARE(form.manager().grid().rows(), 1);
        QCOMPARE(form.manager().grid().text(0, 3), QStringLiteral("Email Address"));
        QVERIFY(!form.grid()->isEnabled());
        QCOMPARE(total(form)->text(), QStringLiteral("0"));
        QVERIFY(!form.findChild<QProgressBar *>(QStringLiteral("ProgressBar"))->isVisible());
        // Building the form is enough to make its manager the current one;
        // closingDuringAReadStopsIt checks that it is null again once the form is deleted.
        QCOMPARE(GroupManager::current(), &form.manager());
        QCOMPARE(CountManagedGroupAddresses(), 0);  // no group chosen
    }

    // The window's size does not follow the group names: with the longest name the
    // dialog allows it keeps its width, inside the smallest screen the program accepts.
    void longGroupNameKeepsTheWindowOnScreen()
    {
        RecipientWindowsFixture fx;
        fx.addRecipient(fx.group("Sales"), "a@example.com");
        // Built while "Sales" is the only group, so its size is the reference that the window with
        // the long name is compared with.
        GroupManagerForm shortNames(&fx.dialogs);
        shortNames.show();
        // The frame around the window is known only once the window system has shown it, so
        // frameGeometry() is read after the exposure.
        QVERIFY(QTest::qWaitForWindowExposed(&shortNames));
        const QSize designed = shortNames.frameGeometry().size();

        // The phrase has 35 characters with its trailing space, so four copies make 140 and the
        // cut leaves 128. The cut falls right after "spring" in the fourth copy (3 * 35 + 23 =
        // 128), so the name does not end in a space.
        const QString longName = QStringLiteral("Customers of the spring newsletter ").repeated(4)
                                     .left(128);
        fx.addRecipient(fx.group(longName), "b@example.com");
        GroupManagerForm form(&fx.dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        choose(form, longName);
        QCOMPARE(groupList(form)->currentText(), longName);
        QCOMPARE(form.frameGeometry().size(), designed);
        // The size compared here includes the frame, so the whole window has to fit into 800 by
        // 600, not just its contents.
        QVERIFY2(designed.width() <= 800 && designed.height() <= 600,
                 qPrintable(QStringLiteral("%1x%2").arg(designed.width()).arg(designed.height())));
        // A button may sit inside a nested container, so its corner is mapped to the form's
        // coordinates before its full rectangle is tested. A button cut off at an edge fails under
        // its object name.
        for (QPushButton *b : form.findChildren<QPushButton *>())
            QVERIFY2(form.rect().contains(QRect(b->mapTo(&form, QPoint(0, 0)), b->size())),
                     qPrintable(b->objectName()));
    }

    // The state names are compared as text in the test. A misspelt one would match no branch and
    // be tested as "enabled".
    void gridTextIsReadable_data()
    {
        QTest::addColumn<QString>("state");
        for (const char *state : {"enabled", "disabled", "selected", "inactive window"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }

    // The names and addresses are drawn in the grid's text colour on the row colours
    // (white on the selection), solid, in every state the grid can be in.
    void gridTextIsReadable()
    {
        QFETCH(QString, state);
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        // Three recipients are needed because the unselected states sample the third row. The wide
        // letters in the name columns give the pixel count below plenty to find.
        for (const char *e : {"ann@example.com", "bob@example.com", "carl@example.com"})
            fx.addRecipient(id, QString::fromLatin1(e), QStringLiteral("Mmmmmm"),
                            QStringLiteral("Wwwwww"));
        GroupManagerForm form(&fx.dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        choose(form, QStringLiteral("Friends"));
        RecipientGridView *grid = form.grid();
        QVERIFY(grid->isEnabled());
        const bool selected = state == QLatin1String("selected");
        // The third row is amber; the selection is on the first after a read.
        const int row = selected ? 0 : 2;
        // Declared outside the branch so that it lives until the image is taken. A window local to
        // the branch would close at the brace, and the form could become active again before the
        // grab.
        QWidget other;
        if (state == QLatin1String("disabled")) {
            // The grid is disabled after the group is chosen, since reading a group with
            // recipients enables it.
            grid->setEnabled(false);
        } else if (state == QLatin1String("inactive window")) {
            other.show();
            other.activateWindow();
            // Activation is handled by the window system and arrives later, so the test polls
            // until the form has lost it.
            QTRY_VERIFY(!form.isActiveWindow());
        } else if (!selected) {
            grid->setFocus();
        }
        // View row 2 is grid row 3, an odd row and therefore Orange. The selection has a
        // background of its own that replaces the row colour.
        const QColor background = selected ? QColor(16, 66, 36) : Orange;
        const QColor text = selected ? QColor(Qt::white) : QColor(95, 95, 143);

        // Renders the viewport as it would be painted now. On a scaled screen the image holds more
        // pixels than the widget has units, which is why the loop multiplies its coordinates by
        // the device pixel ratio.
        const QImage image = grid->viewport()->grab().toImage();
        for (int column = 1; column <= 3; ++column) {
            // The cell is shrunk by two units on each side so that grid lines and any frame at its
            // edge are not counted as text. Column 0, with the row numbers, is left out of the
            // check.
            const QRect cell = grid->visualRect(grid->model()->index(row, column))
                                   .adjusted(2, 2, -2, -2);
            int solid = 0;
            // Counts pixels that are neither text nor background, which is what the smoothed edges
            // of letters produce.
            int other = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor c = image.pixelColor(x * image.devicePixelRatio(),
                                                      y * image.devicePixelRatio());
                    if (c == text)
                        ++solid;
                    else if (c != background)
                        ++other;
                }
            QVERIFY2(image.pixelColor(cell.topLeft()) == background, qPrintable(
                         image.pixelColor(cell.topLeft()).name()));
            // Glyphs in the text colour itself, not a pale blend of it with the row.
            QVERIFY2(solid > 20 && other < solid,
                     qPrintable(QStringLiteral("column %1: %2 solid, %3 other").arg(column)
                                    .arg(solid).arg(other)));
        }
    }

    // Tells a group that cannot be read from one that is empty. The grid may look the same in both
    // cases, so the message is what makes the difference.
    void unopenedDatabaseIsNoEmptyGroup()
    {
        RecipientWindowsFixture fx;
        fx.addRecipient(fx.group("Friends"), "ann@example.com");
        // The form is opened while the folder can still be written, so the list is filled
        // properly; only the later accesses meet the failure.
        GroupManagerForm form(&fx.dialogs);
        form.show();
        QCOMPARE(groupList(form)->count(), 1);
        ReadOnlyFolder readOnly(fx.dir.path());
        if (!readOnly.ok())
            QSKIP("no way to make a folder read-only here");

        // Expects exactly one message since the last call and clears the record at the end, so
        // consecutive calls do not see each other's messages. A failed check returns from the
        // lambda only: the test is marked as failed but its body goes on.
        const auto saidSo = [&](const char *consequence) {
            const QStringList messages = fx.prompts.messages();
            QCOMPARE(messages.size(), 1);
            // The text in parentheses is the reason and may vary, so only the fixed beginning and
            // the closing consequence are compared.
            QVERIFY2(messages.first().startsWith(
                         QLatin1String("The recipient database could not be opened (")),
                     qPrintable(messages.first()));
            QVERIFY(messages.first().contains(QDir::toNativeSeparators(fx.fileName())));
            QVERIFY(messages.first().endsWith(QLatin1String(consequence)));
            QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);
            fx.prompts.clear();
        };
        // The disk fills while the manager is open: the group is chosen.
        choose(form, "Friends");
        saidSo("The recipients of the group cannot be shown.");
        QCOMPARE(form.manager().grid().rows(), 1);
        // A failed read must also end the reading state; otherwise the window would stay locked as
        // it is in readingDisablesAllButClose.
        QVERIFY(!form.manager().isReading());
        // Opened anew.
        form.manager().load();
        saidSo("The groups cannot be listed.");
        // The count comes with a failure text, so a caller can tell "no addresses" from "could not
        // look".
        QVERIFY(!CountGroupAddressesOrFailure("Friends").failure.isEmpty());
    }

    // Every change the manager's dialogs make says so when the database does not open,
    // instead of doing nothing in silence.
    void unopenedDatabaseStopsEveryChangeWithItsReason()
    {
        RecipientWindowsFixture fx;
        fx.addRecipient(fx.group("Friends"), "ann@example.com");
        // The manager is used without a window here, so it has to be loaded and given a group by
        // index, steps a form otherwise brings about.
        GroupManager manager(fx.dialogs);
        manager.load();
        manager.chooseGroup(0);
        ReadOnlyFolder readOnly(fx.dir.path());
        if (!readOnly.ok())
            QSKIP("no way to make a folder read-only here");

        const auto saidSo = [&](const char *consequence) {
            const QStringList messages = fx.prompts.messages();
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().startsWith(
                         QLatin1String("The recipient database could not be opened (")),
                     qPrintable(messages.first()));
            QVERIFY(messages.first().endsWith(QLatin1String(consequence)));
            fx.prompts.clear();
        };
        // The outcome is Done although no group was stored: the failure is told by the message,
        // and the unchanged name list shows that nothing was added in memory either. The recipient
        // editor below answers Refused in the same situation.
        QCOMPARE(GroupNaming(GroupNaming::Mode::New, manager).accept("Other"),
                 GroupNaming::Outcome::Done);
        saidSo("The group has not been created.");
        QCOMPARE(manager.groupNames(), QStringList("Friends"));
        QCOMPARE(GroupNaming(GroupNaming::Mode::Rename, manager).accept("Renamed"),
                 GroupNaming::Outcome::Done);
        saidSo("The group has not been renamed.");
        QCOMPARE(manager.groupNames(), QStringList("Friends"));

        // One entry per recipient column, with the e-mail address first. That differs from the
        // grid, where the address is in column 3, so an index from one cannot be used for the
        // other.
        QStringList fields(RecipientColumnCount, QString());
        fields[0] = QStringLiteral("bob@example.com");
        RecipientEditor add(RecipientEditor::Mode::Add, "Friends");
        QCOMPARE(add.accept(fields), RecipientEditor::Outcome::Refused);
        saidSo("The recipient has not been added.");
        // Modifying needs the stored recipient first, so the failure already shows at load() and
        // no accept() is tried.
        RecipientEditor modify(RecipientEditor::Mode::Modify, "Friends", "ann@example.com");
        modify.load();
        saidSo("The recipient cannot be shown.");

        RecipientSearch search(manager, fx.dialogs);
        search.search(0, QStringLiteral("Contains"), QStringLiteral("a"));
        saidSo("The search could not be made.");
    }

    void readsAGroupNumberedAndColoured()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "ann@example.com", "Ann", "Archer");
        fx.addRecipient(id, "bob@example.com", QString(), "Baker");
        // A recipient of another group, which must not turn up among the three of "Friends".
        fx.addRecipient(fx.group("Other"), "zed@example.com", "Zed");
        {
            // An address-only import leaves the names Null.
            GroupDatabase db = OpenGroupDatabase();
            db.InsertRecipientAddress(id, "cy@example.com");
        }
        GroupManagerForm form(&fx.dialogs);
        form.show();
        choose(form, "Friends");

        const RecipientGridModel &grid = form.manager().grid();
        QCOMPARE(grid.rows(), 4);
        QCOMPARE(column(grid, 0), QStringList({"1", "2", "3"}));
        // Bob's name was stored as empty text and the third recipient's as Null; both must come
        // out as empty text in the grid.
        QCOMPARE(column(grid, 1), QStringList({"Ann", "", ""}));
        QCOMPARE(column(grid, 3),
                 QStringList({"ann@example.com", "bob@example.com", "cy@example.com"}));
        QCOMPARE(grid.background(1), Orange);
        QCOMPARE(grid.background(2), Yellow);
        QCOMPARE(grid.background(3), Orange);
        // The "No." column keeps the fixed cells' white; the data cells show the paint.
        QCOMPARE(grid.data(grid.index(0, 0), Qt::BackgroundRole).value<QColor>(),
                 QColor(Qt::white));
        // Model indexes start below the header, so index row 1 is grid row 2, an even row and
        // therefore Yellow.
        QCOMPARE(grid.data(grid.index(1, 2), Qt::BackgroundRole).value<QColor>(), Yellow);
        QCOMPARE(total(form)->text(), QStringLiteral("3"));
        QCOMPARE(total(form)->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(form.grid()->isEnabled() && form.grid()->isVisible());
        QCOMPARE(form.manager().progressMaximum(), 3);
        QCOMPARE(CountManagedGroupAddresses(), 3);
        QVERIFY(fx.prompts.asked().isEmpty());

        // An empty group: header row alone, disabled, "0".
        fx.group("Empty");
        // "Empty" was stored after the form had filled its list, so the list is loaded again
        // before the group can be chosen.
        form.manager().load();
        choose(form, "Empty");
        QCOMPARE(grid.rows(), 1);
        QVERIFY(!form.grid()->isEnabled());
        QCOMPARE(total(form)->text(), QStringLiteral("0"));
        // The maximum of the earlier read was 3, so this also shows that the value is set anew for
        // each group.
        QCOMPARE(form.manager().progressMaximum(), 0);
        QCOMPARE(CountManagedGroupAddresses(), 0);
    }

    // A read that fails part-way shows the rows read before it and says that they are
    // only those, with the database's reason; with a stored order nothing is read.
    void damagedGroupIsNoShorterGroup_data()
    {
        QTest::addColumn<QString>("sortSql");
        QTest::addColumn<bool>("anyRead");
        QTest::newRow("database's order") << QString() << true;
        // Sorting has to see the whole group before it can hand out its first row, so the damage
        // is met before any recipient is shown.
        QTest::newRow("stored order") << QStringLiteral("[G-LastName] DESC") << false;
    }

    void damagedGroupIsNoShorterGroup()
    {
        QFETCH(QString, sortSql);
        QFETCH(bool, anyRead);
        RecipientWindowsFixture fx;
        const DamagedGroup damaged =
            makeDamagedGroup(fx.fileName(), GroupDatabase::password(), "Damaged", 305);
        // At least one row must be readable; with none, a read that gives up at once would look
        // the same as one that keeps what it got.
        QVERIFY(damaged.readable > 0);
        if (!sortSql.isEmpty()) {
            GroupDatabase db = OpenGroupDatabase();
            // The statement has no WHERE clause and so sets the order of every group in the file.
            // The connection is local to this block and is gone before the form opens.
            QVERIFY(db.connection().execute("UPDATE [Groups] SET [SortSQL] = ?", {sortSql}));
        }
        GroupManagerForm form(&fx.dialogs);
        choose(form, "Damaged");
        // The same number has to appear in the message, in the grid and in the total label, so
        // that none of them suggests a complete group.
        const int shown = anyRead ? damaged.readable : 0;
        const QStringList messages = fx.prompts.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(
                     QLatin1String("The recipient database could not be read (")),
                 qPrintable(messages.first()));
        QVERIFY(messages.first().endsWith(
            QStringLiteral("Only the first %1 recipients of the group are shown.").arg(shown)));
        QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);
        QCOMPARE(form.manager().grid().recipientRows(), shown);
        QCOMPARE(total(form)->text(), QString::number(shown));
        QVERIFY(!form.manager().isReading());
    }

    // A stored order that is no list of the recipients' columns (one that backtracks
    // inside a call, one whose calls cost the product of two lengths) lists the group in
    // the database's order, and the window says why once.
    void costlyOrderListsTheGroupAndSaysWhyOnce_data()
    {
        QTest::addColumn<QString>("sortSql");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("reason");
        // The two orders fail in different ways but must be refused with the same reason. The rows
        // column says how many recipients the group gets: 1 here and 2000 below.
        QTest::newRow("backtracking") << GroupDatabaseFixture::backtrackingOrder() << 1
                                      << "it is not a list of the recipients' columns";
        QTest::newRow("ltrim") << GroupDatabaseFixture::costlyOrder() << 2000
                               << "it is not a list of the recipients' columns";
    }

    void costlyOrderListsTheGroupAndSaysWhyOnce()
    {
        QFETCH(QString, sortSql);
        QFETCH(int, rows);
        QFETCH(QString, reason);
        QTemporaryDir temp;
        // The temp folder is a setting shared by the whole process, so it is put back at the end
        // of the test.
        Folders::setTempFolder(temp.path());
        RecipientWindowsFixture fx;
        QStringList emails;
        {
            GroupDatabase db = OpenGroupDatabase();
            // Keeps the addresses in the order they were added. The grid must show exactly this
            // order once the stored one has been refused.
            emails = fx.addRecipients(db, fx.group("Costly", sortSql), rows);
        }
        GroupManagerForm form(&fx.dialogs);
        choose(form, "Costly");
        QCOMPARE(column(form.manager().grid(), 3), emails);
        QCOMPARE(total(form)->text(), QString::number(rows));
        const QString said = QStringLiteral("The stored order of the group \"Costly\" cannot be "
                                            "used (%1). Its recipients are taken in the order "
                                            "of the database.")
                                 .arg(reason);
        QCOMPARE(fx.prompts.messages(), QStringList(said));
        QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);
        // Read again: the same rows, and nothing said twice.
        choose(form, "Costly");
        QCOMPARE(column(form.manager().grid(), 3), emails);
        // The messages are not cleared between the two reads, so still finding exactly one shows
        // that the second read stayed silent.
        QCOMPARE(fx.prompts.messages(), QStringList(said));
        // Has to come before the temporary folder is removed at the end of the scope; otherwise
        // later tests would be pointed at a folder that is gone.
        Folders::setTempFolder(QString());
    }

    // A group list whose read fails part-way lists the groups read and says so.
    void damagedGroupListIsSaidToBeCut()
    {
        RecipientWindowsFixture fx;
        {
            GroupDatabase db = OpenGroupDatabase();
            // The 300 inserts share one transaction, so they are written together instead of being
            // committed one by one. The connection closes at the end of the block, before the file
            // is damaged.
            db.BeginTransaction();
            for (int i = 0; i < 300; ++i)
                db.InsertGroup(
                    QStringLiteral("Group with a name long enough to fill pages %1").arg(i));
            db.CommitTransaction();
        }
        const int readable = damageTable(fx.fileName(), GroupDatabase::password(), "Groups");
        QVERIFY(readable > 0);
        // The constructor already loads the groups, so the list is filled and the message raised
        // without show() being called.
        GroupManagerForm form(&fx.dialogs);
        QCOMPARE(groupList(form)->count(), readable);
        const QStringList messages = fx.prompts.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(
                     QLatin1String("The recipient database could not be read (")),
                 qPrintable(messages.first()));
        QVERIFY(messages.first().endsWith(QLatin1String("Not every group can be listed.")));
    }

    void readFollowsTheGroupsOrdering()
    {
        RecipientWindowsFixture fx;
        // The second argument is the order stored with the group, here by last name from Z to A.
        const qint64 id = fx.group("Sorted", QStringLiteral("[G-LastName] DESC"));
        fx.addRecipient(id, "a@example.com", "A", "Adams");
        fx.addRecipient(id, "c@example.com", "C", "Clark");
        fx.addRecipient(id, "b@example.com", "B", "Brown");
        GroupManagerForm form(&fx.dialogs);
        choose(form, "Sorted");
        QCOMPARE(column(form.manager().grid(), 2), QStringList({"Clark", "Brown", "Adams"}));

        // An added recipient stands at the bottom until the group is read again.
        fx.dialogs.add = [&](GroupManager &) {
            // Stands in for the add dialog. It stores the recipient itself and then hands the
            // result back through the global flag and the Saved values, from which the new grid
            // row is made without reading the group again.
            fx.addRecipient(id, "z@example.com", "Z", "Zorn");
            RecipientAdded = true;
            SavedFirstName = "Z";
            SavedLastName = "Zorn";
            SavedEmail = "z@example.com";
        };
        button(form, "AddButton")->click();
        // By the stored order Zorn would come first. Standing last shows that the row was
        // appended, and its number and colour must still continue the sequence: row 4 is even, so
        // Yellow.
        QCOMPARE(column(form.manager().grid(), 2),
                 QStringList({"Clark", "Brown", "Adams", "Zorn"}));
        QCOMPARE(column(form.manager().grid(), 0), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(form.manager().grid().background(4), Yellow);
        QCOMPARE(total(form)->text(), QStringLiteral("4"));
        choose(form, "Sorted");
        QCOMPARE(column(form.manager().grid(), 2),
                 QStringList({"Zorn", "Clark", "Brown", "Adams"}));
    }

    // A stored ordering that names a collation orders the grid by it.
    void readFollowsAnOrderingBeyondColumnLists_data()
    {
        QTest::addColumn<QString>("sortSql");
        QTest::addColumn<QStringList>("lastNames");
        // Binary collation compares character codes, and capitals come before small letters: "C"
        // is 67 and "a" is 97, so Clark leads.
        QTest::newRow("collate binary") << "[G-LastName] COLLATE BINARY"
                                        << QStringList({"Clark", "adams", "brown"});
        // With case ignored and the order reversed, the names run c, b, a. Clark leads here too,
        // but the other two change places.
        QTest::newRow("collate nocase desc") << "[G-LastName] COLLATE NOCASE DESC"
                                             << QStringList({"Clark", "brown", "adams"});
    }

    void readFollowsAnOrderingBeyondColumnLists()
    {
        QFETCH(QString, sortSql);
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Sorted", sortSql);
        fx.addRecipient(id, "a@example.com", "A", "adams");
        fx.addRecipient(id, "c@example.com", "C", "Clark");
        fx.addRecipient(id, "b@example.com", "B", "brown");
        GroupManagerForm form(&fx.dialogs);
        choose(form, "Sorted");
        // QTEST compares with the value that the current data row holds in the column named here.
        QTEST(column(form.manager().grid(), 2), "lastNames");
    }

    void deletingARecipientRenumbers()
    {
        RecipientWindowsFixture fx;
        const auto [id, other] = fx.friendsAndOther();
        GroupManagerForm form(&fx.dialogs);
        choose(form, "Friends");
        RecipientGridModel &grid = form.manager().grid();

        grid.setCurrentRow(2);
        fx.prompts.answerMessage(MessageAnswer::No);
        button(form, "DeleteButton")->click();
        QCOMPARE(fx.prompts.messages(),
                 QStringList("Are you sure you want to delete 'b@example.com'?"));
        QCOMPARE(fx.prompts.asked().last().icon, MessageIcon::Question);
        // Enter on the question deletes nothing.
        QCOMPARE(fx.prompts.asked().last().defaultAnswer, MessageAnswer::No);
        QCOMPARE(grid.recipientRows(), 3);

        fx.prompts.clear();
        fx.prompts.answerMessage(MessageAnswer::Yes);
        button(form, "DeleteButton")->click();
        QCOMPARE(column(grid, 0), QStringList({"1", "2"}));
        QCOMPARE(column(grid, 3), QStringList({"a@example.com", "c@example.com"}));
        QCOMPARE(grid.background(2), Yellow);
        QCOMPARE(total(form)->text(), QStringLiteral("2"));
        QCOMPARE(fx.emails(id), QStringList({"a@example.com", "c@example.com"}));
        QCOMPARE(fx.emails(other), QStringList("b@example.com"));

        // The last ones: header row alone, disabled, "0", the group still shown.
        fx.prompts.answerMessage(MessageAnswer::Yes);
        // No row is chosen between these clicks, so a deletion must leave a valid current row
        // behind for the next one to act on.
        button(form, "DeleteButton")->click();
        fx.prompts.answerMessage(MessageAnswer::Yes);
        button(form, "DeleteButton")->click();
        QCOMPARE(grid.rows(), 1);
        QVERIFY(!form.grid()->isEnabled());
        QCOMPARE(total(form)->text(), QStringLiteral("0"));
        QCOMPARE(groupList(form)->currentText(), QStringLiteral("Friends"));
        QVERIFY(fx.emails(id).isEmpty());
    }

    void failedDeletionLeavesTheGrid()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "a@example.com");
        fx.addRecipient(id, "b@example.com");
        GroupManagerForm form(&fx.dialogs);
        choose(form, "Friends");
        // Makes deletions from the Emails table fail. The user has confirmed, but the grid may
        // drop the row only if the database did.
        fx.failOn("DELETE", "Emails");
        fx.prompts.answerMessage(MessageAnswer::Yes);
        button(form, "DeleteButton")->click();
        QCOMPARE(form.manager().grid().recipientRows(), 2);
        QCOMPARE(total(form)->text(), QStringLiteral("2"));
        QCOMPARE(fx.prompts.messages().size(), 1);  // the question, and no failure shown

        fx.failOn("DELETE", "Groups");
        fx.prompts.answerMessage(MessageAnswer::Yes);
        button(form, "DeleteGroupButton")->click();
        QCOMPARE(groupList(form)->count(), 1);
        // A successful deletion clears the choice, as deleteGroupRefillsBothLists shows; a failed
        // one must leave the group chosen and its recipients listed.
        QCOMPARE(groupList(form)->currentText(), QStringLiteral("Friends"));
        QCOMPARE(form.manager().grid().recipientRows(), 2);
    }

    void deleteGroupRefillsBothLists()
    {
        RecipientWindowsFixture fx;
        const qint64 a = fx.group("Alpha");
        const qint64 b = fx.group("Beta");
        fx.group("Gamma");
        fx.addRecipient(a, "same@example.com");
        fx.addRecipient(b, "same@example.com");
        fx.addRecipient(b, "only@example.com");
        fx.to.names = {"Alpha", "Beta", "Gamma"};
        // Index 2 is "Gamma". Once "Beta" is gone it moves to index 1, which is why the check
        // further down compares the text and not the index.
        fx.to.current = 2;
        GroupManagerForm form(&fx.dialogs);
        choose(form, "Beta");

        fx.prompts.answerMessage(MessageAnswer::No);
        button(form, "DeleteGroupButton")->click();
        QCOMPARE(fx.prompts.messages(), QStringList("Are you sure you want to delete 'Beta'?"));
        QCOMPARE(groupList(form)->count(), 3);
        QCOMPARE(fx.prompts.asked().last().defaultAnswer, MessageAnswer::No);

        fx.prompts.answerMessage(MessageAnswer::Yes);
        button(form, "DeleteGroupButton")->click();
        QCOMPARE(groupList(form)->count(), 2);
        QCOMPARE(groupList(form)->itemText(1), QStringLiteral("Gamma"));
        QCOMPARE(groupList(form)->currentIndex(), -1);
        QCOMPARE(fx.to.names, QStringList({"Alpha", "Gamma"}));
        // The group chosen as To is kept.
        QCOMPARE(fx.to.currentText(), QStringLiteral("Gamma"));
        QCOMPARE(form.manager().grid().rows(), 1);
        QVERIFY(!form.grid()->isEnabled());
        QCOMPARE(total(form)->text(), QStringLiteral("0"));
        // The recipients go with their group, while the equal address stored under "Alpha" stays.
        QVERIFY(fx.emails(b).isEmpty());
        QCOMPARE(fx.emails(a), QStringList("same@example.com"));

        // With no group left both lists are empty.
        for (const char *g : {"Alpha", "Gamma"}) {
            // The choice is cleared after every deletion, so the next group has to be chosen again
            // before its button is clicked.
            choose(form, g);
            fx.prompts.answerMessage(MessageAnswer::Yes);
            button(form, "DeleteGroupButton")->click();
        }
        QCOMPARE(groupList(form)->count(), 0);
        QVERIFY(fx.to.names.isEmpty());
        QCOMPARE(fx.to.current, -1);
    }

    // An older version could store "Beta" and "BETA" both: each name stands for its own
    // group, and deleting one leaves the other and its recipients.
    void groupsNamedAlikeInOtherLetters()
    {
        RecipientWindowsFixture fx;
        GroupDatabase db = OpenGroupDatabase();
        // Stores the name without the check that would refuse a second one differing only in case.
        // A result of 0 would mean that nothing was stored, as the next line verifies.
        const qint64 beta = fx.addGroupUnchecked(db, "Beta");
        QVERIFY(fx.addGroupUnchecked(db, "BETA") != 0);
        db.Close();
        const QStringList betas{"a@example.com", "b@example.com"};
        for (const QString &email : betas)
            fx.addRecipient(beta, email);
        fx.to.names = {"Beta", "BETA"};
        GroupManagerForm form(&fx.dialogs);

        // "BETA" has no recipients of its own. A lookup that ignored case could find the two of
        // "Beta" and show them here.
        choose(form, "BETA");
        QCOMPARE(form.manager().grid().recipientRows(), 0);
        QCOMPARE(total(form)->text(), QStringLiteral("0"));
        choose(form, "Beta");
        QCOMPARE(column(form.manager().grid(), 3), betas);

        choose(form, "BETA");
        fx.prompts.answerMessage(MessageAnswer::Yes);
        button(form, "DeleteGroupButton")->click();
        QCOMPARE(fx.prompts.messages(), QStringList("Are you sure you want to delete 'BETA'?"));
        QCOMPARE(groupList(form)->count(), 1);
        QCOMPARE(groupList(form)->itemText(0), QStringLiteral("Beta"));
        // The other window's list must lose the exact name only; removing by a match that ignores
        // case would empty it.
        QCOMPARE(fx.to.names, QStringList("Beta"));
        QCOMPARE(fx.emails(beta), betas);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("message");
        const QString noGroup = "Please specify a group.";
        const QString empty = "The selected group does not contain any recipients.";
        // All six need a chosen group, so they share one message.
        for (const char *b : {"RenameGroupButton", "DeleteGroupButton", "AddButton",
                              "ModifyButton", "DeleteButton", "SearchButton"})
            QTest::addRow("%s without a group", b) << "" << b << noGroup;
        // Only the buttons that work on an existing recipient refuse an empty group. Adding to it,
        // renaming it and deleting it stay possible, so those buttons are not listed.
        for (const char *b : {"ModifyButton", "DeleteButton", "SearchButton"})
            QTest::addRow("%s on an empty group", b) << "Empty" << b << empty;
    }

    void refusals()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, buttonName);
        QFETCH(QString, message);
        RecipientWindowsFixture fx;
        fx.group("Empty");
        GroupManagerForm form(&fx.dialogs);
        form.show();
        // An empty name in the data means that no group is chosen at all, which is different from
        // choosing the group called "Empty".
        if (!chosen.isEmpty())
            choose(form, chosen);
        button(form, buttonName.toLatin1())->click();
        QCOMPARE(fx.prompts.messages(), QStringList(message));
        QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);
        QVERIFY(fx.dialogs.opened.isEmpty());
        QCOMPARE(fx.to.names, QStringList());
    }

    void gridRowsAreOneWideAndDoubleClickModifies()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "a@example.com", "Ann");
        fx.addRecipient(id, "b@example.com", "Bob");
        GroupManagerForm form(&fx.dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // On a grid with the header row alone a double click does nothing.
        QTest::mouseDClick(form.grid()->viewport(), Qt::LeftButton);
        QVERIFY(fx.dialogs.opened.isEmpty());

        choose(form, "Friends");
        QTableView *view = form.grid();
        // View row 1 is grid row 2, which holds Bob; the click tests below rely on this shift by
        // one.
        const QRect second = view->visualRect(view->model()->index(1, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(form.manager().grid().currentRow(), 2);
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        // Columns 1 to 3 are selected; the number in column 0 is not part of the selection.
        QCOMPARE(selected.size(), 3);  // the data columns of one row
        for (const QModelIndex &i : selected)
            QCOMPARE(i.row(), 1);

        // Dragging with the left button moves the current row with the mouse; the
        // selection stays one row wide.
        const QRect first = view->visualRect(view->model()->index(0, 1));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseMove(view->viewport(), first.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(form.manager().grid().currentRow(), 1);
        QCOMPARE(view->selectionModel()->selectedRows(1).size(), 1);
        // The drag left the first recipient current, so the second is clicked again to have Bob
        // current before the double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());

        // Stands in for the modify dialog. It receives the grid whose current row is to be edited
        // and returns the new values through the same globals as the add dialog, so only the row
        // on screen changes here, not the database.
        fx.dialogs.modify = [](GroupManager &, RecipientGridModel &source) {
            QCOMPARE(source.currentEmail(), QStringLiteral("b@example.com"));
            RecipientModified = true;
            SavedFirstName = "Robert";
            SavedLastName = "Brown";
            SavedEmail = "rb@example.com";
        };
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(fx.dialogs.opened, QStringList("RecipientModify"));
        const RecipientGridModel &grid = form.manager().grid();
        QCOMPARE(grid.text(2, 0), QStringLiteral("2"));
        QCOMPARE(grid.text(2, 1), QStringLiteral("Robert"));
        QCOMPARE(grid.text(2, 3), QStringLiteral("rb@example.com"));
        QCOMPARE(grid.background(2), Yellow);
    }

    void searchAndImportTheirAftermath()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "a@example.com");
        GroupManagerForm form(&fx.dialogs);
        choose(form, "Friends");
        button(form, "SearchButton")->click();
        QCOMPARE(fx.dialogs.opened, QStringList("RecipientSearch"));
        // The search leaves no group chosen, and the grid and total go back to the state of a
        // freshly opened window.
        QCOMPARE(groupList(form)->currentIndex(), -1);
        QCOMPARE(form.manager().grid().rows(), 1);
        QCOMPARE(total(form)->text(), QStringLiteral("0"));

        // A completed import reads the chosen group again; without one, nothing.
        fx.dialogs.import = [&](GroupManager &) {
            // Adds a recipient on every call, including the one made while no group is chosen.
            fx.addRecipient(id, "new@example.com");
            ImportDone = true;
        };
        button(form, "ImportButton")->click();
        QCOMPARE(form.manager().grid().rows(), 1);
        choose(form, "Friends");
        button(form, "ImportButton")->click();
        QCOMPARE(form.manager().grid().rows(), 4);
        button(form, "ExportButton")->click();
        QCOMPARE(fx.dialogs.opened, QStringList({"RecipientSearch", "RecipientImport",
                                                 "RecipientImport", "RecipientExport"}));
        QVERIFY(fx.prompts.asked().isEmpty());
    }

    void importAndExportNeedAGroup()
    {
        RecipientWindowsFixture fx;
        // The database holds no groups here. That is a different refusal from having groups with
        // none chosen, where searchAndImportTheirAftermath sees the import window open.
        GroupManagerForm form(&fx.dialogs);
        button(form, "ImportButton")->click();
        button(form, "ExportButton")->click();
        QCOMPARE(fx.prompts.messages(),
                 QStringList({"There is no group to import the data to.",
                              "There is no group to export the data from."}));
        QVERIFY(fx.dialogs.opened.isEmpty());
    }

    void programDialogsRunTheChainsWindows()
    {
        RecipientWindowsFixture fx;
        fx.group("Friends");
        GroupManagerForm form;  // the program's own dialogs, each shown modally
        form.show();
        // Holds what to do with the modal dialogs to come. A click does not return until its
        // dialog has closed, so the answer has to be pushed before the click.
        ModalAnswers answers;

        answers.push([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("New Group"));
            QTest::keyClicks(d->findChild<QLineEdit *>("GroupNameTextBox"), "Clients");
            d->findChild<QPushButton *>("OKButton")->click();
        });
        button(form, "NewGroupButton")->click();
        QCOMPARE(groupList(form)->count(), 2);

        choose(form, "Friends");
        answers.push([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Add Recipient"));
            auto *email = d->findChild<QLineEdit *>("EmailTextBox");
            QTest::keyClicks(email, "ann@example.com");
            QTest::keyClicks(d->findChild<QLineEdit *>("FirstNameTextBox"), "Ann");
            // Return in the address field must confirm the dialog, as the OK button does in the
            // other steps. It is pressed last because the values are taken at that moment.
            QTest::keyClick(email, Qt::Key_Return);
        });
        button(form, "AddButton")->click();
        QCOMPARE(form.manager().grid().text(1, 1), QStringLiteral("Ann"));

        answers.push([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Modify Recipient"));
            auto *first = d->findChild<QLineEdit *>("FirstNameTextBox");
            // The editor has to open with the stored values, so the name typed in the previous
            // step must already be there.
            QCOMPARE(first->text(), QStringLiteral("Ann"));
            first->setText("Anna");
            d->findChild<QPushButton *>("OKButton")->click();
        });
        button(form, "ModifyButton")->click();
        QCOMPARE(form.manager().grid().text(1, 1), QStringLiteral("Anna"));

        answers.push([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Search Recipient"));
            d->findChild<QPushButton *>("CloseButton")->click();
        });
        button(form, "SearchButton")->click();
        // Closing the search window without searching is enough to clear the choice, so the import
        // that follows runs with no group chosen.
        QCOMPARE(groupList(form)->currentIndex(), -1);

        answers.push([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Import Recipients"));
            d->reject();
        });
        button(form, "ImportButton")->click();
        // An answer left over would mean that one of the dialogs did not open.
        QVERIFY(answers.empty());
        QVERIFY(fx.prompts.asked().isEmpty());
    }

    void programDialogsOpenTheTransferWindowsByName()
    {
        RecipientWindowsFixture fx;
        fx.group("Friends");
        QStringList opened;
        // The function returns a reference, so the hook can be replaced by assignment. The
        // replacement records the window's name and reports a finished import without showing
        // anything.
        ModalRecipientDialogs::transferWindowOpener() = [&](const QString &name) {
            opened << name;
            ImportDone = true;
        };
        // Both hooks write to the same list. Expecting exactly two names therefore also rules out
        // that a window is opened once by each way.
        FormRegistry::setRunner([&](const QString &name, QDialog *) {
            opened << name;
            return int(QDialog::Rejected);
        });
        GroupManagerForm form;  // the program's own dialogs
        form.manager().chooseGroup(0);
        form.findChild<QPushButton *>("ImportButton")->click();
        form.findChild<QPushButton *>("ExportButton")->click();
        // The hooks outlive the test but refer to its local list, so they must be taken out before
        // it goes.
        FormRegistry::setRunner(nullptr);
        ModalRecipientDialogs::transferWindowOpener() = nullptr;
        QCOMPARE(opened, QStringList({"RecipientImportForm", "RecipientExportForm"}));
        // Both calls reported a finished import, which has the chosen group read again; the choice
        // must survive that.
        QCOMPARE(groupList(form)->currentText(), QStringLiteral("Friends"));
    }

    void readingDisablesAllButClose()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Big");
        fx.addNumberedRecipients(id, 500);
        GroupManagerForm form(&fx.dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The window keeps its size and the grid its place; the bar lies over the
        // grid's top edge, as wide as the grid.
        const QSize size = form.size();
        const QRect gridPlace = form.grid()->geometry();
        int turns = 0;
        int lastValue = 0;
        auto *bar = form.findChild<QProgressBar *>(QStringLiteral("ProgressBar"));
        // With no time allowed between turns, the read hands over control after each row, which
        // makes the number of turns predictable.
        form.manager().setTimeSlice(0);
        // Replaces what the manager does when it hands over control, so the checks run in the
        // middle of a read and not after it.
        form.manager().setYield([&] {
            // Every turn the window shows the reading state; the bar is busy while the
            // group is counted, then moves up to the group's size.
            ++turns;
            QVERIFY(bar->isVisible());
            // A maximum of 0 is how QProgressBar shows a busy state without a value, so progress
            // is compared only once the count is known.
            if (bar->maximum() > 0) {
                QVERIFY(bar->value() >= lastValue);
                lastValue = bar->value();
            }
            // The checks of layout and enabled state run in the first turn only; later turns just
            // follow the bar.
            if (turns > 1)
                return;
            // Layout changes are posted as events. Without handling them first, the sizes below
            // would be the old ones and the check would prove nothing.
            QCoreApplication::processEvents();
            QCOMPARE(form.size(), size);
            QCOMPARE(form.grid()->geometry(), gridPlace);
            QCOMPARE(bar->geometry().topLeft(), gridPlace.topLeft());
            QCOMPARE(bar->width(), gridPlace.width());
            QCOMPARE(total(form)->text(), QStringLiteral("Reading Group"));
            QCOMPARE(total(form)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
            QVERIFY(!groupList(form)->isEnabled());
            QVERIFY(!button(form, "AddButton")->isEnabled());
            QVERIFY(!button(form, "ImportButton")->isEnabled());
            // Close has to stay usable, since it is the way to stop a long read, as the next test
            // does.
            QVERIFY(button(form, "CloseButton")->isEnabled());
            QVERIFY(!form.findChild<QLabel *>(QStringLiteral("NameLabel"))->isEnabled());
            QVERIFY(!form.grid()->isVisible());
        });
        choose(form, "Big");
        QVERIFY(turns >= 500);  // the read gives a turn per row here
        QCOMPARE(bar->maximum(), 500);
        // The bar ends full; whether a turn saw it so depends on when the count, made
        // beside the read, came in.
        QCOMPARE(bar->value(), 500);
        QVERIFY(lastValue <= 500);
        QCOMPARE(form.manager().grid().recipientRows(), 500);
        QCOMPARE(total(form)->text(), QStringLiteral("500"));
        QVERIFY(groupList(form)->isEnabled() && button(form, "AddButton")->isEnabled());
        QVERIFY(form.grid()->isVisible() && form.grid()->isEnabled());
        // Lets the layout settle again after the bar has gone and the grid is back, before the
        // sizes are compared.
        QCoreApplication::processEvents();
        QCOMPARE(form.size(), size);
        QCOMPARE(form.grid()->geometry(), gridPlace);
    }

    void closingDuringAReadStopsIt_data()
    {
        QTest::addColumn<int>("closeAt");
        // The group is counted beside the read, on a thread of its own: early on the
        // count still goes, and the close stops it too.
        QTest::newRow("while counting") << 10;
        QTest::newRow("while reading the rows") << 150;
    }

    void closingDuringAReadStopsIt()
    {
        QFETCH(int, closeAt);
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Big");
        fx.addNumberedRecipients(id, 300);
        // Created on the heap so that it can be deleted in the middle of the test, with the checks
        // on what is left behind following it.
        auto *form = new GroupManagerForm(&fx.dialogs);
        form->show();
        int turns = 0;
        form->manager().setTimeSlice(0);
        // Takes the place of the manager's own event handling, so it must process the events
        // itself. The close is made from inside the read, while choose() has not yet returned.
        form->manager().setYield([&] {
            // The user presses Close while the connection is open.
            if (++turns == closeAt)
                button(*form, "CloseButton")->click();
            QCoreApplication::processEvents();
        });
        choose(*form, "Big");
        // No turn is given after the one with the close; a read that went on would raise the
        // number further.
        QCOMPARE(turns, closeAt);
        QVERIFY(!form->isVisible());
        QVERIFY(!form->manager().isReading());
        // Fewer rows than stored shows that the read was cut short and not merely finished behind
        // a hidden window.
        QVERIFY(form->manager().grid().recipientRows() < 300);
        delete form;
        QCOMPARE(GroupManager::current(), nullptr);
        // The connection was let go: the file can be written at once.
        GroupDatabase db = OpenGroupDatabase();
        QVERIFY(db.InsertGroup("After"));
    }

    void alternateRowColoursOnAnyModel()
    {
        // A bare model is enough here: the colouring works on the data and needs neither window
        // nor database.
        RecipientGridModel grid;
        FG_AlternateRowColors(grid, Yellow, Orange);  // header alone: nothing to paint
        QCOMPARE(grid.rows(), 1);
        grid.append(GridRecipient{"a", "b", "c"});
        grid.append(GridRecipient{"d", "e", "f"});
        // Appending a row does not colour it, so the colours have to be applied again after rows
        // are added.
        QVERIFY(!grid.background(1).isValid());
        FG_AlternateRowColors(grid, Yellow, Orange);
        // The first recipient gets the last colour passed and the second the one before it, so the
        // order of the arguments matters.
        QCOMPARE(grid.background(1), Orange);
        QCOMPARE(grid.background(2), Yellow);

        // Any other grid, such as the history window's: the fixed first column is left.
        QStandardItemModel history(3, 4);
        FG_AlternateRowColors(history, Yellow, Orange);
        for (int r = 0; r < 3; ++r) {
            QVERIFY(!history.index(r, 0).data(Qt::BackgroundRole).isValid());
            for (int c = 1; c < 4; ++c)
                QCOMPARE(history.index(r, c).data(Qt::BackgroundRole).value<QColor>(),
                         r % 2 == 0 ? Orange : Yellow);
        }
    }
};

// Supplies main() with an application object, which the widgets need. The include after it brings
// in the code moc generates for the class, which is required because the class is declared in a
// source file and not in a header.
QTEST_MAIN(GroupManagerTest)
#include "tst_groupmanager.moc"
