/*
 * Drives the export window through its own controls and checks what a user would see: enabled
 * states, prompts, the progress bar and the bytes of the written file. The helpers find controls
 * by object name, so a test reads as a series of clicks. The tests set up a
 * RecipientWindowsFixture and its groups before the form that shows them, and queue answers to
 * prompts before the click that raises them. Code that must act during a modal window or a run is
 * passed in as a callback, either the registry's runner or the run's yield.
 */
#include "ExportFiles.h"
#include "recipients/RecipientWindowsFixture.h"

#include "platform/FormRegistry.h"
#include "platform/TextBoxHook.h"
#include "recipients/GroupManagerForm.h"
#include "recipients/ModalRecipientDialogs.h"
#include "transfer/RecipientExportForm.h"
#include "transfer/TransferForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Stops the whole program on an unknown name. The callers use the pointer at once, and a QVERIFY
// cannot stand here because it returns without a value.
template<typename W = QWidget>
W *child(const QWidget &form, const QString &name)
{
    auto *w = form.findChild<W *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

QListWidget *list(const QWidget &f) { return child<QListWidget>(f, QStringLiteral("ListFields")); }
// The number is the row's position, not the field's identity. When a field moves, its mark has to
// turn up in the box of its new row.
QCheckBox *mark(const QWidget &f, int row)
{
    return child<QCheckBox>(f, QStringLiteral("CheckBox%1").arg(row));
}
QPushButton *button(const QWidget &f, const char *name)
{
    return child<QPushButton>(f, QString::fromLatin1(name));
}
QComboBox *combo(const QWidget &f, const char *name)
{
    return child<QComboBox>(f, QString::fromLatin1(name));
}
QRadioButton *radio(const QWidget &f, int n)
{
    return child<QRadioButton>(f, QStringLiteral("RadioButton%1").arg(n));
}
QLineEdit *pathBox(const QWidget &f)
{
    return child<QLineEdit>(f, QStringLiteral("BrowseTextBox"));
}

// The field-list group that the mode switches.
QList<QWidget *> fieldGroup(const QWidget &f)
{
    // Five controls and 18 boxes, 23 widgets in all. The mode buttons, the group box and the path
    // box are left out, since they do not belong to the field list.
    QList<QWidget *> group{list(f), button(f, "UpButton"), button(f, "DownButton"),
                           child(f, QStringLiteral("Label4")), combo(f, "DelimitComboBox")};
    for (int row = 0; row < 18; ++row)
        group << mark(f, row);
    return group;
}

// Joins order and marks in one list, so a single comparison covers both: a checked second row
// reads "    Title*". The four leading blanks belong to the item's text.
QStringList rowTexts(const QWidget &f)
{
    QStringList texts;
    for (int row = 0; row < list(f)->count(); ++row)
        texts << list(f)->item(row)->text() + (mark(f, row)->isChecked() ? "*" : "");
    return texts;
}

// A double click as the mouse gives it: a click, then the second press.
void doubleClick(QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
}

} // namespace

// m_openingChecked turns true at the last line of checkOpening. A failed QCOMPARE or QVERIFY
// leaves just the function it stands in, so the calling test needs the flag to know that the
// runner was reached and the checks ran to their end.
class ExportFormTest : public QObject
{
    Q_OBJECT

    bool m_openingChecked = false;

