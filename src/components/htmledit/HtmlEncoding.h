#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The bytes of a document and its text, one reading for every reader of it: the
// editor's save, the import's filter and the message assembly. The engine reads a
// charset label by the WHATWG Encoding Standard, so every label here is read by
// that table too: a label outside it names no charset for any of them (a reader
// that knew "utf-7" would see markup where the engine sees text).
//
// A document is written in the charset it declares; a character that charset
// cannot hold, or any non-ASCII character of a document that declares none, is
// written as a numeric character reference, which every reader decodes alike.
// What is written is read again as a browser reads it before it is given out.
class HtmlEncoding
{
public:
    // A document's charset declaration as a browser finds it in its bytes: the
    // HTML standard's prescan of the first 1024 bytes (comments skipped, a meta
    // element's "charset", or its "content" only beside http-equiv="content-type").
    struct Declaration
    {
        QString label;      // as written, ASCII lower case, blanks trimmed
        QString encoding;   // what it names for a reader ("utf-8" for a UTF-16 label)
        qsizetype labelStart = -1;   // where the label stands, blanks included
        qsizetype labelEnd = -1;
        bool found() const { return labelStart >= 0; }
    };
    static Declaration prescan(QByteArrayView bytes);
    // The same for a text, as its bytes would be in UTF-8 or any charset that
    // keeps ASCII; positions are the text's.
    static Declaration prescan(QStringView html);

    // The charset label of the document's declaration, lower case; empty when none.
    static QString declaredCharset(const QString &html);

    // The encoding a label names in the Encoding Standard's table, by its name
    // there ("windows-1252" for "latin1", "replacement" for "iso-2022-kr");
    // empty for a label outside the table. Blanks around the label and letter
    // case do not count.
    static QString encodingForLabel(QStringView label);

    // The encoding a document's declaration gives it, as a browser takes it: a
    // UTF-16 label reads as UTF-8, "x-user-defined" as windows-1252; empty when
    // it declares none or a label outside the table.
    static QString declaredEncoding(const QString &html);

    // The document as a whole, through one encoder that keeps its state (the
    // shifts of ISO-2022-JP), in the charset a reader of the bytes finds. A
    // document whose declaration reads as "replacement" goes in UTF-8 behind a
    // byte-order mark, which a reader takes before any declaration.
    static QByteArray encode(const QString &html);

    // A document's text from its bytes, as a browser reads them: a byte-order
    // mark, else the encoding it declares, else UTF-8 when the bytes are valid
    // UTF-8, else windows-1252. A document in the "replacement" encoding is one
    // U+FFFD.
    static QString decode(const QByteArray &bytes);
};
