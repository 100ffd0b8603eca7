#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QSaveFile;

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

    enum class Links {
        // A save the user asked for under a name of their own writes where a link
        // of that name leads, as editors do.
        Follow,
        // A name that came from outside (a message) is never written through a
        // link: the save fails and the file the link points to stays as it was.
        Refuse,
    };

    // Writes `bytes` as the whole file at `path`, replacing it. An existing file
    // that is write-protected (no write permission for its owner), or that is no
    // regular file, stays as it is and the save fails: replacing it by a rename
    // would get past the protection, even for root.
    static Result write(const QString &path, const QByteArray &bytes, Sync sync = Sync::Durable,
                        Links links = Links::Follow);

    // The same save for a file written in pieces, too large to gather first (an
    // export of a whole group): the same checks of the target, the same new file
    // beside the old one, and nothing takes the old file's name before commit(). A
    // stream dropped without commit() removes its new file; the old one stays.
    class Stream
    {
    public:
        explicit Stream(const QString &path);
        ~Stream();
        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;

        // Makes the new file; fails for every target write() refuses.
        Result open();
        // Appends `bytes`; the number that reached the new file, all of them unless
        // the write failed, when error() gives the system's reason.
        qint64 write(QByteArrayView bytes);
        QString error() const { return m_error; }
        // Syncs the new file to disk and lets it take the name.
        Result commit();
        // Removes the new file; the old one stays as it was.
        void discard();

    private:
        QString m_path;
        std::unique_ptr<QSaveFile> m_file;
        QString m_error;
    };

    // Writes `bytes` as a new file at `path`; fails when anything of that name is
    // there, a link included, so nothing is written through one. Every write is
    // checked but the file is not synced: many new files in one folder are put on
    // disk at once by a FolderSync begun before them.
    static Result writeNew(const QString &path, const QByteArray &bytes);

    // Puts what was written on the file system of a folder on the disk in one go,
    // in place of a sync per file. Begun before the files are written, so that a
    // file the system failed to write back meanwhile is reported too.
    class FolderSync
    {
    public:
        explicit FolderSync(const QString &folder);
        ~FolderSync();
        FolderSync(const FolderSync &) = delete;
        FolderSync &operator=(const FolderSync &) = delete;

        Result sync();

    private:
        int m_fd = -1;
        int m_openError = 0;
    };
};
