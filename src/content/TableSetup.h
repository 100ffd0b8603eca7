#pragma once

#include "content/NumberBoxChecks.h"

#include <QString>

// What the Table dialog describes, as the texts of its boxes, and the HTML that an
// OK builds from it. The texts go into the HTML exactly as they stand.
class TableSetup
{
public:
    QString align = QStringLiteral("Left");
    QString border = QStringLiteral("1");
    QString spacing = QStringLiteral("1");
    QString padding = QStringLiteral("1");
    QString rows = QStringLiteral("3");
    QString columns = QStringLiteral("3");
    QString width = QStringLiteral("100");
    bool inPixels = false;

    // Border, spacing, padding, rows, columns in this order; nothing when all pass.
    std::optional<NumberBoxRefusal> check() const;

    // The empty table, every line ending in CR LF. Call only after `check` passed.
    QString html() const;
};
