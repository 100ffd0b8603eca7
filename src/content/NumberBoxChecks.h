#pragma once

#include <QList>
#include <QString>

#include <optional>

// One number box of the table and line dialogs as their OK checks it.
struct NumberBoxRule
{
    QString box;            // the control's object name, for the focus
    QString text;
    int minimum = 0;
    int maximum = 0;
    const char *emptyMessage = "";
    const char *invalidMessage = "";
};

struct NumberBoxRefusal
{
    QString box;
    QString message;
};

// The general numeric test: blanks around a decimal number are allowed, as the
// original's test allowed them. Nothing when the text is no number.
std::optional<double> NumericValue(const QString &text);

// Checks the boxes in order: empty, not a number, outside the range. Only the first
// failure counts, so the user sees one message about one box.
std::optional<NumberBoxRefusal> CheckNumberBoxes(const QList<NumberBoxRule> &rules);
