/*
 * Turns a client size in pixels into positions for the resizing controls: it widens the size to an
 * outer one in twips, applies the version row's figures, then rounds back to pixels.
 */
#include "shell/MainFormLayout.h"

#include "platform/WindowsVersion.h"

#include <cmath>

int MainFormLayout::pixels(int twips)
{
    // Dividing as double keeps the fraction for rounding to the nearest pixel: 100 twips are 6.67,
    // so 7.
    return static_cast<int>(std::lround(twips / double(TwipsPerPixel)));
}

QRect MainFormLayout::fromTwips(int left, int top, int width, int height)
{
    return QRect(pixels(left), pixels(top), pixels(width), pixels(height));
}

MainFormLayout::Geometry MainFormLayout::compute(const QSize &clientSize,
                                                 const QString &versionName,
                                                 const Geometry &previous)
{
    const WindowFrameRow row = WindowFrameFor(versionName);
    // The "any other name" row's frame: the outer size the figures were written for.
    const WindowFrameRow frame = WindowFrameFor(QString());
    // At the designed client size the outer size thus equals this row's minimum track size.
    const int frameWidth = frame.minTrackWidth - DesignedClientSize.width();
    const int frameHeight = frame.minTrackHeight - DesignedClientSize.height();
    // Wider than 16 bits: a tall window still gets an editor height.
    const long long outerW = (clientSize.width() + frameWidth) * TwipsPerPixel;
    const long long outerH = (clientSize.height() + frameHeight) * TwipsPerPixel;

    // Starting from `previous` lets a width or height of zero or less keep its last value.
    Geometry g = previous;
    const long long editorHeight = outerH - row.editorHeightAllowance;
    const long long wide = outerW - row.widthAllowance;
    if (wide > 0)
        g.wideWidth = pixels(int(wide));
    if (editorHeight > 0)
        g.editorHeight = pixels(int(editorHeight));
    const int editorTop = 1860;
    // Uses the height kept in `g`, so the frame stays below the editor even when that height was
    // not recomputed; 1860 twips are 124 pixels.
    g.frameTop = pixels(editorTop) + g.editorHeight + pixels(row.gap);
    const long long frameLeft = outerW / 2 - row.frameLeftOffset;
    g.frameLeft = pixels(int(frameLeft));
    return g;
}

MainFormLayout::Geometry MainFormLayout::compute(const QSize &clientSize,
                                                 const QString &versionName)
{
    return compute(clientSize, versionName, Geometry());
}
