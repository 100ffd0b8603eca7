#pragma once

#include "platform/Registry.h"

#include <QString>

// The two registry readers of the support request.
class Register
{
public:
    // The value under root\subKey as text; "" on any failure.
    static QString GetRegValue(RegistryReader::Root root, const QString &subKey,
                               const QString &valueName);
    // A string value's text up to its first NUL; a binary value as a 16-bit signed
    // number (one byte: 0 to 255); "" for any other type or failure.
    static QString QueryRegValue(RegistryReader::Key key, const QString &valueName);
};
