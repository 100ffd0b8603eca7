#pragma once

#include "platform/Registry.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

// Test double: a registry held in memory. Keys are listed in the order they were
// made; key paths are matched without regard to letter case, as the system's are.
class MemoryRegistry : public RegistryReader
{
public:
    // Makes the key and every key above it.
    void addKey(Root root, const QString &path);
    // A string value; its data is the UTF-8 text and one NUL.
    void setString(Root root, const QString &path, const QString &name, const QString &text);
    void setValue(Root root, const QString &path, const Value &value);

    // A key that is listed under its parent but does not open.
    void refuseOpen(Root root, const QString &path);
    // Enumerating the key's sub-keys or values at this index fails outright.
    void failSubKeyAt(Root root, const QString &path, int index);
    void failValueAt(Root root, const QString &path, int index);

    // Keys open now; a walk that closes what it opens ends with none.
    int openKeys() const { return int(m_open.size()); }

    std::optional<Key> openKey(Root root, const QString &path) override;
    Result enumKey(Key key, int index, int nameCapacity, QString *name) override;
    Result enumValue(Key key, int index, int nameCapacity, int dataCapacity,
                     Value *value) override;
    Result queryValue(Key key, const QString &name, int dataCapacity, Value *value) override;
    void closeKey(Key key) override;

private:
    struct Node
    {
        QStringList subKeys;     // names as made, in order
        QList<Value> values;
        bool refuseOpen = false;
        int failSubKeyAt = -1;
        int failValueAt = -1;
    };

    static QString id(Root root, const QString &path);
    Node &node(Root root, const QString &path);

    QMap<QString, Node> m_nodes;
    QMap<Key, QString> m_open;
    Key m_nextKey = 1;
};
