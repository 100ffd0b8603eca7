/*
 * Checks how a group gets its name, for a new group and for a rename, at three levels:
 * GroupNaming::accept called directly, GroupNameKeyFilter on a bare line edit, and GroupNameForm
 * driven through its keys and buttons. Tests that need a manager store their groups through the
 * fixture first, then load a GroupManager and choose group 0, so a rename has a group to work on.
 * Results are read back from the recorded prompts, the manager's list, the fixture's `to` list and
 * the database.
 */
#include "RecipientWindowsFixture.h"

#include "recipients/GroupNameForm.h"
#include "recipients/GroupNameKeyFilter.h"
#include "recipients/GroupNaming.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// addColumn and QFETCH need both enums known to Qt's meta-type system. The macro has to stand at
// global scope, ahead of the first use in the class.
Q_DECLARE_METATYPE(GroupNaming::Mode)
Q_DECLARE_METATYPE(GroupNaming::Outcome)

class GroupNamesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with checksInTheirOrder() by the _data suffix and runs that slot once per
    // row. The column names must match the names given to QFETCH there.
    void checksInTheirOrder_data()
    {
        QTest::addColumn<GroupNaming::Mode>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<GroupNaming::Outcome>("outcome");
        using M = GroupNaming::Mode;
        using O = GroupNaming::Outcome;
        // These texts are compared whole with the recorded prompts, so a change of wording, even
        // of a full stop, has to be made here as well.
        const QString empty = "Please enter a name.";
        const QString unchanged = "You didn't modify the group name.";
        const QString begins = "Group name cannot begin with space.";
        const QString ends = "Group name cannot end with space.";
        const QString exists = "A Group with the name you specified already exists. "
                               "Specify a different name.";
        // The manager lists "Sales" and "North"; a rename works on "Sales".
        QTest::newRow("new empty") << M::New << "" << empty << O::RefusedFocusName;
        QTest::newRow("rename empty") << M::Rename << "" << empty << O::RefusedFocusName;
        // "Sales" is also in the manager's list, so this message rather than the duplicate one
        // shows that the unchanged check runs first.
        QTest::newRow("rename unchanged") << M::Rename << "Sales" << unchanged << O::Refused;
        // Three blanks break the rule for the first character and the one for the last. Only the
        // first is reported, and the name is not trimmed to an empty one.
        QTest::newRow("blanks only") << M::New << "   " << begins << O::RefusedFocusName;
        QTest::newRow("leading blank") << M::New << " East" << begins << O::RefusedFocusName;
        QTest::newRow("rename leading blank")
            << M::Rename << " Sales" << begins << O::RefusedFocusName;
        QTest::newRow("trailing blank") << M::New << "East " << ends << O::RefusedFocusName;
        QTest::newRow("new duplicate lower") << M::New << "sales" << exists << O::Refused;
        QTest::newRow("new duplicate upper") << M::New << "SALES" << exists << O::Refused;
        // "SALES" is not the same text as "Sales", so it passes the unchanged check, then meets
        // its own group in the duplicate check, which ignores case. A rename that alters only the
        // case is therefore refused.
        QTest::newRow("rename to other case") << M::Rename << "SALES" << exists << O::Refused;
        QTest::newRow("rename to another group") << M::Rename << "north" << exists << O::Refused;
        // An empty message stands for no prompt at all.
        QTest::newRow("new accepted") << M::New << "North-East 2" << "" << O::Done;
        QTest::newRow("rename accepted") << M::Rename << "Sales Team" << "" << O::Done;
    }

    void checksInTheirOrder()
    {
        QFETCH(GroupNaming::Mode, mode);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(GroupNaming::Outcome, outcome);
        RecipientWindowsFixture fx;
        fx.group("Sales");
        fx.group("North");
        GroupManager manager(fx.dialogs);
        manager.load();
        // Index 0 is "Sales", the name that the rename rows are measured against.
        manager.chooseGroup(0);

        GroupNaming naming(mode, manager);
        QCOMPARE(naming.accept(name), outcome);
        // The whole list is compared, so a name that breaks several rules must still give exactly
        // one message.
        QCOMPARE(fx.prompts.messages(), message.isEmpty() ? QStringList() : QStringList(message));
        if (!message.isEmpty()) {
            QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);
            // A refusal must leave both the manager's copy and the table as they were.
            QCOMPARE(manager.groupNames(), QStringList({"Sales", "North"}));
            QCOMPARE(fx.walk(OpenGroupDatabase().ListGroupNames(), "GroupName"),
                     QStringList({"Sales", "North"}));
        }
    }

    // A name stored since the manager read its list (another copy, a list older than
    // the table) is found by the database's own check, in either dialog.
    void nameStoredSinceTheListWasReadIsRefused_data()
    {
        QTest::addColumn<GroupNaming::Mode>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("new") << GroupNaming::Mode::New << "sales team";
        QTest::newRow("rename") << GroupNaming::Mode::Rename << "SALES TEAM";
    }

    void nameStoredSinceTheListWasReadIsRefused()
    {
        QFETCH(GroupNaming::Mode, mode);
        QFETCH(QString, name);
        RecipientWindowsFixture fx;
        fx.group("Sales");
        GroupManager manager(fx.dialogs);
        manager.load();
        manager.chooseGroup(0);
        // This has to come after load(): the manager still knows only "Sales", so its own list has
        // nothing against "sales team".
        fx.group("Sales Team");

        GroupNaming naming(mode, manager);
        QCOMPARE(naming.accept(name), GroupNaming::Outcome::Refused);
        QCOMPARE(fx.prompts.messages(),
                 QStringList("A Group with the name you specified already exists. "
                             "Specify a different name."));
        QCOMPARE(fx.walk(OpenGroupDatabase().ListGroupNames(), "GroupName"),
                 QStringList({"Sales", "Sales Team"}));
        // The refusal does not make the manager read its list again.
        QCOMPARE(manager.groupNames(), QStringList("Sales"));
    }

    void keyFilterLetsOnlyNameCharactersIn()
    {
        // A box without the filter shows whether pasting works here at all. If it does not, the
        // paste checks further down would pass without proving anything.
        QLineEdit plain;
        QGuiApplication::clipboard()->setText("pasted!");
        QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
        if (plain.text() != QLatin1String("pasted!"))
            QSKIP("this platform has no clipboard to paste from");

        QLineEdit box;
        new GroupNameKeyFilter(&box);
        QTest::keyClicks(&box, "x!y");
        QCOMPARE(box.text(), QStringLiteral("xy"));
        // Blank, "A", "-" and "9" get in, while "_", "." and "@" are dropped, so "xy" becomes "xy
        // A-9".
        QTest::keyClicks(&box, " A-9_.@");
        QCOMPARE(box.text(), QStringLiteral("xy A-9"));
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QStringLiteral("xy A-"));
        // With the cursor at the start, Delete takes the "x" and leaves "y A-".
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClick(&box, Qt::Key_Delete);
        QCOMPARE(box.text(), QStringLiteral("y A-"));
        // Delete as platforms that give it the text DEL send it.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        // DEL is no name character, so a filter that judged this event by its text alone would
        // swallow the key. It must remove the "y" instead.
        QApplication::sendEvent(&box, &del);
        QCOMPARE(box.text(), QStringLiteral(" A-"));
        QTest::keyClick(&box, Qt::Key_End);
        // The filter passes a name with a leading blank, since it judges single characters. Where
        // a blank may stand is for GroupNaming to decide.
        QTest::keyClicks(&box, "y");
        QCOMPARE(box.text(), QStringLiteral(" A-y"));
        // setText() sends no key events, so it gives a known start whatever the filter does.
        box.setText("y A-");

        // Paste is refused by any way in; copy and cut leave the box alone too.
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::mouseClick(&box, Qt::MiddleButton);
        // Cut needs a selection, otherwise the text would survive Ctrl+X even without the filter.
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(box.text(), QStringLiteral("y A-"));
        // No context menu and no drops close the ways in that involve no key press.
        QCOMPARE(box.contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(!box.acceptDrops());
    }

    void newGroupFormAppendsToBothLists()
    {
        RecipientWindowsFixture fx;
        fx.addRecipient(fx.group("Sales"), "a@example.com");
        fx.group("North");
        fx.to.names = {"Sales", "North"};
        // The two lists start on different groups, 1 here and 0 in the manager, so the checks
        // below can tell that each keeps its own choice.
        fx.to.current = 1;
        GroupManager manager(fx.dialogs);
        manager.load();
        manager.chooseGroup(0);

        GroupNameForm form(GroupNaming::Mode::New, manager);
        // The form must be shown, because QDialog passes Return on to its default button only
        // while that button is visible.
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("New Group"));
        QLineEdit *box = form.nameBox();
        QVERIFY(box->text().isEmpty());
        // Of 130 typed characters the box takes 128. It is then full, so it has to be cleared
        // before a real name is typed.
        QTest::keyClicks(box, QString(130, QLatin1Char('a')));
        QCOMPARE(box->text().size(), 128);
        box->clear();
        QTest::keyClicks(box, "West Coast");
        QTest::keyClick(box, Qt::Key_Return);  // OK is the default button

        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(manager.groupNames(), QStringList({"Sales", "North", "West Coast"}));
        QCOMPARE(manager.currentGroup(), QStringLiteral("Sales"));
        // The grid still holds the one recipient of "Sales": adding a group does not switch to it.
        QCOMPARE(manager.grid().recipientRows(), 1);
        QCOMPARE(fx.to.names, QStringList({"Sales", "North", "West Coast"}));
        QCOMPARE(fx.to.currentText(), QStringLiteral("North"));
        QVERIFY(OpenGroupDatabase().FindGroupId("West Coast").id != 0);
    }

    void renameFormRebuildsBothLists()
    {
        RecipientWindowsFixture fx;
        // The sort text and the recipient are there to show later that a rename keeps the group's
        // row and does not replace it with a new one.
        const qint64 id = fx.group("Sales", QStringLiteral("[G-Email] DESC"));
        fx.addRecipient(id, "a@example.com");
        fx.group("North");
        fx.to.names = {"Sales", "North"};
        fx.to.current = 0;
        GroupManager manager(fx.dialogs);
        manager.load();
        manager.chooseGroup(0);

        GroupNameForm form(GroupNaming::Mode::Rename, manager);
        QCOMPARE(form.windowTitle(), QStringLiteral("Rename Group"));
        QLineEdit *box = form.nameBox();
        QCOMPARE(box->text(), QStringLiteral("Sales"));
        // The rename box does not share the limit of 128 that the new group box has.
        QVERIFY(box->maxLength() > 128);
        box->setText("Sales");
        // This form is never shown, so the button is clicked directly rather than through Return.
        form.findChild<QPushButton *>("OKButton")->click();
        QCOMPARE(fx.prompts.messages(), QStringList("You didn't modify the group name."));
        // A refusal keeps the typed text, and the same form goes on to accept the next name.
        QCOMPARE(box->text(), QStringLiteral("Sales"));

        box->setText("Sales-EU");
        form.findChild<QPushButton *>("OKButton")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(manager.groupNames(), QStringList({"Sales-EU", "North"}));
        // After a rename the manager has no group chosen: only the header row is left, the grid is
        // disabled and the total is 0. The `to` list, in contrast, stays on the renamed group.
        QCOMPARE(manager.currentIndex(), -1);
        QCOMPARE(manager.grid().rows(), 1);
        QVERIFY(!manager.gridEnabled());
        QCOMPARE(manager.total(), 0);
        QCOMPARE(fx.to.names, QStringList({"Sales-EU", "North"}));
        QCOMPARE(fx.to.currentText(), QStringLiteral("Sales-EU"));
        const GroupLookup renamed = OpenGroupDatabase().FindGroupId("Sales-EU");
        // The same id, sort text and recipients under the new name mean that the row was updated
        // in place.
        QCOMPARE(renamed.id, id);
        QCOMPARE(renamed.sortSql.toString(), QStringLiteral("[G-Email] DESC"));
        QCOMPARE(fx.emails(id), QStringList("a@example.com"));
    }

    void cancelAndFailuresChangeNothing()
    {
        RecipientWindowsFixture fx;
        fx.group("Sales");
        fx.to.names = {"Sales"};
        GroupManager manager(fx.dialogs);
        manager.load();
        manager.chooseGroup(0);
        {
            GroupNameForm form(GroupNaming::Mode::New, manager);
            // The name would be acceptable, so only Cancel keeps it from being stored.
            QTest::keyClicks(form.nameBox(), "Other");
            form.findChild<QPushButton *>("CancelButton")->click();
            QCOMPARE(form.result(), int(QDialog::Rejected));
        }
        fx.failOn("INSERT", "Groups");
        // Done comes back although the checks below find nothing stored, so a caller cannot take
        // Done as proof of a write.
        QCOMPARE(GroupNaming(GroupNaming::Mode::New, manager).accept("Other"),
                 GroupNaming::Outcome::Done);
        fx.failOn("UPDATE", "Groups");
        QCOMPARE(GroupNaming(GroupNaming::Mode::Rename, manager).accept("Renamed"),
                 GroupNaming::Outcome::Done);
        // Both lists must still show the old state after the failed insert and the failed update,
        // or they would disagree with the table.
        QCOMPARE(manager.groupNames(), QStringList("Sales"));
        QCOMPARE(manager.currentGroup(), QStringLiteral("Sales"));
        QCOMPARE(fx.to.names, QStringList("Sales"));
        QCOMPARE(fx.walk(OpenGroupDatabase().ListGroupNames(), "GroupName"),
                 QStringList("Sales"));
        QVERIFY(fx.prompts.asked().isEmpty());
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(GroupNamesTest)
#include "tst_groupnames.moc"
