/*
 * Reads registry values as display text through the platform's RegistryReader. GetRegValue opens
 * the key, lets QueryRegValue do the reading and conversion, and closes the key; failures come
 * back as an empty string, the same as an empty value.
 */
#include "tools/Register.h"

#include <QtEndian>

namespace {

// Big enough for any value worth showing; a larger one reads as a failure.
constexpr int DataCapacity = 64 * 1024;

} // namespace

QString Register::GetRegValue(RegistryReader::Root root, const QString &subKey,
                              const QString &valueName)
{
    RegistryReader &registry = Platform::registry();
    const std::optional<RegistryReader::Key> key = registry.openKey(root, subKey);
    if (!key)
        return QString();
    const QString text = QueryRegValue(*key, valueName);
    // The key is closed on the found and the failed path alike, since QueryRegValue reports
    // failure only through its text.
    registry.closeKey(*key);
    return text;
}

QString Register::QueryRegValue(RegistryReader::Key key, const QString &valueName)
{
    RegistryReader::Value value;
    if (Platform::registry().queryValue(key, valueName, DataCapacity, &value)
        != RegistryReader::Result::Success)
        return QString();
    switch (value.type) {
    case RegistryReader::Type::String:
        return RegistryReader::text(value.data);
    case RegistryReader::Type::Binary:
        if (value.data.size() == 1)
            return QString::number(quint8(value.data.at(0)));
        // Only the first two bytes count, low byte first: 10 27 hex reads as 10000, and FF FF as
        // -1. Longer data is cut to them without notice.
        if (value.data.size() >= 2)
            return QString::number(qFromLittleEndian<qint16>(value.data.constData()));
        return QString();
    default:
        return QString();
    }
}
