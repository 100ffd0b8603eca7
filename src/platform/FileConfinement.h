#pragma once

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

// The local files a document from outside (an imported message) may have read
// for it: its own files (those in its own folder, links followed, or the copies
// a save elsewhere made of them) and those the user put in himself with the
// program's own commands. Whatever its text makes of a parser, the editor's
// engine and the message build ask here before they open a file, so no reading
// of the text can bring a file of the user's into a message.
// An unbound one (the user's own documents) allows every file.
class FileConfinement
{
public:
    FileConfinement() = default;

    static FileConfinement toFolder(const QString &folder);

    // The same document saved elsewhere: its own files are now `ownFiles` alone,
    // wherever they lie; the files the user chose stay allowed.
    FileConfinement movedTo(const QStringList &ownFiles) const;

    bool isBound() const { return m_bound; }

    // A file the user chose: it may be read wherever it lies.
    void allow(const QString &path);

    bool allows(const QString &path) const;
    // The same for a file already opened, named as the system names the open file
    // (links resolved): what was read is judged, not a name that may have changed.
    bool allowsOpened(const QString &realPath) const;

    // One of the document's own files, not one the user chose.
    bool isOwn(const QString &path) const;
    bool isChosen(const QString &path) const;

    bool operator==(const FileConfinement &) const = default;

private:
    static bool inside(const QString &folder, const QString &path);
    static void addFile(QSet<QString> &set, const QString &path);
    static bool contains(const QSet<QString> &set, const QString &path);
    bool isOwnName(const QString &clean) const;
    bool isOwnReal(const QString &real) const;

    bool m_bound = false;
    QString m_folder;       // cleaned absolute path; empty: no folder of its own
    QString m_realFolder;   // links resolved
    QSet<QString> m_own;    // as named and as resolved
    QSet<QString> m_chosen; // as named and as resolved
};
