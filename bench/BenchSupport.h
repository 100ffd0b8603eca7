#pragma once

#include <QFile>
#include <QString>

#include <fstream>
#include <string>

// A status line of this process, in kB ("VmRSS" the resident size now, "VmHWM" its
// peak so far); -1 when the line is missing.
inline long statusKb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ':';
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// A writable copy of the shipped, empty Group.mdb at the path; the path.
inline QString copyShippedDatabase(const QString &target)
{
    QFile::copy(QStringLiteral(POSTRIDER_PROGRAM_DIR "/Group.mdb"), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}
