#pragma once

#include "recipients/GridRows.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <vector>

// One recipient as the grids show it: first name, last name and e-mail address.
struct GridRecipient
{
    QString firstName;
    QString lastName;
    QString email;
};

// The recipient grid of the group manager and the search window: "No.", "First Name",
// "Last Name", "Email Address". Grid rows count the header as row 0, so recipient k
// stands in grid row k (model row k - 1); column 0 is the fixed running number. The
// grid holds no record id: column 3 is a row's key. The current row is kept here too,
// because the windows' operations act on it.
class RecipientGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RecipientGridModel(QObject *parent = nullptr);

    // Grid terms: rows() counts the header row, recipientRows() does not.
    int rows() const { return int(m_rows.size()) + 1; }
    int recipientRows() const { return int(m_rows.size()); }
    // The text of a cell, row 0 being the header.
    QString text(int gridRow, int column) const;
    GridRecipient recipient(int gridRow) const { return m_rows.recipient(size_t(gridRow - 1)); }
    void setRecipient(int gridRow, const GridRecipient &recipient);
    // The background painted into a data cell; invalid when it was never painted.
    QColor background(int gridRow) const;

    // Paints every data row by parity in one pass (the grid's own FG_AlternateRowColors).
    void paintAlternately(const QColor &evenColour, const QColor &oddColour);

    void append(const GridRecipient &recipient);
    void append(std::vector<GridRecipient> &&recipients);
    // All rows at once, in place of the ones shown (a read of a whole group).
    void replaceRows(GridRows &&rows);
    void removeGridRow(int gridRow);
    // Back to the header row alone.
    void resetToHeader();

    // The grid's current row (0 with the header alone); a fresh grid's first data row.
    int currentRow() const;
    void setCurrentRow(int gridRow);
    // Column 3 of the current row: the address that finds its stored recipient.
    QString currentEmail() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void currentRowChanged(int gridRow);

private:
    GridRows m_rows;
    // A row's painted background; a transparent one was never painted.
    std::vector<QRgb> m_backgrounds;
    int m_current = 1;
};
