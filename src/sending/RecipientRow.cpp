/*
 * Copies the current record into an array indexed by column position, where an empty optional
 * stands for Null. Access by name first turns the name into a position, and at() does the range
 * check for value().
 */
#include "sending/RecipientRow.h"

#include "recipients/RecipientColumns.h"
#include "recipients/RecordSet.h"

RecipientRow RecipientRow::fromRecord(const RecordSet &rows)
{
    RecipientRow row;
    for (int i = 0; i < RecipientColumnCount; ++i) {
        const QVariant v = rows.Fields(QLatin1String(RecipientColumns[size_t(i)].name));
        // An empty string passes this test and is kept as text, distinct from Null.
        if (v.isValid() && !v.isNull())
            row.m_values[size_t(i)] = v.toString();
    }
    return row;
}

QVariant RecipientRow::value(const QString &column) const
{
    const std::optional<QString> &text = at(RecipientColumnIndex(column));
    return text ? QVariant(*text) : QVariant();
}

const std::optional<QString> &RecipientRow::at(int index) const
{
    // Static because at() returns a reference, which must outlive the call.
    static const std::optional<QString> null;
    return index < 0 || index >= int(m_values.size()) ? null : m_values[size_t(index)];
}

void RecipientRow::set(const QString &column, const QVariant &value)
{
    const int i = RecipientColumnIndex(column);
    if (i >= 0)
        m_values[size_t(i)] = value.isNull() ? std::nullopt : std::optional(value.toString());
}