    // Has to be called while the dialog still exists, which means from inside the registry's
    // runner.
    void checkOpening(const RecipientExportForm &form)
    {
        QCOMPARE(form.windowTitle(), QStringLiteral("Export Recipients"));
        QStringList groups;
        for (int i = 0; i < combo(form, "GroupComboBox")->count(); ++i)
            groups << combo(form, "GroupComboBox")->itemText(i);
        QCOMPARE(groups, QStringList({"Zebras", "Ants"}));  // table order
        // -1 is Qt's index for no current item: two groups are on offer, but none is chosen for
        // the user.
        QCOMPARE(combo(form, "GroupComboBox")->currentIndex(), -1);
        QCOMPARE(list(form)->count(), 18);
        QCOMPARE(list(form)->item(0)->text(), QStringLiteral("    Email Address"));
        QCOMPARE(list(form)->item(9)->text(), QStringLiteral("    ZIP Code"));
        QVERIFY(list(form)->selectedItems().isEmpty());
        // The field list starts switched off because RadioButton1, the addresses-only mode, is the
        // one checked at opening.
        for (QWidget *w : fieldGroup(form))
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        for (int row = 0; row < 18; ++row)
            QVERIFY(!mark(form, row)->isChecked());
        QCOMPARE(combo(form, "DelimitComboBox")->currentText(), QStringLiteral("Tab"));
        QCOMPARE(combo(form, "DelimitComboBox")->count(), 5);
        QVERIFY(radio(form, 1)->isChecked());
        QVERIFY(pathBox(form)->isReadOnly());
        // The hook lasts as long as the window is open; modesAndMoves checks that closing the
        // window takes it off again.
        QVERIFY(IsTextBoxHooked(pathBox(form)));
        QVERIFY(button(form, "ExportButton")->isDefault());
        QCOMPARE(child<QProgressBar>(form, QStringLiteral("ProgressBar"))->value(), 0);
        QCOMPARE(form.size(), QSize(312, 452));
        m_openingChecked = true;
    }

private slots:
    // Runs once before the first test. The window is opened by its name further down, so the names
    // must be registered by then.
    void initTestCase() { RegisterTransferForms(); }

    void theRegistryOpensTheWindowAsItWasDesigned()
    {
        RecipientWindowsFixture fx;
        fx.group("Zebras");
        fx.group("Ants");
        // Qt clears a QPointer when its object is destroyed. It would also be null if the cast had
        // failed, which is why m_openingChecked is verified before it.
        QPointer<RecipientExportForm> form;
        // The runner gets the finished window and returns at once with 0, the value of
        // QDialog::Rejected, so no test waits for a user to close the dialog.
        FormRegistry::setRunner([&](const QString &, QDialog *window) {
            form = qobject_cast<RecipientExportForm *>(window);
            if (form)
                checkOpening(*form);
            return 0;
        });
        FormRegistry::showModal(QStringLiteral("RecipientExportForm"));
        // The runner holds references to local variables, so it must be taken out before they go.
        // This comes ahead of the checks, because a failed check returns at once.
        FormRegistry::setRunner({});
        QVERIFY(m_openingChecked);
        QVERIFY(!form);  // destroyed when it closed
    }

    void theGroupManagerOpensItWithNoGroupChosen()
    {
        RecipientWindowsFixture fx;
        fx.group("Friends");
        // Starts at 0, a valid index here, so that a final -1 can come only from the runner having
        // read the combo box.
        int chosen = 0;
        QString opened;
        FormRegistry::setRunner([&](const QString &name, QDialog *window) {
            opened = name;
            if (qobject_cast<RecipientExportForm *>(window))
                chosen = combo(*window, "GroupComboBox")->currentIndex();
            return 0;
        });
        GroupManagerForm manager(&ModalRecipientDialogs::program());
        // Friends is chosen in the manager, so the -1 below shows that this choice is not carried
        // over into the export window.
        manager.manager().chooseGroup(0);
        button(manager, "ExportButton")->click();
        FormRegistry::setRunner({});
        QCOMPARE(opened, QStringLiteral("RecipientExportForm"));
        QCOMPARE(chosen, -1);
    }

