/*
 * Turns box texts into numbers and reports the first box whose text breaks its rule.
 */
#include "content/NumberBoxChecks.h"

#include <QLocale>

#include <cmath>

std::optional<double> NumericValue(const QString &text)
{
    bool ok = false;
    // The C locale makes the decimal point a dot whatever the user's language is.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // "nan" and "inf" read as doubles but are no numbers a box can hold.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<NumberBoxRefusal> CheckNumberBoxes(const QList<NumberBoxRule> &rules)
{
    for (const NumberBoxRule &rule : rules) {
        // Blanks alone are not empty: they fail the numeric test and get the invalid message.
        if (rule.text.isEmpty())
            return NumberBoxRefusal{rule.box, QString::fromLatin1(rule.emptyMessage)};
        const std::optional<double> value = NumericValue(rule.text);
        if (!value || *value < rule.minimum || *value > rule.maximum)
            return NumberBoxRefusal{rule.box, QString::fromLatin1(rule.invalidMessage)};
    }
    return std::nullopt;
}
