/*
 * Paints a caption in white over a vertical blue gradient. The gradient runs from dark to light,
 * so the text sits at the top, where the contrast is strongest.
 */
#include "tools/SidePicture.h"

#include <QLinearGradient>
#include <QPainter>

QPixmap SidePicture(int width, int height, const QString &caption)
{
    QPixmap picture(width, height);
    QPainter painter(&picture);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, QColor(40, 80, 150));
    fill.setColorAt(1, QColor(150, 190, 240));
    painter.fillRect(picture.rect(), fill);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 13, QFont::Bold));
    // The margins are 8 pixels at the sides and 16 above and below: a 150 by 325 picture leaves
    // 134 by 293 for text.
    painter.drawText(picture.rect().adjusted(8, 16, -8, -16), Qt::AlignTop | Qt::AlignHCenter,
                     caption);
    return picture;
}
