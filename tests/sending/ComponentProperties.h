#pragma once

#include <QString>

#include <optional>
#include <type_traits>

// One component property as the configuration tests compare it: "-" when unset,
// a text in quotes, a number as it is.
template <typename T>
QString shown(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("-");
    if constexpr (std::is_same_v<T, QString>)
        return QLatin1Char('"') + *value + QLatin1Char('"');
    else
        return QString::number(*value);
}
