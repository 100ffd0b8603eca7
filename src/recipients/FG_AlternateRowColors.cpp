#include "recipients/FG_AlternateRowColors.h"

#include "recipients/RecipientGridModel.h"

#include <QAbstractItemModel>
#include <QSignalBlocker>

void FG_AlternateRowColors(QAbstractItemModel &grid, const QColor &evenColour,
                           const QColor &oddColour)
{
    // The recipient grids keep one background per row and paint them in one pass.
    if (auto *recipients = qobject_cast<RecipientGridModel *>(&grid)) {
        recipients->paintAlternately(evenColour, oddColour);
        return;
    }
    const int rows = grid.rowCount();
    const int columns = grid.columnCount();
    if (rows == 0 || columns < 2)
        return;
    {
        // Drawing is suspended while the cells are painted; the views learn of the
        // whole block at once below.
        const QSignalBlocker quiet(&grid);
        for (int r = 0; r < rows; ++r) {
            const QColor &colour = (r + 1) % 2 == 0 ? evenColour : oddColour;
            for (int c = 1; c < columns; ++c)
                grid.setData(grid.index(r, c), colour, Qt::BackgroundRole);
        }
    }
    emit grid.dataChanged(grid.index(0, 1), grid.index(rows - 1, columns - 1),
                          {Qt::BackgroundRole});
}
