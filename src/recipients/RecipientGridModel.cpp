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
    if (gridRow < 0 || gridRow > recipientRows())
        return {};
    const GridRecipient &r = recipient(gridRow);
    switch (column) {
    case 0: return QString::number(gridRow);
    case 1: return r.firstName;
    case 2: return r.lastName;
    case 3: return r.email;
    default: return {};
    }
}

void RecipientGridModel::setRecipient(int gridRow, const GridRecipient &recipient)
{
    if (gridRow < 1 || gridRow > recipientRows())
        return;
    m_rows[gridRow - 1].data = recipient;
    emit dataChanged(index(gridRow - 1, 1), index(gridRow - 1, 3));
}

QColor RecipientGridModel::background(int gridRow) const
{
    if (gridRow < 1 || gridRow > recipientRows() || !m_rows[gridRow - 1].painted)
        return {};
    return QColor::fromRgb(m_rows[gridRow - 1].background);
}

void RecipientGridModel::append(const GridRecipient &recipient)
{
    const int at = recipientRows();
    beginInsertRows({}, at, at);
    m_rows.push_back({recipient});
    endInsertRows();
}

void RecipientGridModel::append(std::vector<GridRecipient> &&recipients)
{
    if (recipients.empty())
        return;
    const int at = recipientRows();
    beginInsertRows({}, at, at + int(recipients.size()) - 1);
    m_rows.reserve(m_rows.size() + recipients.size());
    for (GridRecipient &r : recipients)
        m_rows.push_back({std::move(r)});
    endInsertRows();
    recipients.clear();
}

void RecipientGridModel::removeGridRow(int gridRow)
{
    if (gridRow < 1 || gridRow > recipientRows())
        return;
    beginRemoveRows({}, gridRow - 1, gridRow - 1);
    m_rows.erase(m_rows.begin() + (gridRow - 1));
    endRemoveRows();
    // The running numbers below the removed row move up by one.
    if (gridRow <= recipientRows())
        emit dataChanged(index(gridRow - 1, 0), index(recipientRows() - 1, 0));
    if (m_current > recipientRows())
        setCurrentRow(recipientRows());
}

void RecipientGridModel::resetToHeader()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
    m_current = 1;
    emit currentRowChanged(currentRow());
}

int RecipientGridModel::currentRow() const
{
    return recipientRows() == 0 ? 0 : qBound(1, m_current, recipientRows());
}

void RecipientGridModel::setCurrentRow(int gridRow)
{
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
    Row &row = m_rows[index.row()];
    const QColor colour = value.value<QColor>();
    row.painted = colour.isValid();
    row.background = colour.rgb();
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
