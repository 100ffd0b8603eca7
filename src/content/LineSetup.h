#pragma once

#include "content/NumberBoxChecks.h"

#include <QString>

// What the Line dialog describes, as the texts of its controls, and the rule tag
// that an OK builds from it. Attributes equal to the browser's own defaults are
// left out, so the tag stays short.
class LineSetup
{
public:
    QString align = QStringLiteral("Left");
    bool solid = false;
    QString width = QStringLiteral("100");
    QString widthUnit = QStringLiteral("Percent");   // "Percent" or "Pixels"
    QString height = QStringLiteral("2");

    // Width, then height, each 0 to 100; nothing when both pass.
    std::optional<NumberBoxRefusal> check() const;

    // The <hr> tag, without a line end. Call only after `check` passed.
    QString html() const;
};
