#include "platform/PageWidthFit.h"

#include <algorithm>

PageWidthFit FitToPageWidth(qreal pageWidth, const std::function<qreal(qreal)> &widthAt)
{
    PageWidthFit fit{pageWidth, 1.0};
    const qreal wide = widthAt(pageWidth);
    if (!(wide > pageWidth) || pageWidth <= 0)
        return fit;
    // Laid out at its own width a document may grow again: a table sized in parts
    // of the page beside one of fixed width.
    fit.width = std::max(wide, widthAt(wide));
    fit.scale = pageWidth / fit.width;
    return fit;
}
