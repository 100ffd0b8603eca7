/*
 * Keeps a registry tree in a flat map from folded path to node, where each node holds its
 * sub-keys' names, its values and the failures planned for it. The set-up calls fill the map and
 * make missing keys on the way. The reader's calls go from a handle through m_open to a node id,
 * and from there to the node. Nodes are not removed, so an open handle's id stays valid and
 * changes made after opening show through it.
 */
#include "platform/MemoryRegistry.h"

// Builds the map's key. Empty parts are dropped and case is folded, so "Software\App\" and
// "\SOFTWARE\app" under CurrentUser both give "hkcu\software\app"; an empty path gives the root
// alone.
QString MemoryRegistry::id(Root root, const QString &path)
{
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    parts.prepend(root == Root::CurrentUser ? QStringLiteral("HKCU") : QStringLiteral("HKLM"));
    return parts.join(QLatin1Char('\\')).toCaseFolded();
}

MemoryRegistry::Node &MemoryRegistry::node(Root root, const QString &path)
{
    addKey(root, path);
    return m_nodes[id(root, path)];
}

void MemoryRegistry::addKey(Root root, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString parent;
    m_nodes[id(root, QString())];
    for (const QString &part : parts) {
        const QString child = parent.isEmpty() ? part : parent + QLatin1Char('\\') + part;
        // Only a missing child is listed under its parent: adding "A\B" and then "a\C" keeps one
        // "A" with the sub-keys "B" and "C".
        if (!m_nodes.contains(id(root, child))) {
            m_nodes[id(root, parent)].subKeys.append(part);
            m_nodes[id(root, child)];
        }
        parent = child;
    }
}

void MemoryRegistry::setString(Root root, const QString &path, const QString &name,
                               const QString &text)
{
    setValue(root, path, {name, Type::String, text.toUtf8() + '\0'});
}

void MemoryRegistry::setValue(Root root, const QString &path, const Value &value)
{
    QList<Value> &values = node(root, path).values;
    // A name that differs only in case replaces the old value in place, so its position in the
    // enumeration stays the same.
    for (Value &v : values) {
        if (v.name.compare(value.name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    values.append(value);
}

void MemoryRegistry::refuseOpen(Root root, const QString &path)
{
    node(root, path).refuseOpen = true;
}

void MemoryRegistry::failSubKeyAt(Root root, const QString &path, int index)
{
    node(root, path).failSubKeyAt = index;
}

void MemoryRegistry::failValueAt(Root root, const QString &path, int index)
{
    node(root, path).failValueAt = index;
}

std::optional<RegistryReader::Key> MemoryRegistry::openKey(Root root, const QString &path)
{
    const auto it = m_nodes.constFind(id(root, path));
    if (it == m_nodes.constEnd() || it->refuseOpen)
        return std::nullopt;
    // Two opens of one path give two handles, and each needs its own closeKey.
    const Key key = m_nextKey++;
    m_open.insert(key, it.key());
    return key;
}

RegistryReader::Result MemoryRegistry::enumKey(Key key, int index, int nameCapacity,
                                               QString *name)
{
    if (!m_open.contains(key) || index < 0)
        return Result::Failed;
    const Node &n = m_nodes[m_open.value(key)];
    // Tested before the end of the list, so a failure planned at an index equal to the size gives
    // Failed, not NoMoreItems.
    if (index == n.failSubKeyAt)
        return Result::Failed;
    if (index >= n.subKeys.size())
        return Result::NoMoreItems;
    const QString &subKey = n.subKeys.at(index);
    // Capacity counts UTF-8 bytes and a closing NUL: "Run" needs 4, and with 3 the answer is
    // MoreData and *name stays untouched.
    if (subKey.toUtf8().size() + 1 > nameCapacity)
        return Result::MoreData;
    *name = subKey;
    return Result::Success;
}

RegistryReader::Result MemoryRegistry::enumValue(Key key, int index, int nameCapacity,
                                                 int dataCapacity, Value *value)
{
    if (!m_open.contains(key) || index < 0)
        return Result::Failed;
    const Node &n = m_nodes[m_open.value(key)];
    if (index == n.failValueAt)
        return Result::Failed;
    if (index >= n.values.size())
        return Result::NoMoreItems;
    const Value &v = n.values.at(index);
    // Only the name is given room for a NUL; 5 bytes of data fit a dataCapacity of 5.
    if (v.name.toUtf8().size() + 1 > nameCapacity || v.data.size() > dataCapacity)
        return Result::MoreData;
    *value = v;
    return Result::Success;
}

RegistryReader::Result MemoryRegistry::queryValue(Key key, const QString &name, int dataCapacity,
                                                  Value *value)
{
    if (!m_open.contains(key))
        return Result::Failed;
    for (const Value &v : m_nodes[m_open.value(key)].values) {
        if (v.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (v.data.size() > dataCapacity)
            return Result::MoreData;
        *value = v;
        return Result::Success;
    }
    return Result::Failed;
}

void MemoryRegistry::closeKey(Key key)
{
    m_open.remove(key);
}
