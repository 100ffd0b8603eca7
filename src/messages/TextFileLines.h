#pragma once

#include <QString>
#include <QStringList>

// The text files the message tools write: the system's 8-bit code page, every
// line (the last included) ending in CR LF; an existing file is replaced.
class TextFileLines
{
public:
    static bool write(const QString &path, const QStringList &lines);
};
