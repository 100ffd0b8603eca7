/*
 * Builds the print dialog and turns its state into a single print request. The constructor lays
 * out the widgets, with MessageDialogFrame supplying the path and format groups, then hooks the
 * path and margin boxes and connects the buttons. choose() fills in the path; runPrint() copies
 * the inputs into MessagePrint::Choices, runs the print and uses the outcome to place the focus.
 * Neither closes the dialog, which the Cancel button does through reject().
 */
#include "messages/ExtraForm1.h"

#include "messages/MessageDialogFrame.h"
#include "platform/DialogFrame.h"
#include "platform/Platform.h"
#include "platform/TextBoxHook.h"
#include "platform/UserPrompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Shared by the window title and the file prompt of choose(), so both read the same.
const QString Caption = QStringLiteral("Print Mail Message");

// The text a margin box holds, as typed (its spinner keeps it to digits).
QString marginText(const QSpinBox *box)
{
    return box->text();
}

} // namespace

ExtraForm1::ExtraForm1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExtraForm1"));
    setWindowTitle(Caption);
    SetUpFixedDialog(this, QStringLiteral("Extra Tools 2.htm"));
    auto *layout = new QVBoxLayout(this);

    // m_path and m_choose are null until pathGroup hands back the box and button it made; the hook
    // and connect calls below depend on them.
    layout->addWidget(MessageDialogFrame::pathGroup(QStringLiteral("Message File"),
                                                    "FilePathTextBox", "ChooseFolderButton",
                                                    this, m_path, m_choose));
    layout->addWidget(MessageDialogFrame::formatGroup(
        {"TEXTRadioButton", "HTMLRadioButton", "RTFRadioButton", "XMLRadioButton"}, this,
        m_formats));

    auto *headerGroup = new QGroupBox(QStringLiteral("Page Header"), this);
    m_header = new QLineEdit(headerGroup);
    m_header->setObjectName(QStringLiteral("HeaderTextBox"));
    m_center = new QCheckBox(QStringLiteral("Align Center"), headerGroup);
    m_center->setObjectName(QStringLiteral("CenterCheckBox"));
    m_bold = new QCheckBox(QStringLiteral("Bold Style"), headerGroup);
    m_bold->setObjectName(QStringLiteral("BoldCheckBox"));
    m_underline = new QCheckBox(QStringLiteral("Underline"), headerGroup);
    m_underline->setObjectName(QStringLiteral("UnderlineCheckBox"));
    auto *headerRows = new QVBoxLayout(headerGroup);
    headerRows->addWidget(m_header);
    auto *styleRow = new QHBoxLayout;
    styleRow->addWidget(m_center);
    styleRow->addWidget(m_bold);
    styleRow->addWidget(m_underline);
    headerRows->addLayout(styleRow);
    layout->addWidget(headerGroup);

    auto *marginGroup = new QGroupBox(QStringLiteral("Page Margins"), this);
    auto *marginRow = new QHBoxLayout(marginGroup);
    const char *marginNames[] = {"LeftMarginTextBox", "TopMarginTextBox", "RightMarginTextBox"};
    const char *marginLabels[] = {"Left Margin :", "Top Margin :", "Right Margin :"};
    // The order left, top, right must hold: the margin accessors and runPrint() pick the boxes by
    // index 0, 1 and 2.
    for (int i = 0; i < 3; ++i) {
        auto *box = new QSpinBox(marginGroup);
        box->setObjectName(QString::fromLatin1(marginNames[i]));
        // At most two digits fit: 99 can be typed, 150 cannot.
        box->setRange(0, 99);
        box->setValue(0);
        marginRow->addWidget(new QLabel(QString::fromLatin1(marginLabels[i]), marginGroup));
        marginRow->addWidget(box);
        m_margins.append(box);
    }
    layout->addWidget(marginGroup);

    m_printButton = DialogButton("PrintButton", QStringLiteral("Print"), this);
    m_printButton->setDefault(true);
    auto *cancel = DialogButton("CancelButton", QStringLiteral("Cancel"), this);
    layout->addLayout(MessageDialogFrame::buttonRow({m_printButton, cancel}));
    // Comes after the widgets are added, since sizeHint() measures the filled layout. Only the
    // width has a floor: a hint of 380 x 300 becomes 420 x 300.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));

    HookTextBox(m_path);
    for (QSpinBox *box : std::as_const(m_margins))
        HookTextBox(box);

    connect(m_choose, &QPushButton::clicked, this, &ExtraForm1::choose);
    connect(m_printButton, &QPushButton::clicked, this, &ExtraForm1::runPrint);
    connect(cancel, &QPushButton::clicked, this, &ExtraForm1::reject);
}

ExtraForm1::~ExtraForm1()
{
    // The boxes still exist here, as Qt deletes child widgets later, in the base class destructor.
    // A box newly hooked in the constructor needs its unhook here.
    UnhookTextBox(m_path);
    for (QSpinBox *box : std::as_const(m_margins))
        UnhookTextBox(box);
}

void ExtraForm1::choose()
{
    const QString path =
        Platform::prompts().openFileName(MessageDialogFrame::messageFileRequest(Caption));
    if (!path.isEmpty())
        m_path->setText(path);
}

void ExtraForm1::runPrint()
{
    MessagePrint::Choices c;
    c.messagePath = m_path->text();
    c.format = MessageDialogFrame::checkedFormat(m_formats);
    c.headerText = m_header->text();
    // A checked box adds its flag, an unchecked one 0: Align Center with Underline gives Centered
    // | Underlined, and no box checked gives 0.
    c.headerStyle = (m_center->isChecked() ? MessagePrinter::Centered : 0)
        | (m_bold->isChecked() ? MessagePrinter::Bold : 0)
        | (m_underline->isChecked() ? MessagePrinter::Underlined : 0);
    c.leftMargin = marginText(m_margins.at(0));
    c.topMargin = marginText(m_margins.at(1));
    c.rightMargin = marginText(m_margins.at(2));
    // An outcome that names an input puts the focus there for correction; the others leave it
    // where it is.
    switch (m_print.run(c)) {
    case MessagePrint::Outcome::NoFile:
        m_path->setFocus();
        break;
    case MessagePrint::Outcome::LeftMargin:
        m_margins.at(0)->setFocus();
        break;
    case MessagePrint::Outcome::TopMargin:
        m_margins.at(1)->setFocus();
        break;
    case MessagePrint::Outcome::RightMargin:
        m_margins.at(2)->setFocus();
        break;
    default:
        break;
    }
}
