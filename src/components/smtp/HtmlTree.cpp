/*
 * Parses HTML text with gumbo and writes the resulting tree back as HTML. The constructor turns
 * UTF-16 text into UTF-8, parses it as often as the "<![CDATA[" places in it require, and keeps
 * the last tree. That tree points into the parsed bytes, so m_bytes and m_blocks must live and
 * change together with m_output. A table with one entry per byte leads from those pointers back to
 * offsets in the caller's text. Walks over the tree use a stack of their own instead of recursion.
 */
#include "components/smtp/HtmlTree.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

// Every block the parser takes is kept here, so that its tree is freed in one
// sweep: the library frees a tree by recursion, and a hostile document nests
// deeper than any stack.
struct HtmlTree::Blocks
{
    // Blocks handed out and not yet given back. Release must take a block out before freeing it,
    // or the destructor would free it a second time.
    std::unordered_set<void *> live;

    static void *allocate(void *self, size_t size)
    {
        // malloc(0) may return null, which the next check would take for exhausted memory, so at
        // least one byte is asked for.
        void *p = std::malloc(size ? size : 1);
        if (!p)
            std::abort();
        static_cast<Blocks *>(self)->live.insert(p);
        return p;
    }

    static void release(void *self, void *p)
    {
        if (p && static_cast<Blocks *>(self)->live.erase(p))
            std::free(p);
    }

    ~Blocks()
    {
        for (void *p : live)
            std::free(p);
    }

    // The tree's original_text and original_tag pointers lead into `bytes`, so the caller must
    // keep that very buffer for as long as it uses the tree.
    GumboOutput *parse(const QByteArray &bytes)
    {
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = &Blocks::allocate;
        options.deallocator = &Blocks::release;
        options.userdata = this;
        // No parse errors are recorded; nothing here reads them.
        options.max_errors = 0;
        return gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
    }
};

