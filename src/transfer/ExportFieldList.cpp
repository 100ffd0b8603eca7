/*
 * Keeps two arrays indexed by row, one of record columns and one of marks. The columns start in
 * record order and change places only in a move, so each column stays on exactly one row. Calls
 * that take a row check it first: a row out of range reads as empty text, -1 or false, and sets no
 * mark.
 */
#include "transfer/ExportFieldList.h"

#include "recipients/RecipientColumns.h"

#include <utility>

namespace {

// The list names the fields as the search does, but for the address, which it spells out.
QString rowName(int column)
{
    if (column == 0)
        return QStringLiteral("Email Address");
    return QLatin1String(RecipientColumns[size_t(column)].caption);
}

// The check boxes lie over the rows' left edge: every row text leaves them room.
const QString RowIndent = QStringLiteral("    ");

bool validRow(int row)
{
    return row >= 0 && row < ExportFieldList::RowCount;
}

} // namespace

static_assert(ExportFieldList::RowCount == RecipientColumnCount);

ExportFieldList::ExportFieldList()
{
    for (int row = 0; row < RowCount; ++row)
        m_columns[size_t(row)] = row;
}

QString ExportFieldList::text(int row) const
{
    if (!validRow(row))
        return QString();
    return RowIndent + rowName(m_columns[size_t(row)]);
}

// Rebuilds each column's row text and compares it whole, indent and case included, so the answer
// does not depend on the rows' present order.
int ExportFieldList::columnOfText(const QString &rowText)
{
    for (int column = 0; column < RowCount; ++column) {
        if (rowText == RowIndent + rowName(column))
            return column;
    }
    return -1;
}

int ExportFieldList::column(int row) const
{
    return validRow(row) ? m_columns[size_t(row)] : -1;
}

bool ExportFieldList::marked(int row) const
{
    return validRow(row) && m_marks[size_t(row)];
}

void ExportFieldList::setMarked(int row, bool marked)
{
    if (validRow(row))
        m_marks[size_t(row)] = marked;
}

void ExportFieldList::clearMarks()
{
    m_marks.fill(false);
}

bool ExportFieldList::anyMarked() const
{
    for (bool mark : m_marks) {
        if (mark)
            return true;
    }
    return false;
}

QList<int> ExportFieldList::markedColumns() const
{
    QList<int> columns;
    for (int row = 0; row < RowCount; ++row) {
        if (m_marks[size_t(row)])
            columns.append(m_columns[size_t(row)]);
    }
    return columns;
}

void ExportFieldList::select(int row)
{
    // A row out of range drops the selection but leaves both move flags as they were.
    if (!validRow(row)) {
        m_selected = -1;
        return;
    }
    m_selected = row;
    m_upEnabled = row != 0;
    m_downEnabled = row != RowCount - 1;
}

void ExportFieldList::toggleSelectedMark()
{
    if (validRow(m_selected))
        m_marks[size_t(m_selected)] = !m_marks[size_t(m_selected)];
}

// Does not check its rows, so moveUp and moveDown test the bounds first. Selecting b last keeps
// the selection on the moved field and resets the flags: moving row 1 up passes 1 and 0, and Up
// goes off.
void ExportFieldList::exchange(int a, int b)
{
    std::swap(m_marks[size_t(a)], m_marks[size_t(b)]);
    std::swap(m_columns[size_t(a)], m_columns[size_t(b)]);
    select(b);
}

void ExportFieldList::moveUp()
{
    if (m_selected >= 1)
        exchange(m_selected, m_selected - 1);
}

void ExportFieldList::moveDown()
{
    if (validRow(m_selected) && m_selected < RowCount - 1)
        exchange(m_selected, m_selected + 1);
}
