/*
 * Shows the five page colours as rows of a read-only text box and a colour picker, built from one
 * table. The constructor fills the rows from the document, a choice in a picker rewrites the box
 * beside it, and OK copies the boxes into shared strings. The document itself is only read here.
 */
#include "content/BodyForm.h"

#include "components/htmledit/EditorDocument.h"
#include "content/Body.h"
#include "content/ColorPicker.h"
#include "content/ContentDialog.h"
#include "content/ContentResults.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Ties a row's label and document property to the shared string that accept() writes.
struct Row
{
    const char *label;
    const char *documentColour;
    QString *result;
    quint32 defaultColour;
};

// Defaults are colour values with red lowest, so 0xFF0000 is blue, not red.
const Row Rows[BodyForm::Rows] = {
    {"Background Color :", "bgColor", &BodyBgColor, 0xFFFFFF},
    {"Text Color :", "fgColor", &BodyTextColor, 0x000000},
    {"Link Color :", "linkColor", &BodyLinkColor, 0xFF0000},
    {"Visited Link Color :", "vlinkColor", &BodyVLinkColor, 0x800080},
    {"Active Link Color :", "alinkColor", &BodyALinkColor, 0xFF0000},
};

} // namespace

BodyForm::BodyForm(const EditorDocument &document, QWidget *parent) : QDialog(parent)
{
    SetUpContentDialog(this, "BodyForm", QStringLiteral("Body"),
                       QStringLiteral("Message Options.htm"));
    // Lowered on construction, so a dialog left with Cancel reports no result.
    BodyReady = false;

    auto *group = new QGroupBox(QStringLiteral("Page Body"), this);
    auto *grid = new QGridLayout(group);
    for (int i = 0; i < Rows; ++i) {
        // Inside the class plain Rows is the row count; the leading :: reaches the table of the
        // same name.
        const Row &row = ::Rows[i];
        const QString colour = document.pageColor(QString::fromLatin1(row.documentColour));
        m_boxes[i] = new QLineEdit(colour.toUpper(), group);
        m_boxes[i]->setObjectName(QStringLiteral("TextBox%1").arg(i + 1));
        m_boxes[i]->setReadOnly(true);
        m_pickers[i] = new ColorPicker(group);
        m_pickers[i]->setObjectName(QStringLiteral("ColorPicker%1").arg(i + 1));
        m_pickers[i]->setDefaultColor(row.defaultColour);
        // Showing the document's colour is not the user's choice: the box keeps
        // the document's own text.
        m_pickers[i]->setSelectedColor(colour.isEmpty() ? std::nullopt
                                                        : std::optional(HtmlColorToColor(colour)));
        QLineEdit *box = m_boxes[i];
        // Only choose() emits this signal, so setting the colour above leaves the box alone. With
        // the box as context, the connection ends when the box is destroyed.
        connect(m_pickers[i], &ColorPicker::colorChosen, box,
                [box](quint32 chosen) { box->setText(ColorToHtml(chosen)); });
        grid->addWidget(new QLabel(QString::fromLatin1(row.label), group), i, 0);
        grid->addWidget(m_boxes[i], i, 1);
        grid->addWidget(m_pickers[i], i, 2);
    }

    QHBoxLayout *buttons = OkCancelRow(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Comes after the layouts are filled, since the size hint depends on them.
    setFixedSize(sizeHint());

}

void BodyForm::accept()
{
    // An empty box keeps the colour of an earlier OK.
    for (int i = 0; i < Rows; ++i)
        if (!m_boxes[i]->text().isEmpty())
            *::Rows[i].result = m_boxes[i]->text();
    // Raised before the base call, whose signals may already lead a receiver to the results.
    BodyReady = true;
    QDialog::accept();
}
