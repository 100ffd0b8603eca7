#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>

#include <gumbo.h>

#include <initializer_list>
#include <memory>
#include <vector>

// A document's tree as the editor's engine builds it, through an HTML-standard
// parser (gumbo). Where the two parsers part, the text is read as the engine
// reads it: "<![CDATA[" opens a section of text only in SVG or MathML content
// proper, and is a comment up to the first ">" everywhere else, also where such
// content gives way to HTML (a "desc", an "mtext"), where gumbo would read a
// section. The references of a document and its text part are read from here.
class HtmlTree
{
public:
    explicit HtmlTree(QStringView html);
    ~HtmlTree();
    HtmlTree(const HtmlTree &) = delete;
    HtmlTree &operator=(const HtmlTree &) = delete;

    // The document node; null when the parser gave up.
    const GumboNode *root() const;

    // The text offset of a place in the parsed bytes, given as a pointer; -1 when
    // it is not inside them.
    qsizetype unit(const char *p) const;

    // The document as the engine writes it from its tree (the HTML fragment
    // serialization, scripting off), which is what the editor hands back: a text
    // the engine may read otherwise than the one it was made from.
    QString serialized() const;

    // Where a "<![CDATA[" stands whose reading could not be settled within the
    // bound of parses (offsets into the text). This reader took each for a
    // comment; the engine may not, so such markup must be taken out.
    const QList<qsizetype> &unsettledSections() const { return m_unsettled; }

    // Whether an element is one of these.
    static bool hasTag(const GumboElement &e, std::initializer_list<GumboTag> tags);

    // How many sections of text, each needing a parse of its own to place what
    // follows it, are read as the engine reads them; later ones are unsettled.
    static constexpr int MaxSections = 16;

private:
    struct Blocks;
    QByteArray m_bytes;
    std::vector<qint32> m_unitAt;   // one more than the bytes: the end
    std::unique_ptr<Blocks> m_blocks;
    GumboOutput *m_output = nullptr;
    QList<qsizetype> m_unsettled;
    std::vector<qsizetype> m_commentedSections;   // byte offsets read as "<!_CDATA["
};
