/*
 * Checks the texts of a table description and builds the table's markup from them. Numbers stay
 * text until they are needed: `check` hands the texts on with their ranges and messages, and
 * `html` converts only the row and column counts, copying the other texts into the tag.
 */
#include "content/TableSetup.h"

#include <cmath>

namespace {

// Text that is no number counts as 0. Halves go to the even neighbour: "2.5" gives 2 and "3.5"
// gives 4.
int wholeNumber(const QString &text)
{
    // Rounds half to even, as the original's conversion did.
    return static_cast<int>(std::nearbyint(NumericValue(text).value_or(0)));
}

// An empty value drops the whole attribute instead of writing an empty pair of quotes.
void addAttribute(QString &html, const char *name, const QString &value)
{
    if (!value.isEmpty())
        html += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value);
}

} // namespace

std::optional<NumberBoxRefusal> TableSetup::check() const
{
    // The first entry of each line is the object name of the text box in the dialog, which uses it
    // to put the focus on the refused box; rename both together.
    return CheckNumberBoxes({
        {QStringLiteral("BorderTextBox"), border, 1, 99, "Please enter your border.",
         "Please enter a valid border."},
        {QStringLiteral("SpacingTextBox"), spacing, 0, 99, "Please enter your spacing.",
         "Please enter a valid spacing."},
        {QStringLiteral("PaddingTextBox"), padding, 0, 99, "Please enter your padding.",
         "Please enter a valid padding."},
        {QStringLiteral("RowsTextBox"), rows, 1, 99, "Please enter your row.",
         "Please enter a valid row."},
        {QStringLiteral("ColumnsTextBox"), columns, 1, 99, "Please enter your column.",
         "Please enter a valid column."},
    });
}

QString TableSetup::html() const
{
    // The cells of one row are built once and reused for each row: "3" columns and "3" rows give
    // three `TR` blocks of three cells each.
    const QString rowBody =
        QStringLiteral("      <TD>&nbsp;</TD>\r\n").repeated(qMax(0, wholeNumber(columns)));
    QString html = QStringLiteral("<Table");
    addAttribute(html, "align", align);
    addAttribute(html, "cellspacing", spacing);
    addAttribute(html, "cellpadding", padding);
    addAttribute(html, "border", border);
    // The unit and the end of the tag are added in one piece: "100" becomes `width=100%>` in
    // percent and `width=100>` in pixels.
    html += QStringLiteral(" width=") + width
            + (inPixels ? QStringLiteral(">\r\n") : QStringLiteral("%>\r\n"));
    const int rowCount = wholeNumber(rows);
    for (int row = 0; row < rowCount; ++row)
        html += QStringLiteral("   <TR>\r\n") + rowBody + QStringLiteral("   </TR>\r\n");
    html += QStringLiteral("</Table>\r\n");
    return html;
}
