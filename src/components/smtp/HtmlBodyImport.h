#pragma once

#include "platform/FileConfinement.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Reads a saved HTML document for the message body: the pictures the document
// itself names on this computer become related parts referenced by cid, and on
// request a plain-text rendering is made for the alternative text part.
class HtmlBodyImport
{
public:
    struct Picture
    {
        QString contentId;      // without angle brackets
        QString fileName;
        QString mimeType;
        QByteArray data;
    };

    // A local file that a picture reference named, as the import found it.
    struct FileState
    {
        QString path;
        bool isFile = false;
        bool readable = false;
        QString canonicalPath;
        qint64 size = -1;
        qint64 modified = 0;

        static FileState of(const QString &path);
        bool operator==(const FileState &) const = default;
    };

    // When the file was last modified, in milliseconds since the epoch; 0 when it
    // cannot be looked at. Read without local time: QFileInfo's time converts to
    // it, and every conversion looks at the system's zone file again.
    static qint64 modifiedMsecs(const QString &path);

    // 0 success; 1 the file does not open; 2 it cannot be read; 3 bad arguments;
    // 101 the file is no text document.
    int status = 3;
    QString html;
    QString text;
    QList<Picture> pictures;
    // Where each content id stands in `html`: its offset and its picture.
    QList<std::pair<qsizetype, int>> idPlaces;
    // Every local file the references named, found or not.
    QList<FileState> referencedFiles;
    // A picture on this computer that could not go out, and why ("It is empty.",
    // "It is not a picture.", the system's reason): its reference is left out.
    struct LeftOut
    {
        QString file;
        QString reason;
        bool operator==(const LeftOut &) const = default;
    };
    QList<LeftOut> leftOut;

    // `flags`: 2 embeds the pictures, 4 makes the text part. Relative references
    // resolve against `baseFolder`, or the file's own folder when it is empty.
    // A picture is read only from a file that `files` allows.
    static HtmlBodyImport read(const QString &path, int flags, const QString &baseFolder,
                               const FileConfinement &files = FileConfinement());
    // The same, from the document's bytes already read from `path`.
    static HtmlBodyImport fromBytes(const QByteArray &bytes, const QString &path, int flags,
                                    const QString &baseFolder,
                                    const FileConfinement &files = FileConfinement());
    // Bounds of what is read: a document the editor saved, and a picture it names.
    static constexpr qint64 MaxDocumentBytes = 128 * 1024 * 1024;
    static constexpr qint64 MaxPictureBytes = 64 * 1024 * 1024;

    // The file's bytes: 0, or the status 1 (no regular file, or it does not open)
    // or 2 (it cannot be read, or it is larger than MaxDocumentBytes) of `read`.
    static int readDocument(const QString &path, QByteArray *bytes);

    // True while every file the references named is as it was.
    bool referencesUnchanged() const;
    // This import again for another message: the same parts, with content ids of
    // its own, as a new import of the unchanged document would give.
    HtmlBodyImport withNewContentIds() const;

    // A document's text from its bytes, as the editor's save wrote them and a
    // browser reads them (HtmlEncoding::decode).
    static QString decode(const QByteArray &bytes);

    // The text of an HTML document without markup, LF line breaks.
    static QString toText(const QString &html);
};
