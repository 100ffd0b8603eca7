#pragma once

#include <QColor>

class QAbstractItemModel;

// Paints a grid's data cells in two colours by row parity, counting the header as
// grid row 0, so the first data row (model row 0) takes the odd colour. The first
// column is the grid's fixed column and keeps its own colour.
void FG_AlternateRowColors(QAbstractItemModel &grid, const QColor &evenColour,
                           const QColor &oddColour);

// The two colours every grid of the program uses.
inline const QColor GridEvenRowColour(255, 255, 192);
inline const QColor GridOddRowColour(255, 200, 0);
