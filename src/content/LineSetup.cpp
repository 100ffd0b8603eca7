/*
 * Checks the texts of the line dialog and joins them into a rule tag, comparing and inserting them
 * as texts rather than as numbers.
 */
#include "content/LineSetup.h"

std::optional<NumberBoxRefusal> LineSetup::check() const
{
    return CheckNumberBoxes({
        {QStringLiteral("WidthTextBox"), width, 0, 100, "Please enter your width.",
         "Please enter a valid width."},
        {QStringLiteral("HeightTextBox"), height, 0, 100, "Please enter your height.",
         "Please enter a valid height."},
    });
}

QString LineSetup::html() const
{
    QString html = QStringLiteral("<hr");
    // Center writes nothing, because browsers centre a rule by default.
    if (align == QLatin1String("Left"))
        html += QStringLiteral(" align=\"left\"");
    else if (align == QLatin1String("Right"))
        html += QStringLiteral(" align=\"right\"");
    if (solid)
        html += QStringLiteral(" noshade");
    if (widthUnit == QLatin1String("Percent")) {
        // Only 100 percent is left out; 100 pixels is written as width="100", since a rule without
        // a width fills the line.
        if (width != QLatin1String("100"))
            html += QStringLiteral(" width=\"%1%\"").arg(width);
    } else if (widthUnit == QLatin1String("Pixels")) {
        html += QStringLiteral(" width=\"%1\"").arg(width);
    }
    if (height != QLatin1String("2"))
        html += QStringLiteral(" size=\"%1\"").arg(height);
    html += u'>';
    return html;
}
