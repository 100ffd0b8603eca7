#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// Where the main window's resizing controls sit for a client size. The window was
// designed at a client area of 632 by 469 pixels; its resize figures are outer sizes
// in twips, so the client size is widened by the frame allowance of the version's
// row before the figures apply.
class MainFormLayout
{
public:
    static constexpr QSize DesignedClientSize{632, 469};
    static constexpr int TwipsPerPixel = 15;

    struct Geometry
    {
        int wideWidth = 0;      // FromComboBox, ToComboBox, SubjectTextBox, Editor
        int editorHeight = 0;
        int frameTop = 0;
        int frameLeft = 0;
    };

    // Pixels in, pixels out. A size that would come out negative keeps `previous`'s.
    static Geometry compute(const QSize &clientSize, const QString &versionName,
                            const Geometry &previous);
    static Geometry compute(const QSize &clientSize, const QString &versionName);

    // A designed rectangle in twips, in pixels.
    static QRect fromTwips(int left, int top, int width, int height);
    static int pixels(int twips);
};
