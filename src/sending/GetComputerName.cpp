#include "sending/GetComputerName.h"

#include <QSysInfo>

QString GetComputerName::LocalComputerName()
{
    return LocalComputerName(QSysInfo::machineHostName());
}

QString GetComputerName::LocalComputerName(const QString &systemName)
{
    // Only letters, digits and hyphens may stand in the greeting's host name.
    QString name;
    for (QChar c : systemName.left(15)) {
        if (c == u'.')
            continue;
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'-')
            name += c;
    }
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}
