/*
 * Drives the recipient import window as a user would: the tests find its widgets by object name,
 * click and type, then read back the widgets, the scripted prompts, the report and the stored
 * rows. A test builds its ImportFixture before the form, so that the group list, the prompts and
 * the input file are in place when the window opens. The helpers choose() and selectFields() bring
 * a form to the point where Import or Get Data can be pressed. The import runs inside the click on
 * Import, so the lines after a click see the finished run, and what happens during it is watched
 * through the yield callback.
 */
#include "ImportFixture.h"

#include "platform/FormRegistry.h"
#include "platform/HelpWindow.h"
#include "platform/TextBoxHook.h"
#include "recipients/GroupManager.h"
#include "recipients/GroupManagerForm.h"
#include "transfer/RecipientImportForm.h"
#include "transfer/TransferForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QTextDocument>

namespace {

// Finds a child widget by object name and type, at whatever depth. The result is null when either
// does not match, and callers use it unchecked, so a widget renamed in the form must be renamed
// here too.
template<typename T = QWidget>
T *control(const QWidget &form, const char *name)
{
    return form.findChild<T *>(QString::fromLatin1(name));
}

QPushButton *button(const QWidget &form, const char *name)
{
    return control<QPushButton>(form, name);
}

// Reads the items in list order and leaves the selection alone, so a whole list can be compared in
// one step.
QStringList entries(const QComboBox *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// The window with a file and a group chosen.
void choose(RecipientImportForm &form, const QString &file, const QString &group)
{
    // The box is read-only, which stops typing but not setText, so the tests can fill it without
    // going through Browse.
    control<QLineEdit>(form, "BrowseTextBox")->setText(file);
    auto *groups = control<QComboBox>(form, "DataComboBox");
    // findText gives -1 for a group that is not listed, and index -1 clears the selection; a
    // misspelt group then shows up as "Please select a group."
    groups->setCurrentIndex(groups->findText(group));
}

// Chooses the import by fields first and the delimiter second, as a user must: the delimiter list
// is disabled until the mode is on. click() is used so that the form reacts as to a mouse click.
void selectFields(RecipientImportForm &form, const QString &delimiter = QStringLiteral("Comma"))
{
    control<QRadioButton>(form, "RadioButton2")->click();
    auto *delimiters = control<QComboBox>(form, "DelimitComboBox");
    delimiters->setCurrentIndex(delimiters->findText(delimiter));
}

// Compared as a whole with the prompt, so the wording and the CR LF must match the window's text
// to the letter.
const QString Confirmation = QStringLiteral(
    "To comply with the CAN-SPAM please confirm that you are importing a valid opt-in "
    "list.\r\nYou must not import lists of purchased addresses which don't have given "
    "permission.");

// The mapping group: what the import by fields enables and the address import not.
QList<QWidget *> mappingGroup(const RecipientImportForm &form)
{
    QList<QWidget *> group{control(form, "Label4"), control(form, "DelimitComboBox"),
                           control(form, "QuotationCheckBox"), control(form, "GetDataButton"),
                           control(form, "Label5"), control(form, "VScrollBar")};
    // Takes in the rows that are scrolled out of view as well; a hidden row has to follow the mode
    // like a shown one.
    for (int k = 0; k < RecipientColumnCount; ++k)
        group << form.mappingLabel(k) << form.mappingList(k);
    return group;
}

// True when each widget is in the given state. A group with some widgets enabled and some not
// fails for both values, so passing false checks "all disabled" and not just "not all enabled".
bool allEnabled(const QList<QWidget *> &widgets, bool enabled)
{
    for (QWidget *w : widgets)
        if (w->isEnabled() != enabled)
            return false;
    return true;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for its namesake. Each test builds its own fixture and form, so no widget state passes from one
// to the next.
class ImportFormTest : public QObject
{
    Q_OBJECT

private slots:
    // Checks the window as it opens, before the user touches it, and that Cancel closes it without
    // a question when no run is going on.
    void load()
    {
        ImportFixture fx;
        {
            // The handle lives in its own block and is gone before the window is built; the group
            // has to be stored by then to appear in the list.
            GroupDatabase db = OpenGroupDatabase();
            fx.addGroup(db, QStringLiteral("Family"));
        }
        RecipientImportForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Import Recipients"));
        auto *groups = control<QComboBox>(form, "DataComboBox");
        // Friends comes with the fixture. The order is not alphabetical, which would put Family
        // first.
        QCOMPARE(entries(groups), QStringList({"Friends", "Family"}));
        // No group is preselected, so an import cannot go into a group the user did not pick.
        QCOMPARE(groups->currentText(), QString());
        QVERIFY(control<QRadioButton>(form, "RadioButton1")->isChecked());
        auto *delimiters = control<QComboBox>(form, "DelimitComboBox");
        QCOMPARE(entries(delimiters),
                 QStringList({"Tab", "Colon", "Space", "Comma", "Semicolon"}));
        QCOMPARE(delimiters->currentText(), QStringLiteral("Tab"));
        QVERIFY(!control<QCheckBox>(form, "QuotationCheckBox")->isChecked());
        QVERIFY(allEnabled(mappingGroup(form), false));
        QStringList captions;
        for (int k = 0; k < RecipientColumnCount; ++k) {
            QCOMPARE(form.mappingList(k)->count(), 0);
            // isHidden is asked rather than isVisible because the form is not shown here, and
            // isVisible would be false for each row. Rows 0 to 11 fit the window; row 12 and later
            // wait for the scroll bar.
            QCOMPARE(form.mappingList(k)->isHidden(), k >= 12);
            QCOMPARE(form.mappingLabel(k)->isHidden(), k >= 12);
            captions << form.mappingLabel(k)->text();
        }
        QCOMPARE(captions.first(), QStringLiteral("Email Address :"));
        QCOMPARE(captions.last(), QStringLiteral("Additional 3 :"));
        QCOMPARE(form.mappingLabel(17)->objectName(), QStringLiteral("Label23"));
        QVERIFY(!button(form, "ReportButton")->isEnabled());
        QVERIFY(button(form, "ImportButton")->isDefault());
        auto *path = control<QLineEdit>(form, "BrowseTextBox");
        QVERIFY(path->isReadOnly());
        QVERIFY(IsTextBoxHooked(path));
        button(form, "CancelButton")->click();
        // The hook was set on this text box and has to be gone once the window is closed.
        QVERIFY(!IsTextBoxHooked(path));
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    void browse()
    {
        ImportFixture fx;
        RecipientImportForm form;
        auto *path = control<QLineEdit>(form, "BrowseTextBox");
        // One answer is queued for two clicks: the first dialog returns this path, and the second
        // finds no answer and counts as cancelled.
        fx.prompts.answerFile(QStringLiteral("/data/list.txt"));
        button(form, "BrowseButton")->click();
        QCOMPARE(path->text(), QStringLiteral("/data/list.txt"));
        // Taken before the second click, while the last request is still the one that was
        // answered.
        const FileDialogRequest asked = fx.prompts.asked().last().request;
        QCOMPARE(asked.title, QStringLiteral("Import Recipients"));
        QCOMPARE(asked.filter, QStringLiteral("Text and CSV Files (*.txt *.csv);;Text Files (*.txt);;"
                                "CSV Files (*.csv);;All Files (*)"));
        button(form, "BrowseButton")->click();  // cancelled
        QCOMPARE(path->text(), QStringLiteral("/data/list.txt"));
    }

    // One long sequence on a single form: each step relies on the state the step before left, so
    // the order matters.
    void getDataAndTheModes()
    {
        ImportFixture fx;
        RecipientImportForm form;
        choose(form, fx.file("a@x.com,Ann,Lee\r\n"), QStringLiteral("Friends"));
        selectFields(form);
        QVERIFY(allEnabled(mappingGroup(form), true));
        // Choosing the mode does not read the file; the lists stay empty until Get Data.
        QCOMPARE(form.mappingList(0)->count(), 0);
        button(form, "GetDataButton")->click();
        // The first line has three fields, so a list offers four entries. Fields are numbered from
        // 1 and "Ignore" has index 0, so an entry's index equals its field number: index 2 is
        // "Field 2 = Ann".
        const QStringList offered{"Ignore", "Field 1 = a@x.com", "Field 2 = Ann",
                                  "Field 3 = Lee"};
        for (int k = 0; k < RecipientColumnCount; ++k) {
            QCOMPARE(entries(form.mappingList(k)), offered);
            QCOMPARE(form.mappingList(k)->currentIndex(), 0);
        }
        // Moves one list off "Ignore", so that a refill by the failing Get Data below would be
        // noticed.
        form.mappingList(0)->setCurrentIndex(1);

        // Get Data without a file: the message, and the lists stay as they were.
        control<QLineEdit>(form, "BrowseTextBox")->clear();
        button(form, "GetDataButton")->click();
        QCOMPARE(fx.prompts.messages(), QStringList{"Please specify a file."});
        QCOMPARE(form.mappingList(0)->currentText(), offered.at(1));

        // Ticks the box so that the return to the address mode has something to undo; the
        // delimiter is already Comma for the same reason.
        control<QCheckBox>(form, "QuotationCheckBox")->setChecked(true);
        control<QRadioButton>(form, "RadioButton1")->click();
        QVERIFY(allEnabled(mappingGroup(form), false));
        QCOMPARE(form.mappingList(0)->count(), 0);
        QCOMPARE(control<QComboBox>(form, "DelimitComboBox")->currentText(),
                 QStringLiteral("Tab"));
        QVERIFY(!control<QCheckBox>(form, "QuotationCheckBox")->isChecked());
        // Going back to the fields mode does not bring the earlier choices back: the lists are
        // empty again and Get Data has to be pressed anew.
        control<QRadioButton>(form, "RadioButton2")->click();
        QVERIFY(allEnabled(mappingGroup(form), true));
        QCOMPARE(form.mappingList(0)->count(), 0);
        QCOMPARE(control<QComboBox>(form, "DelimitComboBox")->currentText(),
                 QStringLiteral("Tab"));
    }

    void scrolling()
    {
        ImportFixture fx;
        RecipientImportForm form;
        auto *bar = control<QScrollBar>(form, "VScrollBar");
        QCOMPARE(bar->minimum(), 0);
        // There are 18 columns and 12 visible rows, so the bar can move by 18 - 12 = 6.
        QCOMPARE(bar->maximum(), 6);
        // The positions are noted while the bar stands at 0; they are the yardstick for the
        // scrolled layout below.
        const int rowTop = form.mappingList(0)->y();
        const int labelTop = form.mappingLabel(0)->y();
        const int step = form.mappingList(1)->y() - rowTop;
        bar->setValue(3);
        for (int k = 0; k < RecipientColumnCount; ++k) {
            // At position 3 the window shows columns 3 to 14, again twelve rows.
            const bool shown = k >= 3 && k <= 14;
            QCOMPARE(form.mappingList(k)->isHidden(), !shown);
            QCOMPARE(form.mappingLabel(k)->isHidden(), !shown);
            if (shown) {
                // Column 3 takes the place column 0 had, and column 5 stands two steps below it.
                // Label and list must move together, or a caption would name the wrong list.
                QCOMPARE(form.mappingList(k)->y(), rowTop + (k - 3) * step);
                QCOMPARE(form.mappingLabel(k)->y(), labelTop + (k - 3) * step);
            }
        }
        // Scrolling back must restore the first layout exactly, with no drift in the positions.
        bar->setValue(0);
        QVERIFY(!form.mappingList(0)->isHidden());
        QCOMPARE(form.mappingList(0)->y(), rowTop);
        QVERIFY(form.mappingList(12)->isHidden());
    }

    // The checks of Import, in their order; each refuses with its message and asks
    // nothing more.
    void checks_data()
    {
        // The stage tells checks() how far to fill in the form: it meets the checks before that
        // number and fails that one. Stage 8 passes them and gets as far as the opt-in question.
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("message");
        QTest::newRow("1 no file") << 1 << "Please specify a file.";
        QTest::newRow("2 no group in the list") << 2 << "There is no group to import.";
        QTest::newRow("3 no group chosen") << 3 << "Please select a group.";
        QTest::newRow("4 no Get Data") << 4 << "There is no data to import.";
        // Stages 4 and 5 give the same message for different causes: in 4 Get Data was not
        // pressed, in 5 it was pressed on an empty file and had no fields to offer.
        QTest::newRow("5 first line without fields") << 5 << "There is no data to import.";
        QTest::newRow("6 all Ignore") << 6 << "Please select at least one field to import.";
        QTest::newRow("7 no address field") << 7 << "Email Address field is required.";
        QTest::newRow("addresses need no mapping") << 8 << Confirmation;
    }

    // Builds the form up step by step with the stage. Stage 3, for example, has a file but no
    // group, and stage 6 has filled lists that still stand at "Ignore".
    void checks()
    {
        QFETCH(int, stage);
        QFETCH(QString, message);
        ImportFixture fx;
        // Deleted before the form is built, so that the window opens with an empty group list.
        if (stage == 2) {
            GroupDatabase db = OpenGroupDatabase();
            db.DeleteGroup(fx.groupId);
        }
        RecipientImportForm form;
        const QString file = fx.file(stage == 5 ? QByteArray() : QByteArray("a@x.com,Ann"));
        if (stage >= 2)
            control<QLineEdit>(form, "BrowseTextBox")->setText(file);
        if (stage >= 4)
            choose(form, file, QStringLiteral("Friends"));
        // Stage 8 is left out on purpose: it keeps the address mode, to show that no mapping is
        // asked for there.
        if (stage >= 4 && stage <= 7)
            selectFields(form);
        if (stage >= 5 && stage <= 7)
            button(form, "GetDataButton")->click();
        // Maps field 2 to column 2 and leaves column 0, the address, at "Ignore". This passes the
        // check for at least one field and fails the one for the address.
        if (stage == 7)
            form.mappingList(2)->setCurrentIndex(2);
        fx.prompts.answerMessage(MessageAnswer::Cancel);
        button(form, "ImportButton")->click();
        // A single message shows that the import stopped at the first failed check and did not run
        // on into the next one.
        QCOMPARE(fx.prompts.messages(), QStringList{message});
        QVERIFY(!ImportReport::exists());
        QVERIFY(!ImportDone);
    }

    void confirmationCancelKeepsTheOldReport()
    {
        ImportFixture fx;
        {
            // The block closes the file, so the old text is on disk before the window is used.
            QFile old(ImportReport::fileName());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the last report");
        }
        RecipientImportForm form;
        choose(form, fx.file("a@x.com"), QStringLiteral("Friends"));
        fx.prompts.answerMessage(MessageAnswer::Cancel);
        button(form, "ImportButton")->click();
        // value(0) gives an empty record when nothing was asked, so the comparisons fail instead
        // of the test crashing.
        const ScriptedPrompts::Asked asked = fx.prompts.asked().value(0);
        QCOMPARE(asked.text, Confirmation);
        QCOMPARE(asked.icon, MessageIcon::Question);
        QCOMPARE(asked.buttons, MessageButtons::OkCancel);
        QCOMPARE(fx.prompts.asked().size(), 1);
        QCOMPARE(ImportFixture::report(), QByteArray("the last report"));
        QCOMPARE(fx.column(), QStringList());
        QVERIFY(!ImportDone);
        QVERIFY(button(form, "ImportButton")->isEnabled());
        // An older report file exists, yet the button stays disabled: it belongs to an import made
        // in this window.
        QVERIFY(!button(form, "ReportButton")->isEnabled());
    }

    void importThroughTheWindow_data()
    {
        QTest::addColumn<bool>("fields");
        QTest::newRow("Select Fields") << true;
        QTest::newRow("Only Email Address") << false;
    }

    // Runs the same file in both modes. By fields its four lines are four records: two added, one
    // duplicate, and "header" ignored. By addresses the header line holds no address and is no
    // record, which leaves three.
    void importThroughTheWindow()
    {
        QFETCH(bool, fields);
        ImportFixture fx;
        RecipientImportForm form;
        choose(form, fx.file("a@x.com,Ann\r\nheader,x\r\nA@X.com,Anne\r\nb@y.org,Bob"),
               QStringLiteral("Friends"));
        if (fields) {
            selectFields(form);
            button(form, "GetDataButton")->click();
            // Column 0, the address, takes field 1, and column 2, the first name, takes field 2.
            form.mappingList(0)->setCurrentIndex(1);
            form.mappingList(2)->setCurrentIndex(2);
        }
        QList<bool> importEnabled;
        // With a time slice of 0 the import yields at each chance instead of after some time, so
        // even this short file gives the callback its turns.
        form.import().setTimeSlice(0);
        form.import().setYield(
            [&] { importEnabled << button(form, "ImportButton")->isEnabled(); });
        // No answer is queued for the opt-in question, and the run goes on; unlike the file
        // dialog, an unanswered message does not count as a refusal.
        button(form, "ImportButton")->click();

        QCOMPARE(fx.prompts.messages(),
                 QStringList({Confirmation, fields ? QStringLiteral(
                                                         "1 invalid recipients ignored.\r\n"
                                                         "1 duplicate recipients ignored.\r\n"
                                                         "2 recipients imported successfully.")
                                                   : QStringLiteral(
                                                         "0 invalid recipients ignored.\r\n"
                                                         "1 duplicate recipients ignored.\r\n"
                                                         "2 recipients imported successfully.")}));
        QCOMPARE(fx.prompts.asked().last().icon, MessageIcon::Information);
        // Needed before the next check, which an empty list would pass without proving a thing.
        QVERIFY(!importEnabled.isEmpty());
        QVERIFY(!importEnabled.contains(true));  // the inputs were locked during the run
        QCOMPARE(fx.column(), QStringList({"a@x.com", "b@y.org"}));
        // The address import stores the address alone and leaves the other columns Null.
        QCOMPARE(fx.column(QStringLiteral("G-FirstName")),
                 fields ? QStringList({"Ann", "Bob"}) : QStringList({"<null>", "<null>"}));
        QVERIFY(ImportDone);
        QVERIFY(button(form, "ImportButton")->isEnabled());
        QVERIFY(control(form, "DataComboBox")->isEnabled());
        // After the run the mapping group goes back to the state of its mode; it must not simply
        // be enabled along with the rest.
        QVERIFY(allEnabled(mappingGroup(form), fields));
        auto *progress = control<QProgressBar>(form, "ProgressBar");
        QCOMPARE(progress->value(), fields ? 4 : 3);
        QCOMPARE(progress->maximum(), fields ? 4 : 3);

        auto *report = button(form, "ReportButton");
        QVERIFY(report->isEnabled());
        report->click();
        QCOMPARE(fx.prompts.opened(), QStringList{ImportReport::fileName()});
        // A desktop that cannot open the report says so.
        fx.prompts.setOpenResult(false);
        report->click();
        QVERIFY(fx.prompts.messages().last().startsWith(
            QStringLiteral("No program could be found to open \"%1\".")
                .arg(ImportReport::fileName())));
        // Opening works again from here, so the next message can come only from the missing file.
        fx.prompts.setOpenResult(true);
        QFile::remove(ImportReport::fileName());
        report->click();
        QCOMPARE(fx.prompts.messages().last(),
                 QStringLiteral("Report is not available for this session."));
    }

    // Cancel and the close request during a run ask; Yes stops before the next record,
    // No changes nothing; the window stays open either way.
    void cancelDuringTheRun_data()
    {
        QTest::addColumn<bool>("closeRequest");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Cancel, Yes") << false << true;
        QTest::newRow("Cancel, No") << false << false;
        QTest::newRow("close request, Yes") << true << true;
        QTest::newRow("close request, No") << true << false;
    }

    // Interrupts a run of ten addresses from inside the yield callback, since the click on Import
    // does not return until the run is over.
    void cancelDuringTheRun()
    {
        QFETCH(bool, closeRequest);
        QFETCH(bool, yes);
        ImportFixture fx;
        QByteArray bytes;
        for (int i = 0; i < 10; ++i)
            bytes += QStringLiteral("r%1@x.com ").arg(i).toLatin1();
        RecipientImportForm form;
        // The form has to be on screen here: the close request and the checks with isVisible mean
        // something only for a shown window.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        choose(form, fx.file(bytes), QStringLiteral("Friends"));
        int turns = 0;
        form.import().setTimeSlice(0);
        form.import().setYield([&] {
            // Turn 1 comes before a record is handled, so turn 4 follows the third. The test for
            // equality makes the request once; later turns do not ask again.
            if (++turns == 4) {  // the turn after the third record
                if (closeRequest)
                    form.close();
                else
                    button(form, "CancelButton")->click();
                QVERIFY(form.isVisible());
            }
        });
        // Answers are used in the order they are queued: Ok for the opt-in question, then Yes or
        // No for the cancel question.
        fx.prompts.answerMessage(MessageAnswer::Ok);
        fx.prompts.answerMessage(yes ? MessageAnswer::Yes : MessageAnswer::No);
        button(form, "ImportButton")->click();
        const QStringList messages = fx.prompts.messages();
        QCOMPARE(messages.value(1),
                 QStringLiteral("Are you sure you want to cancel the import process?"));
        QCOMPARE(fx.prompts.asked().value(1).buttons, MessageButtons::YesNo);
        // With Yes, the records r0 to r2 stay stored; with No, the run goes on to r9.
        QCOMPARE(fx.column().size(), yes ? 3 : 10);
        QVERIFY(messages.value(2).endsWith(
            QStringLiteral("%1 recipients imported successfully.").arg(yes ? 3 : 10)));
        // Holds after a cancelled run too, since three recipients were added by then.
        QVERIFY(ImportDone);
        QVERIFY(form.isVisible());
        // Once the run is over, Cancel closes the window.
        button(form, "CancelButton")->click();
        QVERIFY(!form.isVisible());
    }

    void helpKey()
    {
        ImportFixture fx;
        // The help topics are looked up under the program folder, and this test also reads the
        // topic file itself.
        Folders::setProgramFolder(QStringLiteral(POSTRIDER_PROGRAM_DIR));
        RecipientImportForm form;
        QShortcut *f1 = nullptr;
        // Looks the shortcut up by its key, so the test does not depend on an object name.
        for (QShortcut *s : form.findChildren<QShortcut *>())
            if (s->key() == QKeySequence(Qt::Key_F1))
                f1 = s;
        QVERIFY(f1);
        // The signal is emitted directly because a real key press would need a shown window with
        // the focus.
        emit f1->activated();
        QVERIFY(HelpWindow::instance());
        QCOMPARE(HelpWindow::instance()->currentTopic().fileName(),
                 QStringLiteral("Group Manager 2.htm"));
        // The topic the user reads names the quotation box as the window captions it.
        QFile topic(HelpWindow::instance()->currentTopic().toLocalFile());
        QVERIFY(topic.open(QIODevice::ReadOnly));
        QTextDocument text;
        text.setHtml(QString::fromUtf8(topic.readAll()));
        const auto *box = form.findChild<QCheckBox *>(QStringLiteral("QuotationCheckBox"));
        QVERIFY(box);
        // toPlainText drops the markup and simplified turns line breaks and runs of blanks into
        // one blank, so a caption wrapped in the HTML source is still found.
        QVERIFY(text.toPlainText().simplified().contains(box->text()));
        HelpWindow::instance()->close();
    }

    // The group manager's Import opens the registered window, which imports into the
    // group the user picks there; the manager then reads its group again.
    void openedFromTheGroupManager()
    {
        ImportFixture fx;
        RegisterTransferForms();
        const QString file = fx.file("a@x.com b@y.org");
        QString opened;
        // The runner takes the place of showing the dialog: it gets the form's name and window,
        // works the window, and returns its result code.
        FormRegistry::setRunner([&](const QString &name, QDialog *window) {
            opened = name;
            auto *form = qobject_cast<RecipientImportForm *>(window);
            if (!form)
                return int(QDialog::Rejected);
            // The group the manager shows is not chosen here.
            if (control<QComboBox>(*form, "DataComboBox")->currentIndex() == -1) {
                choose(*form, file, QStringLiteral("Friends"));
                button(*form, "ImportButton")->click();
            }
            // Reports Rejected although the import was made. The manager has to read its group
            // again whatever the code, or the row count below would stay 0.
            return int(QDialog::Rejected);
        });
        GroupManagerForm manager;
        // The manager shows Friends, still empty, so the two rows found later can come only from
        // the import.
        manager.manager().chooseGroup(0);
        QCOMPARE(manager.manager().grid().recipientRows(), 0);
        button(manager, "ImportButton")->click();
        // The runner refers to local variables of this test, so it has to be taken out before they
        // go.
        FormRegistry::setRunner(nullptr);
        QCOMPARE(opened, QStringLiteral("RecipientImportForm"));
        QVERIFY(ImportDone);
        QCOMPARE(manager.manager().grid().recipientRows(), 2);
        QCOMPARE(manager.manager().grid().text(1, 3), QStringLiteral("a@x.com"));
    }
};

// This main creates a QApplication, which widgets need. The moc file is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ImportFormTest)
#include "tst_importform.moc"
