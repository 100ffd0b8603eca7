#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

// File names taken from a message are the sender's choice. Before one is used
// as a path it is cut down to a plain name that stays inside the folder it is
// written to.
class SafeFileName
{
public:
    // The longest name plain() gives, in UTF-8 bytes: Linux takes 255 bytes a name,
    // and the rest leaves room for the " (n)" that unique() and freeIn() add.
    static constexpr qsizetype MaxNameBytes = 240;

    // The last element of `name` (either slash counts as a separator) without
    // control characters, "..", leading dots or trailing blanks and dots, and cut
    // to MaxNameBytes between two characters, keeping its extension; `fallback`
    // when nothing is left.
    static QString plain(const QString &name, const QString &fallback);

    // `name`, or "stem (2).ext", "stem (3).ext" ... : the first that `taken`
    // does not hold (compared without regard to letter case).
    static QString unique(const QString &name, const QStringList &taken);

    // The first of those names for which no file or folder exists in `folder`.
    static QString freeIn(const QString &folder, const QString &name);

    // The names handed out so far for one folder or one message. take() gives what
    // unique() gives against every name taken before, without walking them: a
    // message with thousands of parts of one name loads as fast as one whose
    // names all differ.
    class Taken
    {
    public:
        // Every name in `folder`, links and hidden files included, read in one
        // listing: names chosen against it need no look at the disk per number.
        static Taken inFolder(const QString &folder);

        // unique(name, the names taken so far); from then on it is taken too.
        QString take(const QString &name);
        // Marks `name` itself as taken.
        void add(const QString &name);
        bool contains(const QString &name) const;

    private:
        QSet<QString> m_names;   // letter case folded
        // Per stem and extension, a run of numbers [first, end) that all give a
        // name already taken.
        QHash<QString, std::pair<int, int>> m_taken;
    };
};
