#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Read access to a hierarchical store of keys and typed values, in the shape of
// the Windows registry that other mail programs keep their accounts in. Callers
// walk it as they would there: open a key by path under a root, enumerate its
// sub-keys and values by index until there are no more, close it.
//
// Names and data come back through buffers of a size the caller gives, counted
// with the terminating NUL; an entry that does not fit answers MoreData, so the
// caller can pass over it and go on with the next index.
class RegistryReader
{
public:
    enum class Root { CurrentUser, LocalMachine };
    enum class Result { Success, NoMoreItems, MoreData, Failed };
    enum class Type { None = 0, String = 1, ExpandString = 2, Binary = 3, Number = 4 };
    using Key = quint64;

    struct Value
    {
        QString name;
        Type type = Type::None;
        QByteArray data;     // as stored; a string's data ends in its NUL
    };

    virtual ~RegistryReader() = default;

    // Path parts are separated by "\"; an empty path is the root itself.
    virtual std::optional<Key> openKey(Root root, const QString &path) = 0;
    virtual Result enumKey(Key key, int index, int nameCapacity, QString *name) = 0;
    virtual Result enumValue(Key key, int index, int nameCapacity, int dataCapacity,
                             Value *value) = 0;
    virtual Result queryValue(Key key, const QString &name, int dataCapacity, Value *value) = 0;
    virtual void closeKey(Key key) = 0;

    // A string value's text: its data up to the first NUL.
    static QString text(const QByteArray &data);
};

// The reader of the system the program runs on. Linux keeps no such store: the
// only keys it opens are the two that name the computer's registered owner
// (the account's full name from the user database) and organisation (none).
// Every other key, the mail programs' accounts among them, is not found.
class SystemRegistry : public RegistryReader
{
public:
    std::optional<Key> openKey(Root root, const QString &path) override;
    Result enumKey(Key key, int index, int nameCapacity, QString *name) override;
    Result enumValue(Key key, int index, int nameCapacity, int dataCapacity,
                     Value *value) override;
    Result queryValue(Key key, const QString &name, int dataCapacity, Value *value) override;
    void closeKey(Key key) override;
};

namespace Platform {

// The program-wide reader; the system's until a test installs its own (and keeps
// ownership of it).
RegistryReader &registry();
void setRegistry(RegistryReader *reader);

} // namespace Platform
