/*
 * Builds the line dialog and turns its controls into a rule tag. OK copies the control texts into
 * a LineSetup, lets that check them, and stores the tag and the ready flag in the shared results;
 * a refused OK stores nothing and leaves the dialog open. LineReady goes down when the dialog is
 * built or cancelled, so a caller has to look at it before using LineHtml.
 */
#include "content/LineForm.h"

#include "content/ContentDialog.h"
#include "content/ContentResults.h"
#include "content/UpDownBox.h"
#include "platform/TextBoxHook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

LineForm::LineForm(QWidget *parent) : QDialog(parent)
{
    SetUpContentDialog(this, "LineForm", QStringLiteral("Line"),
                       QStringLiteral("Message Options.htm"));
    // LineReady outlives the dialog, so a true left by an earlier OK must not pass for an answer
    // from this one.
    LineReady = false;

    auto *group = new QGroupBox(QStringLiteral("Line Setup"), this);
    m_align = new QComboBox(group);
    m_align->setObjectName(QStringLiteral("AlignComboBox"));
    m_align->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    m_align->setCurrentIndex(0);
    m_solid = new QCheckBox(QStringLiteral("Solid line (no shading)"), group);
    m_solid->setObjectName(QStringLiteral("SolidCheckBox"));
    m_width = new UpDownBox({"WidthTextBox", "SpacingUpDown", "100", 0, 100, 3, false}, group);
    m_widthUnit = new QComboBox(group);
    m_widthUnit->setObjectName(QStringLiteral("ComboBoxWidth"));
    m_widthUnit->addItems({QStringLiteral("Percent"), QStringLiteral("Pixels")});
    m_widthUnit->setCurrentIndex(0);
    m_height = new UpDownBox({"HeightTextBox", "RowsUpDown", "2", 0, 100, 3, false}, group);
    m_heightUnit = new QComboBox(group);
    m_heightUnit->setObjectName(QStringLiteral("HeightComboBox"));
    m_heightUnit->addItem(QStringLiteral("Pixels"));
    m_heightUnit->setCurrentIndex(0);
    // The height is always in pixels; the list only says so.
    m_heightUnit->setEnabled(false);

    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Align :"), group), 0, 0);
    grid->addWidget(m_align, 0, 1);
    grid->addWidget(m_solid, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Width :"), group), 1, 0);
    grid->addWidget(m_width, 1, 1);
    grid->addWidget(m_widthUnit, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Height :"), group), 2, 0);
    grid->addWidget(m_height, 2, 1);
    grid->addWidget(m_heightUnit, 2, 2);

    QHBoxLayout *buttons = OkCancelRow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());

    // Both number boxes are hooked here and unhooked in the destructor; keep the two places in
    // step when a box is added.
    HookTextBox(m_width->textBox());
    HookTextBox(m_height->textBox());

}

// The boxes are child widgets, which QWidget deletes after this body has run, so their text boxes
// still exist while they are unhooked.
LineForm::~LineForm()
{
    UnhookTextBox(m_width->textBox());
    UnhookTextBox(m_height->textBox());
}

LineSetup LineForm::setup() const
{
    LineSetup setup;
    setup.align = m_align->currentText();
    setup.solid = m_solid->isChecked();
    setup.width = m_width->text();
    setup.widthUnit = m_widthUnit->currentText();
    setup.height = m_height->text();
    return setup;
}

void LineForm::accept()
{
    const LineSetup current = setup();
    if (const auto refusal = current.check()) {
        RefuseAndFocus(this, refusal->message, refusal->box);
        return;
    }
    LineHtml = current.html();
    LineReady = true;
    QDialog::accept();
}

// LineHtml may still hold the tag of an earlier OK; lowering the flag is what marks it as not to
// be pasted.
void LineForm::reject()
{
    LineReady = false;
    QDialog::reject();
}
