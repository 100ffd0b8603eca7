#pragma once

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

class RecordSet;

// One recipient of a run's group: the eighteen record columns, each text or Null
// (an invalid QVariant). Read from the current row once, so the message steps
// never reach into the database themselves.
class RecipientRow
{
public:
    RecipientRow() = default;
    static RecipientRow fromRecord(const RecordSet &rows);

    // By column name ("G-FirstName"), letter case ignored; Null for an unknown name.
    QVariant value(const QString &column) const;
    // By position in record order (0 for G-Email); Null outside the eighteen.
    const std::optional<QString> &at(int index) const;
    // A column set as text; `null` leaves it Null.
    void set(const QString &column, const QVariant &value);

private:
    std::array<std::optional<QString>, 18> m_values;
};
