#pragma once

#include <QList>
#include <QString>

#include <array>

// The export window's field list: eighteen rows, each a row text that names a recipient
// column and a mark. The marks belong to positions, as the check boxes over the rows
// do not move; a move exchanges the two rows' texts and, when they differ, their marks,
// so that to the user each mark travels with its field.
class ExportFieldList
{
public:
    static constexpr int RowCount = 18;

    // The rows in record order, none marked, none selected, both moves enabled.
    ExportFieldList();

    // "    Email Address", ...: four blanks, then the field's name.
    QString text(int row) const;
    // The record column (RecipientColumns) that a row text names; -1 for any other text.
    static int columnOfText(const QString &rowText);
    int column(int row) const;

    bool marked(int row) const;
    void setMarked(int row, bool marked);
    void clearMarks();
    bool anyMarked() const;
    // The record columns of the marked rows, from row 0 down.
    QList<int> markedColumns() const;

    // -1 when no row is selected.
    int selectedRow() const { return m_selected; }
    // Selecting a row also sets the move buttons: Up is off on row 0, Down on row 17.
    void select(int row);
    void clearSelection() { m_selected = -1; }
    // Double click: the selected row's mark changes.
    void toggleSelectedMark();

    bool upEnabled() const { return m_upEnabled; }
    bool downEnabled() const { return m_downEnabled; }
    void setMovesEnabled(bool enabled) { m_upEnabled = m_downEnabled = enabled; }

    // Nothing happens at an end of the list or without a selected row.
    void moveUp();
    void moveDown();

private:
    void exchange(int a, int b);

    std::array<int, RowCount> m_columns{};
    std::array<bool, RowCount> m_marks{};
    int m_selected = -1;
    bool m_upEnabled = true;
    bool m_downEnabled = true;
};