    void modesAndMoves()
    {
        RecipientWindowsFixture fx;
        RecipientExportForm form;
        // The list must be laid out, because the double clicks further down aim at a row's
        // position on the screen.
        form.show();
        // "Select Fields" and at once a move: nothing changes.
        radio(form, 2)->click();
        for (QWidget *w : fieldGroup(form))
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        const QStringList opening = rowTexts(form);
        // Both buttons are enabled at this point although no row is selected, so a press has to be
        // harmless.
        button(form, "UpButton")->click();
        button(form, "DownButton")->click();
        QCOMPARE(rowTexts(form), opening);

        // Mark Title and move it up: the mark goes with it.
        mark(form, 1)->click();
        QVERIFY(list(form)->selectedItems().isEmpty());  // a box click selects nothing
        // Title stands in row 1. Moving it up swaps it with Email Address and the selection
        // follows to row 0, where Up has nowhere left to go and is switched off.
        list(form)->setCurrentRow(1);
        button(form, "UpButton")->click();
        QCOMPARE(rowTexts(form).mid(0, 3),
                 QStringList({"    Title*", "    Email Address", "    First Name"}));
        QCOMPARE(list(form)->currentRow(), 0);
        QVERIFY(!button(form, "UpButton")->isEnabled());
        QVERIFY(button(form, "DownButton")->isEnabled());

        // A double click on a row marks it, a second one clears it again.
        list(form)->setCurrentRow(3);
        // visualItemRect gives viewport coordinates, so the clicks are sent to the viewport and
        // not to the list widget itself.
        const QRect row3 = list(form)->visualItemRect(list(form)->item(3));
        doubleClick(list(form)->viewport(), row3.center());
        QVERIFY(mark(form, 3)->isChecked());
        doubleClick(list(form)->viewport(), row3.center());
        QVERIFY(!mark(form, 3)->isChecked());

        // Row 16 down to the end.
        list(form)->setCurrentRow(16);
        // The rows run from 0 to 17. Row 16 changes places with the last one, after which Down is
        // switched off.
        button(form, "DownButton")->click();
        QCOMPARE(rowTexts(form).mid(16),
                 QStringList({"    Additional Field 3", "    Additional Field 2"}));
        QVERIFY(!button(form, "DownButton")->isEnabled());

        // Back to addresses: marks and selection go, the order stays.
        combo(form, "DelimitComboBox")->setCurrentIndex(3);
        // The expected rows are the present order with the stars taken off. replaceInStrings
        // changes the list it is called on, hence the copy.
        const QStringList arranged = QStringList(rowTexts(form)).replaceInStrings("*", "");
        radio(form, 1)->click();
        QCOMPARE(rowTexts(form), arranged);
        QVERIFY(list(form)->selectedItems().isEmpty());
        for (QWidget *w : fieldGroup(form))
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // The delimiter had been set to index 3, so finding Tab here shows that leaving the field
        // mode resets it.
        QCOMPARE(combo(form, "DelimitComboBox")->currentText(), QStringLiteral("Tab"));
        radio(form, 2)->click();
        QCOMPARE(rowTexts(form), arranged);
        QCOMPARE(combo(form, "DelimitComboBox")->currentText(), QStringLiteral("Tab"));
        form.reject();
        // The box itself still exists after reject(), so this tests the removal of the hook and
        // not the end of the widget.
        QVERIFY(!IsTextBoxHooked(pathBox(form)));
    }

    void browse()
    {
        RecipientWindowsFixture fx;
        const QString locked = fx.dir.filePath(QStringLiteral("locked.txt"));
        const QString plain = fx.dir.filePath(QStringLiteral("plain.txt"));
        for (const QString &path : {locked, plain})
            QVERIFY(writeFile(path, {}));
        // With read permission alone the file counts as locked, which is what brings up the
        // question in the third and fourth browse.
        QFile::setPermissions(locked, QFile::ReadOwner);
        RecipientExportForm form;

        fx.prompts.answerFile(plain);  // an ordinary file: no question
        button(form, "BrowseButton")->click();
        QCOMPARE(pathBox(form)->text(), plain);
        QCOMPARE(fx.prompts.asked().last().request.title, QStringLiteral("Export Recipients"));
        QCOMPARE(fx.prompts.asked().last().request.defaultSuffix, QString());

        // No file answer is queued, and the scripted prompt then acts as a cancelled dialog. The
        // path chosen before must survive it.
        button(form, "BrowseButton")->click();  // cancelled
        QCOMPARE(pathBox(form)->text(), plain);

        // One click raises two prompts in a row, the file dialog and then the question, so both
        // answers are queued beforehand.
        fx.prompts.answerFile(locked);
        fx.prompts.answerMessage(MessageAnswer::No);
        button(form, "BrowseButton")->click();
        QCOMPARE(pathBox(form)->text(), plain);
        // The prompts are collected from the start of the test, so a single message also proves
        // that the first two browses asked nothing.
        QCOMPARE(fx.prompts.messages(),
                 QStringList("The output file is locked.\r\nWould you like to unlock it now?"));

        fx.prompts.answerFile(locked);
        fx.prompts.answerMessage(MessageAnswer::Yes);
        button(form, "BrowseButton")->click();
        QCOMPARE(pathBox(form)->text(), locked);
        // A new QFileInfo is made for the check, because an existing one may keep cached
        // permissions. Answering Yes has really changed the file.
        QVERIFY(QFileInfo(locked).isWritable());
        QCOMPARE(fx.prompts.messages().size(), 2);
        QCOMPARE(QFileInfo(locked).size(), 0);  // Browse writes nothing
    }

