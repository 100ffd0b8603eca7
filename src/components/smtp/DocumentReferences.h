#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

// The addresses an HTML document names, read as a browser reads them: the
// document is tokenized as the HTML standard says (attributes in every form a
// browser accepts, character references decoded), and style sheets in style
// attributes and style elements as CSS reads them (escapes decoded, url() and
// strings). The import's filter and the message assembly's embedding of
// pictures both read a document through here, so that nothing the assembly
// embeds can have passed the filter unseen.
class DocumentReferences
{
public:
    enum class Kind {
        Attribute,   // an attribute whose value is one address ("src", "href", ...)
        ListItem,    // one address of a list ("srcset", "ping", ...)
        Css,         // a url() or a string of a style sheet
        Animation,   // what an animation sets on an attribute that may name a file
        Markup,      // markup the engine may read otherwise than this reader
    };

    struct Reference
    {
        Kind kind = Kind::Attribute;
        QString name;    // the attribute's name in lower case; empty for a style element
        QString value;   // the address as a browser reads it (see `address`)
        // What to take out of the source to drop the reference: the attribute
        // whole, or the style sheet's token (offsets into the document's text).
        qsizetype start = 0;
        qsizetype end = 0;
        // The attribute's value in the source, quotes included (an attribute only).
        qsizetype valueStart = 0;
        qsizetype valueEnd = 0;
    };

    // Every reference of the document, in the order of the source.
    static QList<Reference> read(const QString &html);

    // The url() addresses of a style sheet (and its strings, when `strings`),
    // escapes decoded; offsets into `css`.
    static QList<Reference> readCss(QStringView css, bool strings);

    // An address as a browser takes it from its text: control characters (tabs
    // and line breaks among them) left out, blanks trimmed at the ends.
    static QString address(const QString &value);

    // The local file an address names, resolved against `baseFolder` when it is
    // relative; empty for a remote address, a relative one without a folder, or
    // one that is only a query or a fragment (the document itself).
    static QString localPath(const QString &address, const QString &baseFolder);

    // Whether an address can reach a file outside the document's own folder: a
    // file address, an absolute or drive path, a network path, or a way up.
    static bool reachesOutside(const QString &address);
    // Whether a reference can bring in a file outside the document's folder, or
    // a document that names one: an address that reaches outside; a "data:"
    // address but a plain picture where a picture is shown; what an animation
    // would set on an attribute that names files; markup read otherwise.
    static bool reachesOutside(const Reference &reference);

    // Whether a "data:" address holds a plain picture (PNG, GIF, JPEG, WebP,
    // BMP), which names no other file.
    static bool isPlainPicture(const QString &address);

    // The document without its references to files outside its folder; the rest
    // of it stays as it was, character for character.
    static QString withoutOutsideReferences(const QString &html);
    // The same, keeping the outside references for which `keep` says so.
    static QString withoutOutsideReferences(const QString &html,
                                            const std::function<bool(const QString &)> &keep);
};
