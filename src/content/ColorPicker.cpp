/*
 * Draws a button's icon from the selected colour, or from the default one while none is selected.
 * Both setters redraw it, and a choice in the colour dialog runs through choose(), which also
 * notifies listeners.
 */
#include "content/ColorPicker.h"

#include "content/Body.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace {

QColor toQColor(quint32 colour)
{
    int red = 0;
    int green = 0;
    int blue = 0;
    SplitColor(colour, red, green, blue);
    return QColor(red, green, blue);
}

} // namespace

ColorPicker::ColorPicker(QWidget *parent) : QPushButton(parent)
{
    // In a dialog, an auto-default button with the focus would take Enter in place of OK.
    setAutoDefault(false);
    setIconSize(QSize(40, 14));
    showColour();
    connect(this, &QPushButton::clicked, this, &ColorPicker::openDialog);
}

void ColorPicker::setSelectedColor(std::optional<quint32> colour)
{
    m_selected = colour;
    showColour();
}

void ColorPicker::setDefaultColor(quint32 colour)
{
    m_default = colour;
    showColour();
}

void ColorPicker::choose(quint32 colour)
{
    // Stored before the signal goes out, so a receiver that asks for the selected colour gets the
    // new one.
    setSelectedColor(colour);
    emit colorChosen(colour);
}

void ColorPicker::openDialog()
{
    const QColor chosen = QColorDialog::getColor(toQColor(m_selected.value_or(m_default)),
                                                 this, QStringLiteral("Color"));
    // A cancelled colour dialog returns an invalid colour; the selection then stays.
    if (!chosen.isValid())
        return;
    // Red 10, green 0 and blue 255 give 10 + 0 + 16711680 = 16711690.
    choose(static_cast<quint32>(chosen.red()) + 256u * chosen.green()
           + 65536u * chosen.blue());
}

void ColorPicker::showColour()
{
    QPixmap swatch(iconSize());
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(Qt::darkGray);
    if (m_selected) {
        painter.setBrush(toQColor(*m_selected));
        // The outline reaches one pixel past the rectangle's width and height, so 40 by 14 is
        // drawn as 39 by 13 to fit.
        painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        setToolTip(ColorToHtml(*m_selected));
    } else {
        // An empty picker shows its default colour crossed out.
        painter.setBrush(QBrush(toQColor(m_default), Qt::BDiagPattern));
        painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        setToolTip(QStringLiteral("No colour"));
    }
    painter.end();
    setIcon(QIcon(swatch));
}