    void checksThroughTheWindow()
    {
        RecipientWindowsFixture fx;
        {
            // This form is made while the database holds no group, so its press gives the first of
            // the four messages below.
            RecipientExportForm empty;
            button(empty, "ExportButton")->click();
        }
        fx.group("Friends");
        RecipientExportForm form;
        // Each press gets one check further than the one before: no group chosen, then no file,
        // then no field marked.
        button(form, "ExportButton")->click();
        combo(form, "GroupComboBox")->setCurrentIndex(0);
        button(form, "ExportButton")->click();
        fx.prompts.answerFile(fx.dir.filePath(QStringLiteral("out.txt")));
        button(form, "BrowseButton")->click();
        radio(form, 2)->click();
        button(form, "ExportButton")->click();
        QCOMPARE(fx.prompts.messages(),
                 QStringList({"There is no group to export.", "Please select a group.",
                              "Please specify a file.",
                              "Please select at least one field to export."}));
        // Neither browsing nor a refused export may create the file.
        QVERIFY(!QFileInfo::exists(fx.dir.filePath(QStringLiteral("out.txt"))));
        radio(form, 1)->click();  // the same press with addresses passes
        button(form, "ExportButton")->click();
        QCOMPARE(fx.prompts.messages().last(),
                 QStringLiteral("0 recipients exported successfully."));
    }

    void exportThroughTheWindow()
    {
        RecipientWindowsFixture fx;
        // The descending order puts b@ before a@, the reverse of the order of insertion, so the
        // file shows that the stored order was used.
        const qint64 id = fx.group("Friends", QStringLiteral("[G-Email] DESC"));
        fx.addRecipient(id, "a@example.com", "Ann", "Abel");
        fx.addRecipient(id, "b@example.com", "Bob", "Bell");
        const QString out = fx.dir.filePath(QStringLiteral("out.txt"));
        RecipientExportForm form;
        form.show();
        // With a slice of 0 the run yields without waiting for time to pass, so even two
        // recipients give the callback a turn.
        form.run().setTimeSlice(0);
        QList<bool> enabledDuringRun;
        form.run().setYield([&] {
            // Only the first turn is recorded; without this the list would grow past the four
            // values compared below.
            if (!enabledDuringRun.isEmpty())
                return;
            enabledDuringRun << radio(form, 1)->isEnabled()
                             << button(form, "ExportButton")->isEnabled()
                             << button(form, "CancelButton")->isEnabled()
                             << mark(form, 0)->isEnabled();
        });
        combo(form, "GroupComboBox")->setCurrentIndex(0);
        fx.prompts.answerFile(out);
        button(form, "BrowseButton")->click();
        radio(form, 2)->click();
        mark(form, 2)->click();
        mark(form, 3)->click();
        // Rows 2 and 3 are both marked, so after the move the same two boxes are still checked and
        // only the order of the fields differs.
        list(form)->setCurrentRow(3);
        button(form, "UpButton")->click();  // Last Name above First Name
        combo(form, "DelimitComboBox")->setCurrentText(QStringLiteral("Comma"));
        // Leaves Up switched off before the run, so that finding it enabled afterwards is a
        // visible change.
        list(form)->setCurrentRow(0);
        QVERIFY(!button(form, "UpButton")->isEnabled());

        button(form, "ExportButton")->click();
        QCOMPARE(fileBytes(out), QByteArray("Bell,Bob\r\nAbel,Ann\r\n"));
        QCOMPARE(fx.prompts.messages(), QStringList("2 recipients exported successfully."));
        QCOMPARE(fx.prompts.asked().last().icon, MessageIcon::Information);
        // The values are the mode button, Export, Cancel and a row's box, in that order: during a
        // run Cancel alone of these stays usable.
        QCOMPARE(enabledDuringRun, QList<bool>({false, false, true, false}));
        // Afterwards: the arrangement stays, both moves are on whatever row is selected.
        QVERIFY(button(form, "UpButton")->isEnabled());
        QVERIFY(button(form, "DownButton")->isEnabled());
        QVERIFY(mark(form, 2)->isEnabled() && mark(form, 2)->isChecked());
        // Up is enabled on the top row here, and pressing it must not move anything.
        button(form, "UpButton")->click();
        QCOMPARE(list(form)->item(0)->text(), QStringLiteral("    Email Address"));
        auto *bar = child<QProgressBar>(form, QStringLiteral("ProgressBar"));
        // The maximum is the size of the group plus one: 2 recipients give 3, and a full run ends
        // there.
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 3);

