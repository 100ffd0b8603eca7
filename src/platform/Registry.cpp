/*
 * Answers queries for the registered owner and organisation, the owner's name coming from the user
 * database. A caller gets a handle from openKey, one constant shared by both accepted paths, and
 * passes it to queryValue; there is nothing to enumerate or release. Platform::registry picks the
 * reader: an installed one if set, else the built-in.
 */
#include "platform/Registry.h"

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr RegistryReader::Key OwnerKey = 1;

QString accountFullName()
{
    const passwd *entry = getpwuid(getuid());
    if (!entry || !entry->pw_gecos)
        return QString();
    // The comment field holds the full name first, then other fields after commas.
    return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

} // namespace

QString RegistryReader::text(const QByteArray &data)
{
    // Data without a NUL is taken whole.
    const qsizetype end = data.indexOf('\0');
    return QString::fromUtf8(end < 0 ? data : data.left(end));
}

std::optional<RegistryReader::Key> SystemRegistry::openKey(Root root, const QString &path)
{
    // Lower-casing makes the match ignore case, as registry paths do.
    const QString key = path.toLower();
    if (root == Root::LocalMachine
        && (key == QLatin1String("software\\microsoft\\windows nt\\currentversion")
            || key == QLatin1String("software\\microsoft\\windows\\currentversion")))
        return OwnerKey;
    return std::nullopt;
}

RegistryReader::Result SystemRegistry::enumKey(Key, int, int, QString *)
{
    return Result::Failed;
}

RegistryReader::Result SystemRegistry::enumValue(Key, int, int, int, Value *)
{
    return Result::Failed;
}

RegistryReader::Result SystemRegistry::queryValue(Key key, const QString &name, int dataCapacity,
                                                  Value *value)
{
    if (key != OwnerKey)
        return Result::Failed;
    QString text;
    if (name.compare(QLatin1String("RegisteredOwner"), Qt::CaseInsensitive) == 0)
        text = accountFullName();
    else if (name.compare(QLatin1String("RegisteredOrganization"), Qt::CaseInsensitive) != 0)
        return Result::Failed;
    // The organisation arrives here with empty text, so it succeeds with a lone NUL, one byte. The
    // NUL counts against the capacity: "Ann" needs 4, and with 3 the answer is MoreData and *value
    // stays untouched.
    const QByteArray data = text.toUtf8() + '\0';
    if (data.size() > dataCapacity)
        return Result::MoreData;
    *value = {name, Type::String, data};
    return Result::Success;
}

void SystemRegistry::closeKey(Key)
{
}

namespace Platform {

namespace {

RegistryReader *&installedRegistry()
{
    static RegistryReader *reader = nullptr;
    return reader;
}

} // namespace

RegistryReader &registry()
{
    static SystemRegistry system;
    RegistryReader *reader = installedRegistry();
    return reader ? *reader : system;
}

void setRegistry(RegistryReader *reader)
{
    // A null pointer brings the system's reader back.
    installedRegistry() = reader;
}

} // namespace Platform
