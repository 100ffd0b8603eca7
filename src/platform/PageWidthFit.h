#pragma once

#include <QtGlobal>

#include <functional>

// How a document wider than the page is printed: text wraps at the page's width,
// and what cannot wrap (a table of fixed width, a long word) makes the document
// wider. Such a document is laid out as wide as it needs and printed smaller, so
// that no column is cut off at the page's edge.
struct PageWidthFit
{
    qreal width = 0;    // the width to lay the document out at
    qreal scale = 1.0;  // what its printing is multiplied by, 1 or less
};

// `widthAt` lays the document out at a width and answers the width it then takes;
// widths in any one unit.
PageWidthFit FitToPageWidth(qreal pageWidth, const std::function<qreal(qreal)> &widthAt);
