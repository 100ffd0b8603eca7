#pragma once

#include <QByteArray>
#include <QString>

// The one way the program writes a file whole. The bytes go to a new file beside
// the old one, every write is checked, the new file is synced to disk and only
// then renamed over the old one: a failed save leaves the old file as it was and
// says why, instead of a file cut short that the program took for saved.
class FileSave
{
public:
    enum class Sync {
        // A file the user keeps: on disk before it replaces the old one.
        Durable,
        // A private scratch copy that is read back at once and rewritten often;
        // every write is still checked, but the copy is not synced.
        Scratch,
    };

    struct Result
    {
        bool ok = false;
        // The system's reason when the save failed ("No space left on device").
        QString error;
        explicit operator bool() const { return ok; }
    };

    // Writes `bytes` as the whole file at `path`, replacing it. An existing file
    // that is write-protected (no write permission for its owner), or that is no
    // regular file, stays as it is and the save fails: replacing it by a rename
    // would get past the protection, even for root.
    static Result write(const QString &path, const QByteArray &bytes, Sync sync = Sync::Durable);
};