        // Addresses only: the controls of the field list stay off after the run.
        radio(form, 1)->click();
        // There is no new browse: the window keeps its path, and the second export replaces the
        // first one's file.
        button(form, "ExportButton")->click();
        QCOMPARE(fileBytes(out), QByteArray("b@example.com\r\na@example.com\r\n"));
        QVERIFY(!list(form)->isEnabled());
        QVERIFY(!combo(form, "DelimitComboBox")->isEnabled());
        QVERIFY(button(form, "ExportButton")->isEnabled());
    }

    void closingDuringARunOnlyAsks()
    {
        RecipientWindowsFixture fx;
        const qint64 id = fx.group("Friends");
        fx.addNumberedRecipients(id, 10);
        const QString out = fx.dir.filePath(QStringLiteral("out.txt"));
        RecipientExportForm form;
        form.show();
        combo(form, "GroupComboBox")->setCurrentIndex(0);
        fx.prompts.answerFile(out);
        button(form, "BrowseButton")->click();
        form.run().setTimeSlice(0);
        auto *bar = child<QProgressBar>(form, QStringLiteral("ProgressBar"));
        // Plays the user in the middle of the run with three ways to close: the window's close
        // request, Escape and the Cancel button. The number of messages so far lets each branch
        // fire once.
        form.run().setYield([&] {
            // The bar stands at one more than the recipients written; 0 while counting.
            const int written = bar->maximum() > 0 ? bar->value() - 1 : 0;
            if (written == 2 && fx.prompts.messages().isEmpty()) {
                fx.prompts.answerMessage(MessageAnswer::No);
                form.close();  // the window's close request
            } else if (written == 3 && fx.prompts.messages().size() == 1) {
                fx.prompts.answerMessage(MessageAnswer::No);
                QTest::keyClick(&form, Qt::Key_Escape);
            } else if (written == 4 && fx.prompts.messages().size() == 2) {
                fx.prompts.answerMessage(MessageAnswer::Yes);
                button(form, "CancelButton")->click();
            }
            QVERIFY(form.isVisible());
        });
        button(form, "ExportButton")->click();
        const QString question =
            QStringLiteral("Are you sure you want to cancel the export process?");
        // Two refusals let the run go on. Yes is given with 4 recipients written, the next one is
        // still finished, and so the count is 5.
        QCOMPARE(fx.prompts.messages(),
                 QStringList({question, question, question,
                              "5 recipients exported successfully."}));
        QCOMPARE(fileBytes(out).count("\r\n"), 5);
        QVERIFY(form.isVisible());
        button(form, "CancelButton")->click();  // no run: the window closes
        QVERIFY(!form.isVisible());
        // Still four messages: with no run going on, Cancel closes the window without asking.
        QCOMPARE(fx.prompts.messages().size(), 4);
    }
};

// Makes a QApplication, which widgets cannot do without.
QTEST_MAIN(ExportFormTest)
#include "tst_exportform.moc"
