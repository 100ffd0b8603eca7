/*
 * Draws the product's picture without an image file: a fixed 72 by 72 label with a style-sheet
 * gradient and a centred letter.
 */
#include "shell/ProductPicture.h"

ProductPicture::ProductPicture(QWidget *parent)
    : QLabel(parent)
{
    resize(72, 72);
    setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1d4e9e, stop:1 #6fa3e8);"
        "color: white; border-radius: 8px; font: bold 30px 'DejaVu Sans';"));
    setAlignment(Qt::AlignCenter);
    setText(QStringLiteral("P"));
}
