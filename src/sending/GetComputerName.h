#pragma once

#include <QString>

class GetComputerName
{
public:
    // The name the program introduces itself with to a mail server: the host
    // name cut to 15 characters, without dots. Never blank: a name that yields
    // nothing usable gives "localhost".
    static QString LocalComputerName();
    static QString LocalComputerName(const QString &systemName);
};
