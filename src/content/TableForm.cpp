/*
 * Lays out the fields of a table dialog and turns them into HTML on OK. The fields are read
 * together into a `TableSetup`, which checks them and builds the markup. The outcome is handed on
 * through `TableHtml` and `TableReady`, which live outside this class: the flag is false from
 * construction and becomes true only on an OK that passed the check. The text boxes are hooked at
 * the end of the constructor and unhooked in the destructor.
 */
#include "content/TableForm.h"

#include "content/ContentDialog.h"
#include "content/ContentResults.h"
#include "content/UpDownBox.h"
#include "platform/TextBoxHook.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TableForm::TableForm(QWidget *parent) : QDialog(parent)
{
    SetUpContentDialog(this, "TableForm", QStringLiteral("Table"),
                       QStringLiteral("Message Options.htm"));
    // Cleared at once, so that a true left by an earlier table is not taken for this dialog's
    // result.
    TableReady = false;

    auto *group = new QGroupBox(QStringLiteral("Table Setup"), this);
    m_align = new QComboBox(group);
    m_align->setObjectName(QStringLiteral("AlignComboBox"));
    m_align->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    m_align->setCurrentIndex(0);
    // The numbers change only through their spinners.
    m_border = new UpDownBox({"BorderTextBox", "BorderUpDown", "1", 1, 99, 2, true}, group);
    // Spacing and padding may go down to 0, while the border, rows, columns and width start at 1.
    // These ranges bind the spinners; those in `TableSetup::check` are written separately and must
    // be changed along with them.
    m_spacing = new UpDownBox({"SpacingTextBox", "SpacingUpDown", "1", 0, 99, 2, true}, group);
    m_padding = new UpDownBox({"PaddingTextBox", "PaddingUpDown", "1", 0, 99, 2, true}, group);
    m_rows = new UpDownBox({"RowsTextBox", "RowsUpDown", "3", 1, 99, 2, true}, group);
    m_columns = new UpDownBox({"ColumnsTextBox", "ColumnsUpDown", "3", 1, 99, 2, true}, group);
    m_width = new UpDownBox({"SpecifyTextBox", "WidthUpDown", "100", 1, 9999, 4, true}, group);
    m_pixels = new QRadioButton(QStringLiteral("In Pixels"), group);
    m_pixels->setObjectName(QStringLiteral("PixelRadioButton"));
    m_percent = new QRadioButton(QStringLiteral("In Percent"), group);
    m_percent->setObjectName(QStringLiteral("PercentRadioButton"));
    // Both radio buttons have the group as parent, so Qt keeps them exclusive and `setup` needs to
    // read only one of them.
    m_percent->setChecked(true);

    auto *grid = new QGridLayout(group);
    // Each `c` stands for a pair of grid columns, label then field: `c` = 1 puts the label in
    // column 2 and the field in column 3.
    const auto row = [grid, group](int r, int c, const char *label, QWidget *field) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), group), r, c * 2);
        grid->addWidget(field, r, c * 2 + 1);
    };
    row(0, 0, "Align :", m_align);
    row(0, 1, "Border :", m_border);
    row(1, 0, "Cell Spacing :", m_spacing);
    row(1, 1, "Cell Padding :", m_padding);
    row(2, 0, "Rows :", m_rows);
    row(2, 1, "Columns :", m_columns);
    grid->addWidget(new QLabel(QStringLiteral("Table Width :"), group), 3, 0);
    grid->addWidget(m_width, 3, 1);
    auto *units = new QHBoxLayout;
    units->addWidget(m_pixels);
    units->addWidget(m_percent);
    grid->addLayout(units, 3, 2, 1, 2);

    QHBoxLayout *buttons = OkCancelRow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Must follow the filling of the layout, from which the size hint is worked out.
    setFixedSize(sizeHint());

    for (UpDownBox *box : {m_border, m_spacing, m_padding, m_columns, m_rows, m_width})
        HookTextBox(box->textBox());

}

TableForm::~TableForm()
{
    // The boxes are child widgets, deleted only by the base class after this body has run, so they
    // can still be unhooked here.
    for (UpDownBox *box : {m_border, m_spacing, m_padding, m_columns, m_rows, m_width})
        UnhookTextBox(box->textBox());
}

TableSetup TableForm::setup() const
{
    TableSetup setup;
    setup.align = m_align->currentText();
    setup.border = m_border->text();
    setup.spacing = m_spacing->text();
    setup.padding = m_padding->text();
    setup.rows = m_rows->text();
    setup.columns = m_columns->text();
    setup.width = m_width->text();
    setup.inPixels = m_pixels->isChecked();
    return setup;
}

void TableForm::accept()
{
    // One snapshot serves both the check and the markup, so the values that passed are the ones
    // built in.
    const TableSetup current = setup();
    // A refusal leaves the dialog open and the shared results untouched.
    if (const auto refusal = current.check()) {
        RefuseAndFocus(this, refusal->message, refusal->box);
        return;
    }
    TableHtml = current.html();
    TableReady = true;
    QDialog::accept();
}

void TableForm::reject()
{
    // Esc and the window's close button arrive here too, so these ways out also leave the flag
    // false.
    TableReady = false;
    QDialog::reject();
}
