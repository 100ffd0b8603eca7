/*
 * Presents the recipient rows to Qt's views and converts between grid rows, where 0 is the header,
 * and Qt's model rows, which are one lower. Names and addresses live in m_rows and painted colours
 * in m_backgrounds. Both use the same index, so whatever adds or removes rows must change both
 * between the matching begin and end calls. The current row is kept as last requested and is
 * fitted to the existing rows only when currentRow() reads it.
 */
#include "recipients/RecipientGridModel.h"

namespace {

const QColor FixedCellColour(255, 255, 255);
const QColor TextColour(95, 95, 143);

} // namespace

RecipientGridModel::RecipientGridModel(QObject *parent) : QAbstractTableModel(parent) {}

QString RecipientGridModel::text(int gridRow, int column) const
{
    if (gridRow == 0)
        return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // The last recipient stands in grid row recipientRows(), so that value is still in range.
    // Negative rows must be gone before the cast to size_t below, which would turn them into huge
    // indexes.
    if (gridRow < 0 || gridRow > recipientRows())
        return {};
    const size_t row = size_t(gridRow - 1);
    switch (column) {
    case 0: return QString::number(gridRow);
    case 1: return m_rows.text(row, GridRows::FirstName);
    case 2: return m_rows.text(row, GridRows::LastName);
    case 3: return m_rows.text(row, GridRows::Email);
    default: return {};
    }
}

void RecipientGridModel::setRecipient(int gridRow, const GridRecipient &recipient)
{
    if (gridRow < 1 || gridRow > recipientRows())
        return;
    m_rows.replace(size_t(gridRow - 1), recipient);
    emit dataChanged(index(gridRow - 1, 1), index(gridRow - 1, 3));
}

QColor RecipientGridModel::background(int gridRow) const
{
    // The range test has to come first, because the alpha test already indexes m_backgrounds.
    // Alpha 0 is the mark for "never painted".
    if (gridRow < 1 || gridRow > recipientRows() || qAlpha(m_backgrounds[gridRow - 1]) == 0)
        return {};
    // fromRgb ignores the stored alpha, so a half-transparent paint comes back opaque.
    return QColor::fromRgb(m_backgrounds[gridRow - 1]);
}

void RecipientGridModel::paintAlternately(const QColor &evenColour, const QColor &oddColour)
{
    // Without rows the signal at the end would name model row -1.
    if (m_rows.empty())
        return;
    const QRgb even = evenColour.rgba();
    const QRgb odd = oddColour.rgba();
    // Model row i is grid row i + 1: the first data row is odd.
    for (size_t i = 0; i < m_backgrounds.size(); ++i)
        m_backgrounds[i] = (i % 2 == 0) ? odd : even;
    emit dataChanged(index(0, 1), index(recipientRows() - 1, 3), {Qt::BackgroundRole});
}

void RecipientGridModel::append(const GridRecipient &recipient)
{
    const int at = recipientRows();
    beginInsertRows({}, at, at);
    m_rows.append(recipient);
    m_backgrounds.push_back(0);
    endInsertRows();
}

void RecipientGridModel::append(std::vector<GridRecipient> &&recipients)
{
    if (recipients.empty())
        return;
    const int at = recipientRows();
    // Qt expects the last row inclusively: two recipients added to three rows give the range 3 to
    // 4. An empty list would end before it starts, hence the early return.
    beginInsertRows({}, at, at + int(recipients.size()) - 1);
    for (const GridRecipient &r : recipients)
        m_rows.append(r);
    // Only the new entries become 0; colours already painted on earlier rows stay.
    m_backgrounds.resize(m_rows.size(), 0);
    endInsertRows();
    recipients.clear();
}

void RecipientGridModel::replaceRows(GridRows &&rows)
{
    // One reset costs the views far less than inserting the rows block by block.
    beginResetModel();
    m_rows = std::move(rows);
    rows.clear();
    m_backgrounds.assign(m_rows.size(), 0);
    endResetModel();
    // Assigned directly because setCurrentRow() stays silent when the row was 1 already, while a
    // view loses its current index in the reset and has to hear the row again.
    m_current = 1;
    emit currentRowChanged(currentRow());
}

void RecipientGridModel::removeGridRow(int gridRow)
{
    if (gridRow < 1 || gridRow > recipientRows())
        return;
    beginRemoveRows({}, gridRow - 1, gridRow - 1);
    m_rows.erase(size_t(gridRow - 1));
    m_backgrounds.erase(m_backgrounds.begin() + (gridRow - 1));
    endRemoveRows();
    // The running numbers below the removed row move up by one.
    if (gridRow <= recipientRows())
        emit dataChanged(index(gridRow - 1, 0), index(recipientRows() - 1, 0));
    // With five rows and the fifth current, removing any one leaves 5 > 4, so the current row
    // becomes 4.
    if (m_current > recipientRows())
        setCurrentRow(recipientRows());
}

void RecipientGridModel::resetToHeader()
{
    beginResetModel();
    m_rows.clear();
    m_backgrounds = {};
    endResetModel();
    m_current = 1;
    emit currentRowChanged(currentRow());
}

int RecipientGridModel::currentRow() const
{
    // qBound needs an upper limit no lower than its lower one, so the empty grid is answered
    // before it.
    return recipientRows() == 0 ? 0 : qBound(1, m_current, recipientRows());
}

void RecipientGridModel::setCurrentRow(int gridRow)
{
    // Ignoring an unchanged row also ends the exchange with the view, which answers
    // currentRowChanged by selecting the row and so calls back here. A row past the end is
    // accepted and stored as given.
    if (gridRow < 1 || gridRow == m_current)
        return;
    m_current = gridRow;
    emit currentRowChanged(currentRow());
}

QString RecipientGridModel::currentEmail() const
{
    return text(currentRow(), 3);
}

int RecipientGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recipientRows();
}

int RecipientGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant RecipientGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int gridRow = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return text(gridRow, index.column());
    case Qt::BackgroundRole:
        if (index.column() == 0)
            return FixedCellColour;
        // An unpainted row gives an empty QVariant, which leaves the background to the view.
        if (const QColor c = background(gridRow); c.isValid())
            return c;
        return {};
    case Qt::ForegroundRole:
        return index.column() == 0 ? QVariant() : QVariant(TextColour);
    default:
        return {};
    }
}

bool RecipientGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the row colouring writes through here; a row carries one background.
    if (!index.isValid() || role != Qt::BackgroundRole || index.column() == 0)
        return false;
    const QColor colour = value.value<QColor>();
    // An invalid colour, or a value that is no colour, stores 0 and so takes the paint off the
    // row.
    m_backgrounds[size_t(index.row())] = colour.isValid() ? colour.rgba() : 0;
    emit dataChanged(index, index, {Qt::BackgroundRole});
    return true;
}

QVariant RecipientGridModel::headerData(int section, Qt::Orientation orientation,
                                        int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = {"No.", "First Name", "Last Name", "Email Address"};
    return section >= 0 && section < 4 ? QString::fromLatin1(titles[section]) : QVariant();
}

Qt::ItemFlags RecipientGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The "No." column is fixed: it never takes part in a selection.
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
