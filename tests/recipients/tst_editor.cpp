/*
 * Drives the recipient editor in its Add and Modify modes, mostly through the real form and in
 * places through the editor object beneath it. A test fills a temporary database, types into the
 * form and presses OK, then compares three things: the rows stored, the prompts shown, and the
 * global results that tell the manager what happened. The later tests make the database fail, by a
 * trigger, a damaged file or a full disk, and check that nothing is reported as stored and the
 * typed text survives.
 */
#include "RecipientWindowsFixture.h"
#include "support/DamagedGroup.h"
#include "support/FullDisk.h"

#include "recipients/GroupManagerForm.h"
#include "recipients/HelpTopic.h"
#include "recipients/RecipientEditorForm.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Compared whole with the recorded messages, so a change of wording in the editor has to be made
// here too.
const QString Duplicate = "A recipient with the email you specified already exists.";
const QString Invalid = "Invalid email address.";

// The stored record of the group's recipient with this address; Null columns read as
// "<null>" so that they differ from empty texts.
QStringList stored(qint64 groupId, const QString &email)
{
    GroupDatabase db = OpenGroupDatabase();
    // Looked up within the one group. When no row is found the result is an empty list, which no
    // comparison with a full record can match.
    RecordSet row = db.FindRecipientByEmail(groupId, email);
    QStringList fields;
    if (row.Eof())
        return fields;
    // Read in the order of RecipientColumns, which is also the order of the form's fields. So
    // at(2) of the result is the first name, at(3) the last name and at(4) the country.
    for (const RecipientColumn &c : RecipientColumns) {
        const QVariant v = row.Fields(QString::fromLatin1(c.name));
        fields << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
    }
    return fields;
}

QStringList everyField()
{
    // Each field gets a text of its own, v0 to v17, before some are replaced, so two columns
    // swapped on the way to the database or back would show.
    QStringList fields;
    for (int i = 0; i < RecipientColumnCount; ++i)
        fields << QStringLiteral("v%1").arg(i);
    fields[0] = "full@example.com";
    fields[1] = "Dr.";                  // not in the title list
    fields[4] = "Cote D'Ivoire";        // in the country list
    fields[5] = "Bavaria";              // not in the state list
    return fields;
}

} // namespace

class RecipientEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void opensEmptyWithItsLists()
    {
        // The fixture comes before the form, because it sets up the prompts, the settings and the
        // data folder and clears the global results the editor writes.
        RecipientWindowsFixture fx;
        RecipientEditorForm form(RecipientEditor::Mode::Add, "Friends");
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Add Recipient"));
        QCOMPARE(form.fieldTexts(), QStringList(RecipientColumnCount, QString()));
        QComboBox *title = form.comboBox(1);
        QComboBox *country = form.comboBox(4);
        QComboBox *state = form.comboBox(5);
        QCOMPARE(title->count(), 3);
        QCOMPARE(country->count(), 240);
        QCOMPARE(state->count(), 51);
        QCOMPARE(title->itemText(2), QStringLiteral("Mrs."));
        QCOMPARE(country->itemText(0), QStringLiteral("Afghanistan"));
        QCOMPARE(country->itemText(239), QStringLiteral("Zimbabwe"));
        QVERIFY(country->findText("Cote D'Ivoire") >= 0);
        // The order is not strictly alphabetical: District of Columbia at 7 stands before Delaware
        // at 8. The test fixes these positions, so sorting the list would break it.
        QCOMPARE(state->itemText(7), QStringLiteral("District of Columbia"));
        QCOMPARE(state->itemText(8), QStringLiteral("Delaware"));
        QCOMPARE(state->itemText(50), QStringLiteral("Wyoming"));
        // No entry is selected at first, so an untouched box stores an empty text and not the
        // first entry of its list.
        for (QComboBox *c : {title, country, state})
            QCOMPARE(c->currentIndex(), -1);
        QCOMPARE(form.focusWidget(), form.input(0));
        QCOMPARE(form.input(15)->objectName(), QStringLiteral("Add1TextBox"));

        // Every input takes at most 128 characters, the combo boxes too.
        const QString longText(140, QLatin1Char('q'));
        // 140 letters are typed and 128 must remain. The combo box is typed into through its line
        // edit, which needs the limit as well.
        QTest::keyClicks(form.input(6), longText);
        QTest::keyClicks(form.comboBox(4)->lineEdit(), longText);
        QCOMPARE(form.fieldTexts().at(6).size(), 128);
        QCOMPARE(form.fieldTexts().at(4).size(), 128);

        QStringList topics;
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The hook catches the topic name in place of a help window. It refers to a local list, so
        // it is cleared as soon as the key has been sent.
        helpTopicHook() = [&](const QString &topic) { topics << topic; };
        QTest::keyClick(form.input(3), Qt::Key_F1, Qt::ShiftModifier);
        helpTopicHook() = nullptr;
        QCOMPARE(topics, QStringList("Group Manager 1.htm"));
    }

    void addStoresTheFieldsAsTyped()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        RecipientEditorForm form(RecipientEditor::Mode::Add, "Friends");
        form.show();
        QStringList typed = everyField();
        // Blanks around the first name and an apostrophe in the last one must both reach the
        // database unchanged. Only the address, given with blanks as well, is trimmed.
        typed[2] = "  Ann ";
        typed[3] = "O'Neil";
        typed[0] = " full@example.com ";
        for (int i = 0; i < RecipientColumnCount; ++i)
            form.setFieldText(i, typed[i]);
        // Enter in any field is OK, in an editable combo box too.
        QTest::keyClick(form.comboBox(5)->lineEdit(), Qt::Key_Return);

        // The dialog's result shows that Enter went through OK: a refused record would have left
        // the form open and not accepted.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The address alone, without the blanks around it; every other field as typed.
        QStringList expected = typed;
        expected[0] = "full@example.com";
        QCOMPARE(stored(id, "full@example.com"), expected);
        QVERIFY(RecipientAdded);
        // The saved values follow what was stored: the first name keeps its blanks and the address
        // has lost them.
        QCOMPARE(SavedFirstName, QStringLiteral("  Ann "));
        QCOMPARE(SavedLastName, QStringLiteral("O'Neil"));
        QCOMPARE(SavedEmail, QStringLiteral("full@example.com"));
        QVERIFY(fx.prompts.asked().isEmpty());
    }

    // Enter while the Country box completes a typed name: OK, with the completed name.
    void enterInACompletingBoxPressesOk()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        RecipientEditorForm form(RecipientEditor::Mode::Add, "Friends");
        form.show();
        // The form has to be the active window before one of its boxes can take the keyboard
        // focus, on which the rest of this test depends.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.setFieldText(0, "jane.doe@example.com");
        QComboBox *box = form.comboBox(4);
        QLineEdit *country = box->lineEdit();
        box->setFocus();
        QTRY_VERIFY(country->hasFocus());
        // Keys go to the focused box, as the window system delivers them.
        QTest::keyClicks(QApplication::focusWidget(), "Germ");
        // Four typed letters already read as the whole name, since the box completes in place.
        // Enter must then both keep the completion and close the form, not just end the
        // completion.
        QCOMPARE(country->text(), QStringLiteral("Germany"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        QCOMPARE(stored(id, "jane.doe@example.com").at(4), QStringLiteral("Germany"));
    }

    void addWithOnlyAnAddressStoresEmptyTexts()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        // The editor is used without a form here: accept() takes the eighteen texts and returns
        // the outcome, with the same checks and the same global results.
        RecipientEditor editor(RecipientEditor::Mode::Add, "Friends");
        QCOMPARE(editor.accept(fx.record("a@example.com")), RecipientEditor::Outcome::Done);
        // stored() writes "<null>" for a Null column, so this passes only if the seventeen other
        // fields were written as empty texts.
        QCOMPARE(stored(id, "a@example.com"), fx.record("a@example.com"));
        QVERIFY(RecipientAdded);
        QVERIFY(SavedFirstName.isEmpty() && SavedLastName.isEmpty());
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("focusEmail");
        // The last column tells where the focus ends up. An invalid address moves it to the e-mail
        // field, while a duplicate leaves it where it was.
        QTest::newRow("empty") << "" << Invalid << true;
        QTest::newRow("no at sign") << "ann.example.com" << Invalid << true;
        QTest::newRow("one letter after the dot") << "ann@example.c" << Invalid << true;
        QTest::newRow("two addresses") << "ann@example.com, bo@example.com" << Invalid << true;
        // Never stored as the address someone else may have: only a piece of the text is one.
        QTest::newRow("semicolon inside") << "john;smith@example.com" << Invalid << true;
        QTest::newRow("blank inside") << "mary jones@example.com" << Invalid << true;
        QTest::newRow("brackets inside") << "br[a]ck@x.com" << Invalid << true;
        QTest::newRow("address in other text") << "mailto:John.Doe@Example.com" << Invalid
                                               << true;
        QTest::newRow("same group") << "taken@example.com" << Duplicate << false;
        // Duplicates are found regardless of case, and the address is taken out of a display name
        // before it is compared.
        QTest::newRow("same group other case") << "TAKEN@Example.COM" << Duplicate << false;
        QTest::newRow("same group with a name")
            << "Taken One <TAKEN@example.com>" << Duplicate << false;
    }

    void addRefusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, message);
        QFETCH(bool, focusEmail);
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "taken@example.com");
        RecipientEditorForm form(RecipientEditor::Mode::Add, "Friends");
        form.show();
        form.setFieldText(0, email);
        form.setFieldText(2, "Ann");
        // The focus is first put on another field, so that a move to the e-mail field can be seen,
        // and so can its absence.
        form.input(2)->setFocus();
        form.okButton()->click();

        QCOMPARE(fx.prompts.messages(), QStringList(message));
        QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);
        QVERIFY(form.isVisible());
        QCOMPARE(form.focusWidget(), focusEmail ? form.input(0) : form.input(2));
        // A refusal must not tidy the typed text: the field still shows exactly what was entered,
        // and the group still holds its one recipient.
        QCOMPARE(form.fieldTexts().at(0), email);
        QCOMPARE(form.fieldTexts().at(2), QStringLiteral("Ann"));
        QVERIFY(!RecipientAdded);
        QCOMPARE(fx.emails(id), QStringList("taken@example.com"));
    }

    // The e-mail field stores the address alone, as the import stores such a value, in
    // both modes, and the address as it was typed; the texts handed back to the grid are
    // what was stored.
    void storesTheAddressAlone_data()
    {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        // Four texts in two modes make eight rows. The mode is part of each row's name, so a
        // failure tells which one broke.
        for (const bool modify : {false, true}) {
            const char *mode = modify ? "modify: " : "add: ";
            QTest::addRow("%sname and address", mode)
                << modify << "John Doe <john@example.com>" << "john@example.com";
            QTest::addRow("%sblanks around it", mode)
                << modify << "  john@example.com " << "john@example.com";
            QTest::addRow("%sas RFC 5322 writes it", mode)
                << modify << "per%cent@x.com" << "per%cent@x.com";
            QTest::addRow("%sletters beyond ASCII", mode)
                << modify << "Björn <björn@example.de>" << "björn@example.de";
        }
    }

    void storesTheAddressAlone()
    {
        QFETCH(bool, modify);
        QFETCH(QString, typed);
        QFETCH(QString, address);
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        // Only Modify needs a recipient to start from. Its address is replaced by the typed one,
        // so in both modes the group ends with a single address.
        if (modify)
            fx.addRecipient(id, "old@example.com", "John", "Doe");
        RecipientEditorForm form(modify ? RecipientEditor::Mode::Modify
                                        : RecipientEditor::Mode::Add,
                                 "Friends", modify ? "old@example.com" : QString());
        form.show();
        form.setFieldText(0, typed);
        form.setFieldText(2, "John");
        form.okButton()->click();

        // On failure the messages themselves are printed, since an unexpected refusal explains
        // more than a plain false.
        QVERIFY2(fx.prompts.asked().isEmpty(), qPrintable(fx.prompts.messages().join(u'|')));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(fx.emails(id), QStringList(address));
        QCOMPARE(stored(id, address).at(2), QStringLiteral("John"));
        QVERIFY(modify ? RecipientModified : RecipientAdded);
        // The manager is given the address without the display name, the same text as in the row.
        QCOMPARE(SavedEmail, address);
    }

    void sameAddressInAnotherGroupIsStored()
    {
        RecipientWindowsFixture fx;
        fx.addRecipient(fx.group("Friends"), "shared@example.com");
        const qint64 other = fx.group("Work");
        RecipientEditor editor(RecipientEditor::Mode::Add, "Work");
        // The check for duplicates looks in the editor's own group only, so the address held by
        // Friends does not stand in the way in Work.
        QCOMPARE(editor.accept(fx.record("shared@example.com")), RecipientEditor::Outcome::Done);
        QCOMPARE(fx.emails(other), QStringList("shared@example.com"));
    }

    void cancelWritesNothing()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        RecipientEditorForm form(RecipientEditor::Mode::Add, "Friends");
        form.show();
        form.setFieldText(0, "a@example.com");
        // Escape is sent to a field and not to the form, as it would arrive while someone is
        // typing.
        QTest::keyClick(form.input(0), Qt::Key_Escape);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!RecipientAdded);
        QVERIFY(fx.emails(id).isEmpty());
    }

    // A row the database refuses: said with its reason, and the dialog stays open
    // with what was typed, so nothing is claimed as stored.
    void failedInsertLeavesTheManagerAsItWas()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "a@example.com");
        bool open = false;
        QStringList typed;
        // This script runs in place of the Add dialog when the manager's button is clicked. What
        // it finds is copied out, because the form is gone by the time the checks are made.
        fx.dialogs.add = [&](GroupManager &m) {
            RecipientEditorForm form(RecipientEditor::Mode::Add, m.currentGroup());
            form.show();
            form.setFieldText(0, "new@example.com");
            form.setFieldText(2, "Newton");
            form.okButton()->click();
            open = form.isVisible();
            typed = form.fieldTexts();
        };
        GroupManagerForm manager(&fx.dialogs);
        manager.manager().chooseGroup(0);
        // The trigger goes in only after the first recipient is stored and the manager has loaded
        // the group; any earlier and the preparation itself would be refused.
        fx.failOn("INSERT", "Emails");
        manager.findChild<QPushButton *>("AddButton")->click();
        QVERIFY(!RecipientAdded);
        QVERIFY(open);
        QCOMPARE(typed.at(0), QStringLiteral("new@example.com"));
        QCOMPARE(typed.at(2), QStringLiteral("Newton"));
        // The count and the grid must both stay at one row: the manager may not add a recipient on
        // the strength of the dialog having been opened.
        QCOMPARE(manager.manager().grid().recipientRows(), 1);
        QCOMPARE(manager.manager().total(), 1);
        // The word in brackets is the text raised by the trigger, which shows that the database's
        // own reason reaches the message along with the file's path.
        QCOMPARE(fx.prompts.messages(),
                 QStringList("The recipient database could not be written (refused).\r\n"
                             + QDir::toNativeSeparators(fx.fileName())
                             + "\r\n\r\nThe recipient has not been added."));
    }

    void modifyLoadsAllEighteenFields()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        GroupDatabase db = OpenGroupDatabase();
        db.InsertRecipient(id, everyField());
        // Writes the address alone and leaves the other columns Null, for the second half of the
        // test.
        db.InsertRecipientAddress(id, "bare@example.com");
        db.Close();

        // The recipient is found although the case differs, and the form then shows the address as
        // it is stored.
        RecipientEditorForm form(RecipientEditor::Mode::Modify, "Friends", "FULL@example.com");
        QCOMPARE(form.windowTitle(), QStringLiteral("Modify Recipient"));
        QCOMPARE(form.fieldTexts(), everyField());
        // Minus one is natural for a title that is not in the list. The country is in its list and
        // yet has no index below: loading sets the text of a box without selecting an entry.
        QCOMPARE(form.comboBox(1)->currentIndex(), -1);
        QCOMPARE(form.comboBox(4)->currentText(), QStringLiteral("Cote D'Ivoire"));
        QCOMPARE(form.comboBox(4)->currentIndex(), -1);

        // Null columns load empty, and OK stores empty texts in them.
        RecipientEditorForm bare(RecipientEditor::Mode::Modify, "Friends", "bare@example.com");
        QCOMPARE(bare.fieldTexts(), fx.record("bare@example.com"));
        bare.okButton()->click();
        QCOMPARE(stored(id, "bare@example.com"), fx.record("bare@example.com"));
        QVERIFY(RecipientModified);
    }

    void modifyChecksTheAddressAgainstOtherRecipients_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message");
        QTest::newRow("own address") << "ann@example.com" << "";
        QTest::newRow("own address other case") << "ANN@example.com" << "";
        QTest::newRow("another recipient's") << "bob@example.com" << Duplicate;
        QTest::newRow("only in another group") << "zed@example.com" << "";
        QTest::newRow("new address") << "ann.new@example.com" << "";
        QTest::newRow("emptied") << "" << Invalid;
    }

    void modifyChecksTheAddressAgainstOtherRecipients()
    {
        QFETCH(QString, email);
        QFETCH(QString, message);
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "ann@example.com", "Ann", "Archer");
        fx.addRecipient(id, "bob@example.com", "Bob");
        const qint64 other = fx.group("Other");
        fx.addRecipient(other, "zed@example.com");

        RecipientEditorForm form(RecipientEditor::Mode::Modify, "Friends", "ann@example.com");
        form.show();
        form.setFieldText(0, email);
        // A second field is changed along with the address, so that the checks can tell a record
        // written as a whole from one not written at all.
        form.setFieldText(3, "Armstrong");
        form.okButton()->click();
        if (message.isEmpty()) {
            QVERIFY(fx.prompts.asked().isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(RecipientModified);
            // The address is handed back in the case in which it was typed, even where only the
            // case has changed.
            QCOMPARE(SavedEmail, email);
            QCOMPARE(SavedFirstName, QStringLiteral("Ann"));
            QCOMPARE(SavedLastName, QStringLiteral("Armstrong"));
            // The list is in order of id, so the changed address standing first means that the row
            // was updated in place and not deleted and added anew.
            QCOMPARE(fx.emails(id), QStringList({email, "bob@example.com"}));
            QCOMPARE(stored(id, email).at(3), QStringLiteral("Armstrong"));
            QCOMPARE(fx.emails(other), QStringList("zed@example.com"));
        } else {
            QCOMPARE(fx.prompts.messages(), QStringList(message));
            QVERIFY(form.isVisible());
            QVERIFY(!RecipientModified);
            QCOMPARE(form.fieldTexts().at(0), email);
            QCOMPARE(stored(id, "ann@example.com").at(3), QStringLiteral("Archer"));
        }
    }

    void modifyOfARecipientNoLongerStoredWritesNothing()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "ann@example.com", "Ann");
        fx.addRecipient(id, "bob@example.com", "Bob");
        {
            // An opening that found its recipient...
            RecipientEditorForm first(RecipientEditor::Mode::Modify, "Friends",
                                      "ann@example.com");
            QVERIFY(first.okButton()->isEnabled());
        }
        {
            GroupDatabase db = OpenGroupDatabase();
            db.DeleteRecipient(db.FindRecipientByEmail(id, "ann@example.com").IdField());
        }
        // ...must not lend its ids to one whose recipient has gone since.
        RecipientEditorForm form(RecipientEditor::Mode::Modify, "Friends", "ann@example.com");
        // Compared with empty texts, as nothing of the vanished recipient may be shown, nor of the
        // one opened before it.
        QCOMPARE(form.fieldTexts(), QStringList(RecipientColumnCount, QString()));
        QVERIFY(!form.okButton()->isEnabled());
        QCOMPARE(fx.prompts.messages(),
                 QStringList("The recipient \"ann@example.com\" is no longer in the group "
                             "\"Friends\".\r\n\r\nThe recipient cannot be shown."));
        form.setFieldText(0, "carl@example.com");
        // Called directly, because a disabled button cannot be clicked. The form has to refuse by
        // itself, even with a valid new address in it.
        form.accept();
        QVERIFY(!RecipientModified);
        // Carl was not added and Bob's row was not overwritten, the two ways in which a stale or
        // missing id could do harm.
        QCOMPARE(fx.emails(id), QStringList("bob@example.com"));
        QCOMPARE(stored(id, "bob@example.com").at(2), QStringLiteral("Bob"));
    }

    // A recipient whose row cannot be read is no recipient that is gone: the editor
    // says which, and a look-up that failed never lets a duplicate in.
    void unreadableRecipientIsSaidSo()
    {
        RecipientWindowsFixture fx;
        const DamagedGroup damaged =
            makeDamagedGroup(fx.fileName(), GroupDatabase::password(), "Damaged", 305);
        // Some rows must still be readable, or the test would show only that a wholly broken file
        // is refused.
        QVERIFY(damaged.readable > 0);
        // Checks a single message by its beginning, its path and its end, and leaves out the
        // reason in brackets. The prompts are cleared afterwards, so that the next use again finds
        // exactly one.
        const auto saidUnreadable = [&](const QString &consequence) {
            const QStringList messages = fx.prompts.messages();
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().startsWith(
                         QLatin1String("The recipient database could not be read (")),
                     qPrintable(messages.first()));
            QVERIFY(messages.first().contains(QDir::toNativeSeparators(fx.fileName())));
            QVERIFY(messages.first().endsWith(consequence));
            QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);
            fx.prompts.clear();
        };

        RecipientEditorForm modify(RecipientEditor::Mode::Modify, "Damaged",
                                   damaged.unreadableEmail);
        saidUnreadable("The recipient cannot be shown.");
        QVERIFY(!modify.okButton()->isEnabled());

        // Adding looks for a duplicate first and comes upon the unreadable row. A failed look-up
        // must not count as "not found", or the same address would be stored twice.
        RecipientEditorForm add(RecipientEditor::Mode::Add, "Damaged");
        add.setFieldText(0, damaged.unreadableEmail);
        add.accept();
        saidUnreadable("The recipient has not been added.");
        QVERIFY(!RecipientAdded);
        GroupDatabase db = OpenGroupDatabase();
        QString failure;
        // The count covers the unreadable rows too, so equality with the total means that no row
        // was added. The failure text stays empty when the counting itself worked.
        QCOMPARE(db.CountGroupRows(damaged.id, &failure), qint64(damaged.total));
        QCOMPARE(failure, QString());
    }

    void failedUpdateLeavesTheManagersRow()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "ann@example.com", "Ann");
        bool open = false;
        QString typed;
        // The address comes from the grid's current row, as it would for the real dialog, so
        // choosing the group beforehand also decides which recipient is edited.
        fx.dialogs.modify = [&](GroupManager &m, RecipientGridModel &source) {
            RecipientEditorForm form(RecipientEditor::Mode::Modify, m.currentGroup(),
                                     source.currentEmail());
            form.show();
            form.setFieldText(2, "Anna");
            form.okButton()->click();
            open = form.isVisible();
            typed = form.fieldTexts().at(2);
        };
        GroupManagerForm manager(&fx.dialogs);
        manager.manager().chooseGroup(0);
        fx.failOn("UPDATE", "Emails");
        manager.findChild<QPushButton *>("ModifyButton")->click();
        QVERIFY(!RecipientModified);
        QVERIFY(open);
        QCOMPARE(typed, QStringLiteral("Anna"));
        // The grid must go on showing the old name, since it may change only after the database
        // has.
        QCOMPARE(manager.manager().grid().text(1, 1), QStringLiteral("Ann"));
        QCOMPARE(fx.prompts.messages(),
                 QStringList("The recipient database could not be written (refused).\r\n"
                             + QDir::toNativeSeparators(fx.fileName())
                             + "\r\n\r\nThe recipient has not been changed."));
        QCOMPARE(stored(id, "ann@example.com").at(2), QStringLiteral("Ann"));
    }

    // Group.mdb on a disk that is full, but not so full that it cannot be opened:
    // OK in either mode says the system's reason, keeps the dialog open with what
    // was typed, and the file keeps what it held.
    void fullDisk_data()
    {
        QTest::addColumn<bool>("modify");
        QTest::newRow("add") << false;
        QTest::newRow("modify") << true;
    }

    void fullDisk()
    {
        QFETCH(bool, modify);
        // Declared before the fixture and so destroyed after it: the fixture lets go of the data
        // folder while the disk is still there.
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        RecipientWindowsFixture fx;
        // The fixture has already chosen a folder of its own and copied the database there. The
        // data folder is moved to the small disk, so a second copy is needed.
        Folders::setDataFolder(disk.path());
        QVERIFY(QFile::copy(QStringLiteral(POSTRIDER_PROGRAM_DIR "/Group.mdb"), fx.fileName()));
        QFile::setPermissions(fx.fileName(), QFile::ReadOwner | QFile::WriteOwner);
        // The group and the recipient are written while there is still room, and the disk is
        // filled only afterwards.
        const qint64 id = fx.group("Friends");
        fx.addRecipient(id, "ann@example.com", "Ann");
        // Room for the engine's shared-memory index, which every opening needs, and
        // for nothing more.
        QVERIFY(disk.fill(32 * 1024));

        RecipientEditorForm form(modify ? RecipientEditor::Mode::Modify
                                        : RecipientEditor::Mode::Add,
                                 "Friends", modify ? "ann@example.com" : "");
        form.show();
        if (!modify)
            form.setFieldText(0, "bob@example.com");
        form.setFieldText(2, "Bobby");
        form.okButton()->click();
        QCOMPARE(fx.prompts.messages().size(), 1);
        const QString message = fx.prompts.messages().at(0);
        QVERIFY2(message.startsWith("The recipient database could not be written (No space "
                                    "left on device)."),
                 qPrintable(message));
        QVERIFY(message.endsWith(modify ? "The recipient has not been changed."
                                        : "The recipient has not been added."));
        QVERIFY(form.isVisible());
        QCOMPARE(form.fieldTexts().at(2), QStringLiteral("Bobby"));
        QVERIFY(!RecipientAdded && !RecipientModified);
        // The names handed to the manager must stay empty as well, not only the two flags.
        QVERIFY(SavedFirstName.isEmpty());

        // The space is given back before the file is read again, so that the last checks show what
        // it holds and are not disturbed by the full disk.
        disk.empty();
        QCOMPARE(fx.emails(id), QStringList("ann@example.com"));
        QCOMPARE(stored(id, "ann@example.com").at(2), QStringLiteral("Ann"));
    }
};

// The forms are widgets and need a QApplication, which this macro creates before it runs the
// tests.
QTEST_MAIN(RecipientEditorTest)
#include "tst_editor.moc"
