#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class FileConfinement;

// The one way the program reads a whole file whose name came from outside: a name
// the user picked in a dialog, a document, a picture a document names, a stored
// message. Only a regular file is read (links followed): a pipe would block the
// window for ever and a device never ends. The file is opened without blocking, so
// that a pipe put in its place after the check is refused too, and it is read with
// a bound, so that a file still growing cannot take all the memory there is.
class FileRead
{
public:
    enum class Failure {
        None,
        // The file cannot be opened: it does not exist, or it may not be read.
        CannotOpen,
        // A folder, a pipe, a device or a socket.
        NotRegular,
        TooLarge,
        CannotRead,
    };

    struct Result
    {
        Failure failure = Failure::None;
        QByteArray bytes;
        // The reason for the user when it failed, one sentence ("It is a pipe or a
        // device, not a file.", "No such file or directory").
        QString error;
        explicit operator bool() const { return failure == Failure::None; }
        // Failed before anything could be read: missing, not allowed, or no file.
        bool notOpened() const
        {
            return failure == Failure::CannotOpen || failure == Failure::NotRegular;
        }
    };

    // The whole file, at most `maxBytes` of it: a larger file fails as TooLarge.
    static Result read(const QString &path, qint64 maxBytes);
    // The same for a file a confined document names: the file that was opened must
    // be one `files` allows, whatever the name led to when it was checked before.
    static Result read(const QString &path, qint64 maxBytes, const FileConfinement &files);
    // The last `maxBytes` of a file of any size (all of a smaller one), for a reader
    // that looks only at how a file ends.
    static Result readTail(const QString &path, qint64 maxBytes);
    // What read() would find, without reading the content: for a file that another
    // reader (the web engine) is to read.
    static Result check(const QString &path, qint64 maxBytes);
    // Whether `path` names a regular file (links followed). Never waits.
    static bool isRegularFile(const QString &path);

    // "64 MB": a bound as the user is told it.
    static QString sizeText(qint64 bytes);

    // Tests only: called with each name just before it is looked at and opened, to
    // change the file system in between as another program may. Empty: none.
    static void setBeforeOpen(std::function<void(const QString &)> hook);
};
