#include "recipients/RecipientGridView.h"

#include "recipients/RecipientGridModel.h"

#include <QHeaderView>
#include <QMouseEvent>

RecipientGridView::RecipientGridView(RecipientGridModel *model,
                                     const std::array<int, 4> &widths, QWidget *parent)
    : QTableView(parent), m_model(model)
{
    setModel(model);
    // The grid's font is a small bitmap face without smoothing: a smoothed 8-point
    // face turns the text colour into a pale blend with the amber and yellow rows.
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleStrategy(QFont::NoAntialias);
    setFont(font);
    // The selection is always one row wide across the data columns, also while the
    // mouse is dragged with the left button: the current row follows the mouse.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    for (int c = 0; c < 4; ++c)
        setColumnWidth(c, widths[size_t(c)]);
    // The e-mail column takes the room the grid has to its right, so that
    // addresses are not cut while there is space for them.
    horizontalHeader()->setStretchLastSection(true);

    QPalette p = palette();
    p.setColor(QPalette::Highlight, QColor(16, 66, 36));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Text, QColor(95, 95, 143));
    setPalette(p);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: black; }"));

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_model->setCurrentRow(current.row() + 1);
            });
    connect(m_model, &RecipientGridModel::currentRowChanged, this,
            &RecipientGridView::showModelCurrentRow);
    setEnabled(false);
}

void RecipientGridView::enableForRows()
{
    setEnabled(m_model->recipientRows() > 0);
}

void RecipientGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (m_model->recipientRows() > 0 && event->button() == Qt::LeftButton)
        emit rowDoubleClicked();
}

void RecipientGridView::showModelCurrentRow(int gridRow)
{
    if (gridRow < 1) {
        clearSelection();
        return;
    }
    if (currentIndex().row() + 1 != gridRow)
        setCurrentIndex(m_model->index(gridRow - 1, 1));
}
