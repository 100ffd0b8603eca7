#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

    // 0 success; 1 the file does not open; 2 it cannot be read; 3 bad arguments;
    // 101 the file is no text document.
    int status = 3;
    QString html;
    QString text;
    QList<Picture> pictures;

    // `flags`: 2 embeds the pictures, 4 makes the text part. Relative references
    // resolve against `baseFolder`, or the file's own folder when it is empty.
    static HtmlBodyImport read(const QString &path, int flags, const QString &baseFolder);

    // The text of an HTML document without markup, LF line breaks.
    static QString toText(const QString &html);
};
