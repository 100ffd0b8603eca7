#pragma once

#include <QTableView>

#include <array>

class RecipientGridModel;

// The recipient grid on screen: header row and fixed "No." column, one row selected at
// a time across the data columns, the program's grid colours. It keeps the model's
// current row and the view's in step, and reports a double click on a data row.
class RecipientGridView : public QTableView
{
    Q_OBJECT
public:
    // Column widths in pixels (twips / 15).
    RecipientGridView(RecipientGridModel *model, const std::array<int, 4> &widths,
                      QWidget *parent = nullptr);

    RecipientGridModel *gridModel() const { return m_model; }
    // Enabled only while the grid holds at least one recipient row.
    void enableForRows();

signals:
    void rowDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void showModelCurrentRow(int gridRow);

    RecipientGridModel *m_model;
};
