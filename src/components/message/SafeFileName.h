#pragma once

#include <QString>
#include <QStringList>

// File names taken from a message are the sender's choice. Before one is used
// as a path it is cut down to a plain name that stays inside the folder it is
// written to.
class SafeFileName
{
public:
    // The last element of `name` (either slash counts as a separator) without
    // control characters, "..", leading dots or trailing blanks and dots; `fallback`
    // when nothing is left.
    static QString plain(const QString &name, const QString &fallback);

    // `name`, or "stem (2).ext", "stem (3).ext" ... : the first that `taken`
    // does not hold (compared without regard to letter case).
    static QString unique(const QString &name, const QStringList &taken);

    // The first of those names for which no file or folder exists in `folder`.
    static QString freeIn(const QString &folder, const QString &name);
};
