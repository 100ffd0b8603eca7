#include "platform/Registry.h"

QString RegistryReader::text(const QByteArray &data)
{
    const qsizetype end = data.indexOf('\0');
    return QString::fromUtf8(end < 0 ? data : data.left(end));
}

std::optional<RegistryReader::Key> SystemRegistry::openKey(Root, const QString &)
{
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

RegistryReader::Result SystemRegistry::queryValue(Key, const QString &, int, Value *)
{
    return Result::Failed;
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
    installedRegistry() = reader;
}

} // namespace Platform