namespace {

// Whether the engine reads "<![CDATA[" as a section of text with `parent` the
// current node: in SVG and MathML, but not where they give way to HTML.
bool opensSection(const GumboNode *parent)
{
    if (!parent || parent->type != GUMBO_NODE_ELEMENT)
        return false;
    const GumboElement &e = parent->v.element;
    switch (e.tag_namespace) {
    case GUMBO_NAMESPACE_SVG:
        // These SVG elements hold HTML content, so a section directly inside them is a comment
        // again: "<svg><![CDATA[a]]>" opens one, "<svg><desc><![CDATA[a]]>" does not.
        return !HtmlTree::hasTag(e, {GUMBO_TAG_FOREIGNOBJECT, GUMBO_TAG_DESC, GUMBO_TAG_TITLE});
    case GUMBO_NAMESPACE_MATHML: {
        if (HtmlTree::hasTag(e, {GUMBO_TAG_MI, GUMBO_TAG_MO, GUMBO_TAG_MN, GUMBO_TAG_MS,
                                 GUMBO_TAG_MTEXT}))
            return false;
        // Whether annotation-xml holds HTML depends on its encoding attribute, compared without
        // regard to case. Without that attribute it is plain MathML and a section opens.
        if (e.tag == GUMBO_TAG_ANNOTATION_XML) {
            const GumboAttribute *encoding = gumbo_get_attribute(&e.attributes, "encoding");
            if (encoding
                && (strcasecmp(encoding->value, "text/html") == 0
                    || strcasecmp(encoding->value, "application/xhtml+xml") == 0))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// The parent of every comment of a tree, by where the comment starts in `bytes`.
std::unordered_map<qsizetype, const GumboNode *> commentParents(const GumboOutput *output,
                                                                const QByteArray &bytes)
{
    // Keys are byte offsets of the comment's "<", the same measure as `places` in the constructor.
    // `bytes` must therefore be the buffer that was parsed, not an equal copy of it.
    std::unordered_map<qsizetype, const GumboNode *> parents;
    if (!output)
        return parents;
    std::vector<const GumboNode *> stack{output->document};
    while (!stack.empty()) {
        const GumboNode *node = stack.back();
        stack.pop_back();
        const GumboVector *children = nullptr;
        if (node->type == GUMBO_NODE_DOCUMENT)
            children = &node->v.document.children;
        else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
            children = &node->v.element.children;
        else if (node->type == GUMBO_NODE_COMMENT && node->v.text.original_text.data)
            parents.emplace(node->v.text.original_text.data - bytes.constData(), node->parent);
        if (children) {
            for (unsigned k = 0; k < children->length; ++k)
                stack.push_back(static_cast<const GumboNode *>(children->data[k]));
        }
    }
    return parents;
}

} // namespace

// Runs in three stages: encode the text, settle every section place up to MaxSections, then make
// sure the kept tree matches the final readings.
HtmlTree::HtmlTree(QStringView text)
{
    // The text as UTF-8 for the parser, with the text offset of every byte.
    m_bytes.reserve(text.size() + 16);
    m_unitAt.reserve(size_t(text.size()) + 16);
    // Keeps both containers in step: byte i of m_bytes comes from the character at m_unitAt[i].
    // "é" at offset 5 becomes C3 A9, and both bytes map to 5.
    const auto put = [&](uint b, qsizetype unit) {
        m_bytes.append(char(b));
        m_unitAt.push_back(qint32(unit));
    };
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t c = text[k].unicode();
        if (c < 0x80) {
            put(c, k);
        } else if (c < 0x800) {
            put(0xC0 | (c >> 6), k);
            put(0x80 | (c & 0x3F), k);
        } else if (QChar::isHighSurrogate(c) && k + 1 < text.size()
                   && text[k + 1].isLowSurrogate()) {
            // A surrogate pair becomes four bytes that all map to its first half; the extra ++k
            // steps over the second. U+1F600 gives F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, text[k + 1].unicode());
            put(0xF0 | (u >> 18), k);
            put(0x80 | ((u >> 12) & 0x3F), k);
            put(0x80 | ((u >> 6) & 0x3F), k);
            put(0x80 | (u & 0x3F), k);
            ++k;
        } else {
            // Half a surrogate pair has no UTF-8 form, so U+FFFD takes its place. It still stands
            // for one unit, and later offsets stay right.
            const char16_t v = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
            put(0xE0 | (v >> 12), k);
            put(0x80 | ((v >> 6) & 0x3F), k);
            put(0x80 | (v & 0x3F), k);
        }
    }
    // One entry past the last byte, so that a pointer to the very end maps to the text's length.
    m_unitAt.push_back(qint32(text.size()));

    // Each "<![CDATA[" is settled in the order of the text, as its reading
    // depends on what the ones before it hid. Unsettled ones are read as comments
    // ("<!_CDATA[", same length): gumbo never sees a section where the engine
    // would not, since its text inside a table fails an assertion that ends the
    // program. Where a comment's parent opens a section, it was one; what follows
    // it is read again with it as a section.
    enum class Reading { Unsettled, Comment, Section };
    std::vector<qsizetype> places;
    // The marker is 9 bytes long. Places come out in ascending order, which the binary search in
    // serialized() needs later.
    for (qsizetype at = 0; (at = m_bytes.indexOf("<![CDATA[", at)) >= 0; at += 9)
        places.push_back(at);
    std::vector<Reading> readings(places.size(), Reading::Unsettled);
    // One that is no markup (in an attribute, in a section's text) stays "_" too:
    // whatever else it is, gumbo never reads it as a section.
    const auto bytesFor = [&] {
        QByteArray bytes = m_bytes;
        for (size_t i = 0; i < places.size(); ++i) {
            // Offset 2 is the first "[" of the marker. Swapping one byte for another keeps the
            // length, so m_unitAt and `places` hold for every variant.
            if (readings[i] != Reading::Section)
                bytes[places[i] + 2] = '_';
        }
        return bytes;
    };

    size_t first = 0;
    int sections = 0;
    QByteArray parsed;
    // Each section found costs another parse of the whole text, so MaxSections bounds the work.
    while (first < places.size() && sections < MaxSections) {
        parsed = bytesFor();
        m_blocks = std::make_unique<Blocks>();
        m_output = m_blocks->parse(parsed);
        const auto parents = commentParents(m_output, parsed);
        while (first < places.size()) {
            const auto found = parents.find(places[first]);
            // A place where no comment starts lies inside something else, such as an attribute
            // value, and counts as Comment.
            readings[first] = found != parents.end() && opensSection(found->second)
                ? Reading::Section
                : Reading::Comment;
            if (readings[first++] == Reading::Section) {
                ++sections;
                // As a comment the place ended at the first ">", as a section it ends at "]]>", so
                // what this tree says about later places no longer counts. With three places and
                // the second a section, the first parse settles two and the second parse the
                // third.
                break;
            }
        }
    }
    // Places left over when MaxSections was reached stay read as comments. They are noted as
    // offsets in the text, while m_commentedSections below holds byte offsets.
    for (size_t i = first; i < places.size(); ++i)
        m_unsettled.append(m_unitAt[size_t(places[i])]);

    for (size_t i = 0; i < places.size(); ++i) {
        if (readings[i] != Reading::Section)
            m_commentedSections.push_back(places[i]);
    }
    const QByteArray bytes = bytesFor();
    // A new parse is needed when there were no places at all, or when the last one settled became
    // a section after `parsed` was made.
    if (!m_output || bytes != parsed) {
        m_bytes = bytes;
        m_blocks = std::make_unique<Blocks>();
        m_output = m_blocks->parse(m_bytes);
    } else {
        // The tree points into the buffer of `parsed`. Assigning it shares that buffer, while
        // `bytes` is equal but lies elsewhere and would leave the pointers dangling.
        m_bytes = parsed;
    }
}

// Defined here, where Blocks is a complete type and can be deleted.
HtmlTree::~HtmlTree() = default;

// Looks at the tag alone, not the namespace: an SVG "title" matches GUMBO_TAG_TITLE too, so
// callers check the namespace where it matters.
bool HtmlTree::hasTag(const GumboElement &e, std::initializer_list<GumboTag> tags)
{
    return std::find(tags.begin(), tags.end(), e.tag) != tags.end();
}

const GumboNode *HtmlTree::root() const
{
    return m_output ? m_output->document : nullptr;
}

// Gives -1 for null or a pointer outside the parsed bytes. A pointer to the end is valid, and one
// into the middle of a character gives that character's start.
qsizetype HtmlTree::unit(const char *p) const
{
    if (!p || p < m_bytes.constData() || p > m_bytes.constData() + m_bytes.size())
        return -1;
    return m_unitAt[size_t(p - m_bytes.constData())];
}

namespace {

// These elements get no end tag. The namespace counts, as an SVG or MathML element of the same
// name is closed like others.
bool isVoid(const GumboElement &e)
{
    return e.tag_namespace == GUMBO_NAMESPACE_HTML
        && HtmlTree::hasTag(e, {GUMBO_TAG_AREA, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT,
                                GUMBO_TAG_BGSOUND, GUMBO_TAG_BR, GUMBO_TAG_COL, GUMBO_TAG_EMBED,
                                GUMBO_TAG_FRAME, GUMBO_TAG_HR, GUMBO_TAG_IMG, GUMBO_TAG_INPUT,
                                GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_PARAM,
                                GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_WBR});
}

// Text the serializer writes as it stands: with scripting off, "noscript" is not.
bool isRawText(const GumboNode *parent)
{
    // Entities are not decoded in these elements, so escaping would change the content: "a > b" in
    // a style sheet would come back as "a &gt; b".
    if (!parent || parent->type != GUMBO_NODE_ELEMENT)
        return false;
    const GumboElement &e = parent->v.element;
    return e.tag_namespace == GUMBO_NAMESPACE_HTML
        && HtmlTree::hasTag(e, {GUMBO_TAG_STYLE, GUMBO_TAG_SCRIPT, GUMBO_TAG_XMP,
                                GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES,
                                GUMBO_TAG_PLAINTEXT});
}

QByteArray tagName(const GumboElement &e)
{
    GumboStringPiece piece = e.original_tag;
    if (e.tag != GUMBO_TAG_UNKNOWN || !piece.data)
        return gumbo_normalized_tagname(e.tag);
    // Cuts the piece from the whole tag down to its name, so "<My-Tag class=x>" ends up as
    // "my-tag". SVG names with capitals, such as linearGradient, get their proper spelling first.
    gumbo_tag_from_original_text(&piece);
    if (e.tag_namespace == GUMBO_NAMESPACE_SVG) {
        if (const char *svg = gumbo_normalize_svg_tagname(&piece))
            return svg;
    }
    return QByteArray(piece.data, qsizetype(piece.length)).toLower();
}

QByteArray attributeName(const GumboAttribute &a)
{
    // Gumbo keeps the prefix as a namespace and only the rest as the name, so "xlink:href" is put
    // together again from "href".
    switch (a.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
        return QByteArray("xlink:") + a.name;
    case GUMBO_ATTR_NAMESPACE_XML:
        return QByteArray("xml:") + a.name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        return qstrcmp(a.name, "xmlns") == 0 ? QByteArray("xmlns") : "xmlns:" + QByteArray(a.name);
    default:
        return a.name;
    }
}

// Expects NUL-terminated UTF-8. The text a<b&c becomes a&lt;b&amp;c, but as an attribute value
// a<b&amp;c, since only quotes, ampersands and no-break spaces are replaced there. A no-break
// space is the two bytes C2 A0, so the second is skipped.
void escaped(QByteArray &out, const char *text, bool attribute)
{
    for (const char *p = text; *p; ++p) {
        const char c = *p;
        if (c == '&')
            out += "&amp;";
        else if (c == '\xC2' && p[1] == '\xA0')
            out += "&nbsp;", ++p;
        else if (attribute && c == '"')
            out += "&quot;";
        else if (!attribute && c == '<')
            out += "&lt;";
        else if (!attribute && c == '>')
            out += "&gt;";
        else
            out += c;
    }
}

} // namespace

QString HtmlTree::serialized() const
{
    if (!m_output)
        return QString();
    QByteArray out;
    const GumboDocument &document = m_output->document->v.document;
    if (document.has_doctype) {
        out += QByteArray("<!DOCTYPE ") + document.name;
        const bool hasPublic = document.public_identifier && *document.public_identifier;
        const bool hasSystem = document.system_identifier && *document.system_identifier;
        if (hasPublic)
            out += QByteArray(" PUBLIC \"") + document.public_identifier + '"';
        // The keyword SYSTEM appears only without a public identifier; after PUBLIC the second
        // quoted string follows directly.
        if (hasSystem)
            out += QByteArray(hasPublic ? " \"" : " SYSTEM \"") + document.system_identifier + '"';
        out += '>';
    }
    // Nodes to write, and an end tag as a step without a node.
    struct Step
    {
        const GumboNode *node;
        QByteArray end;
    };
    std::vector<Step> steps;
    // Pushed last to first, so that the first child is taken from the stack first.
    for (unsigned k = document.children.length; k > 0; --k)
        steps.push_back({static_cast<const GumboNode *>(document.children.data[k - 1]), {}});
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        const GumboNode *node = step.node;
        if (!node) {
            out += "</" + step.end + '>';
            continue;
        }
        switch (node->type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement &e = node->v.element;
            const QByteArray tag = tagName(e);
            out += '<' + tag;
            for (unsigned k = 0; k < e.attributes.length; ++k) {
                const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[k]);
                out += ' ' + attributeName(*a) + "=\"";
                escaped(out, a->value, true);
                out += '"';
            }
            out += '>';
            if (isVoid(e))
                break;
            // The end tag goes under the children and so comes off after them. For "<p>a<br></p>"
            // the steps are "<p>", "a", "<br>", "</p>".
            steps.push_back({nullptr, tag});
            for (unsigned k = e.children.length; k > 0; --k)
                steps.push_back({static_cast<const GumboNode *>(e.children.data[k - 1]), {}});
            break;
        }
        case GUMBO_NODE_COMMENT: {
            QByteArray data = node->v.text.text;
            // A "<![CDATA[" read as a comment was read with "_" for its "[".
            const char *from = node->v.text.original_text.data;
            // The start is checked as well as the text: a comment whose author really wrote
            // "_CDATA[" is not among the noted places and keeps its underscore.
            if (from && data.startsWith("_CDATA[")
                && std::binary_search(m_commentedSections.begin(), m_commentedSections.end(),
                                      qsizetype(from - m_bytes.constData())))
                data[0] = '[';
            out += "<!--" + data + "-->";
            break;
        }
        case GUMBO_NODE_CDATA:
            out += QByteArray("<![CDATA[") + node->v.text.text + "]]>";
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
            if (isRawText(node->parent))
                out += node->v.text.text;
            else
                escaped(out, node->v.text.text, false);
            break;
        // The walk starts from the document's children, so there is nothing to write for this
        // type.
        case GUMBO_NODE_DOCUMENT:
            break;
        }
    }
    return QString::fromUtf8(out);
}
