#include "components/smtp/DocumentReferences.h"

#include "components/smtp/HtmlTree.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

using Reference = DocumentReferences::Reference;
using Kind = DocumentReferences::Kind;

// ---- CSS, as its tokenizer reads it ---------------------------------------------

bool isNewline(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\f';
}

bool isCssSpace(QChar c)
{
    return c == u' ' || c == u'\t' || isNewline(c);
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

uint hexValue(QChar c)
{
    const char16_t u = c.unicode();
    return u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isDigit(c) || c == u'_'
        || c == u'-' || c.unicode() >= 0x80 || c.unicode() == 0;
}

class CssReader
{
public:
    CssReader(QStringView css, bool strings, bool unicodeRanges)
        : s(css), withStrings(strings), ranges(unicodeRanges)
    {
    }

    QList<Reference> run()
    {
        while (i < s.size()) {
            const QChar c = s[i];
            if (c == u'/' && at(i + 1) == u'*') {
                const qsizetype close = s.indexOf(u"*/", i + 2);
                i = close < 0 ? s.size() : close + 2;
            } else if (c == u'"' || c == u'\'') {
                const qsizetype start = i;
                const QString value = string(c);
                if (withStrings)
                    add(start, value);
            } else if (c == u'<' && s.mid(i).startsWith(u"<!--")) {
                i += 4;
            } else if (c == u'-' && s.mid(i).startsWith(u"-->")) {
                i += 3;
            } else if (c == u'#' || c == u'@') {
                // A hash or an at-keyword: its name is no function.
                ++i;
                if (i < s.size() && (isNameChar(s[i]) || validEscape(i)))
                    name();
            } else if (ranges && (c == u'u' || c == u'U') && at(i + 1) == u'+'
                       && (isHex(at(i + 2)) || at(i + 2) == u'?')) {
                unicodeRange();
            } else if (isNameChar(c) || validEscape(i)) {
                const qsizetype start = i;
                const QString word = name();
                if (at(i) == u'(' && word.compare(QLatin1String("url"), Qt::CaseInsensitive) == 0)
                    url(start);
            } else {
                ++i;
            }
        }
        return found;
    }

private:
    QChar at(qsizetype k) const { return k < s.size() ? s[k] : QChar(); }

    bool validEscape(qsizetype k) const
    {
        return k < s.size() && s[k] == u'\\' && (k + 1 >= s.size() || !isNewline(s[k + 1]));
    }

    void add(qsizetype start, const QString &value)
    {
        Reference r;
        r.kind = Kind::Css;
        r.value = value;
        r.start = start;
        r.end = i;
        found.append(r);
    }

    // After the backslash of a valid escape.
    QString escape()
    {
        if (i >= s.size())
            return QString(QChar(0xFFFD));
        if (isHex(s[i])) {
            uint code = 0;
            int digits = 0;
            while (digits < 6 && i < s.size() && isHex(s[i])) {
                code = code * 16 + hexValue(s[i]);
                ++i;
                ++digits;
            }
            if (i < s.size() && isCssSpace(s[i])) {
                ++i;
                if (s[i - 1] == u'\r' && at(i) == u'\n')
                    ++i;
            }
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
                code = 0xFFFD;
            const char32_t c = code;
            return QString::fromUcs4(&c, 1);
        }
        qsizetype n = 1;
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            n = 2;
        const QString c = s.mid(i, n).toString();
        i += n;
        return c;
    }

    QString name()
    {
        QString out;
        while (i < s.size()) {
            if (validEscape(i)) {
                ++i;
                out += escape();
            } else if (isNameChar(s[i])) {
                out += s[i];
                ++i;
            } else {
                break;
            }
        }
        return out;
    }

    QString string(QChar quote)
    {
        ++i;
        QString out;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c == quote) {
                ++i;
                break;
            }
            if (isNewline(c))
                break;   // a bad string; the line break is read again as a blank
            if (c == u'\\') {
                ++i;
                if (i >= s.size())
                    break;
                if (isNewline(s[i])) {
                    ++i;
                    if (s[i - 1] == u'\r' && at(i) == u'\n')
                        ++i;
                    continue;
                }
                out += escape();
                continue;
            }
            out += c;
            ++i;
        }
        return out;
    }

    void unicodeRange()
    {
        i += 2;
        int n = 0;
        while (n < 6 && i < s.size() && isHex(s[i])) {
            ++i;
            ++n;
        }
        bool wild = false;
        while (n < 6 && at(i) == u'?') {
            ++i;
            ++n;
            wild = true;
        }
        if (!wild && at(i) == u'-' && isHex(at(i + 1))) {
            ++i;
            n = 0;
            while (n < 6 && i < s.size() && isHex(s[i])) {
                ++i;
                ++n;
            }
        }
    }

    // At the "(" after "url"; `start` is where the name began.
    void url(qsizetype start)
    {
        ++i;
        qsizetype k = i;
        while (k < s.size() && isCssSpace(s[k]))
            ++k;
        if (k < s.size() && (s[k] == u'"' || s[k] == u'\'')) {
            i = k;   // a function; its string is read as a string
            return;
        }
        i = k;
        QString out;
        bool bad = false;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c == u')') {
                ++i;
                break;
            }
            if (isCssSpace(c)) {
                while (i < s.size() && isCssSpace(s[i]))
                    ++i;
                if (i >= s.size() || s[i] == u')') {
                    if (i < s.size())
                        ++i;
                    break;
                }
                bad = true;
                break;
            }
            const ushort u = c.unicode();
            if (c == u'"' || c == u'\'' || c == u'(' || u <= 8 || u == 0x0B
                || (u >= 0x0E && u <= 0x1F) || u == 0x7F) {
                bad = true;
                break;
            }
            if (c == u'\\') {
                if (!validEscape(i)) {
                    bad = true;
                    break;
                }
                ++i;
                out += escape();
                continue;
            }
            out += c;
            ++i;
        }
        if (bad) {
            // What is left of a bad address, up to its ")": a browser loads none
            // of it, but it is looked at all the same.
            while (i < s.size()) {
                if (s[i] == u')') {
                    ++i;
                    break;
                }
                if (validEscape(i)) {
                    ++i;
                    out += escape();
                } else {
                    out += s[i];
                    ++i;
                }
            }
        }
        add(start, out);
    }

    QStringView s;
    bool withStrings;
    bool ranges;
    qsizetype i = 0;
    QList<Reference> found;
};

// ---- HTML, through an HTML-standard tokenizer -------------------------------------

const QSet<QString> &addressAttributes()
{
    static const QSet<QString> names = {
        QStringLiteral("src"),        QStringLiteral("href"),      QStringLiteral("background"),
        QStringLiteral("lowsrc"),     QStringLiteral("dynsrc"),    QStringLiteral("poster"),
        QStringLiteral("data"),       QStringLiteral("action"),    QStringLiteral("longdesc"),
        QStringLiteral("codebase"),   QStringLiteral("cite"),      QStringLiteral("usemap"),
        QStringLiteral("profile"),    QStringLiteral("manifest"),  QStringLiteral("icon"),
        QStringLiteral("formaction"), QStringLiteral("classid"),   QStringLiteral("itemtype"),
        QStringLiteral("itemid"),     QStringLiteral("xml:base"),  QStringLiteral("base"),
    };
    return names;
}

bool isAddressAttribute(const QString &name)
{
    // "data-src", "data-background" and their like: no browser loads them, but
    // scripts and older readers did.
    return addressAttributes().contains(name) || name.endsWith(QLatin1String("src"))
        || name.endsWith(QLatin1String("href")) || name.endsWith(QLatin1String("background"))
        || name.endsWith(QLatin1String("url")) || name.endsWith(QLatin1String("uri"));
}

// The addresses of a "srcset": each candidate's address, up to a blank; a comma at
// its end ends the candidate, else its descriptors run to a comma outside brackets.
QStringList sourceSet(const QString &value)
{
    QStringList out;
    qsizetype k = 0;
    const qsizetype n = value.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || isNewline(c); };
    while (k < n) {
        while (k < n && (blank(value[k]) || value[k] == u','))
            ++k;
        if (k >= n)
            break;
        const qsizetype start = k;
        while (k < n && !blank(value[k]))
            ++k;
        QString url = value.mid(start, k - start);
        if (url.endsWith(u',')) {
            while (url.endsWith(u','))
                url.chop(1);
        } else {
            int depth = 0;
            while (k < n) {
                const QChar c = value[k];
                if (c == u'(')
                    ++depth;
                else if (c == u')' && depth > 0)
                    --depth;
                else if (c == u',' && depth == 0)
                    break;
                ++k;
            }
        }
        out << url;
        // Each piece between blanks and commas too: a reader that splits the list
        // otherwise still finds nothing new.
        static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
        for (const QString &piece :
             value.mid(start, k - start).split(separators, Qt::SkipEmptyParts))
            out << piece;
    }
    return out;
}

// The address of a "refresh": after the delay, "url=" and quotes optional.
QString refreshAddress(const QString &value)
{
    static const QRegularExpression refresh(
        QStringLiteral(R"(^\s*[0-9.]*\s*[;,]?\s*(?:url\s*=\s*)?["']?([^"']*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = refresh.match(value);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Whether an element is an animation, which sets another attribute of its target
// to the values it names ("animateMotion" moves its target along points).
bool isAnimation(const GumboElement &e)
{
    if (e.tag != GUMBO_TAG_UNKNOWN || !e.original_tag.data)
        return false;
    GumboStringPiece name = e.original_tag;
    gumbo_tag_from_original_text(&name);
    const QString tag = QString::fromUtf8(name.data, qsizetype(name.length)).toLower();
    return tag == QLatin1String("set") || tag == QLatin1String("animate")
        || tag == QLatin1String("animatetransform") || tag == QLatin1String("animatecolor");
}

// Attributes an animation may set without naming a file: numbers, lengths,
// colours and paints (a paint's url() is read as a style sheet's). Any other
// ("href", "xlink:href", "x:href" through a prefix of one's own, "style", ...)
// may make the target load what the animation names.
bool animatesSafely(const GumboElement &e)
{
    static const QSet<QString> safe = {
        QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x1"), QStringLiteral("y1"),
        QStringLiteral("x2"), QStringLiteral("y2"), QStringLiteral("cx"), QStringLiteral("cy"),
        QStringLiteral("r"), QStringLiteral("rx"), QStringLiteral("ry"), QStringLiteral("fx"),
        QStringLiteral("fy"), QStringLiteral("dx"), QStringLiteral("dy"),
        QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("d"),
        QStringLiteral("points"), QStringLiteral("transform"), QStringLiteral("rotate"),
        QStringLiteral("gradientTransform"), QStringLiteral("patternTransform"),
        QStringLiteral("viewBox"), QStringLiteral("offset"), QStringLiteral("startOffset"),
        QStringLiteral("pathLength"), QStringLiteral("stdDeviation"),
        QStringLiteral("opacity"), QStringLiteral("fill-opacity"),
        QStringLiteral("stroke-opacity"), QStringLiteral("stop-opacity"),
        QStringLiteral("flood-opacity"), QStringLiteral("fill"), QStringLiteral("stroke"),
        QStringLiteral("color"), QStringLiteral("stop-color"), QStringLiteral("flood-color"),
        QStringLiteral("lighting-color"), QStringLiteral("stroke-width"),
        QStringLiteral("stroke-dasharray"), QStringLiteral("stroke-dashoffset"),
        QStringLiteral("stroke-linecap"), QStringLiteral("stroke-linejoin"),
        QStringLiteral("stroke-miterlimit"), QStringLiteral("visibility"),
        QStringLiteral("display"), QStringLiteral("font-size"), QStringLiteral("font-weight"),
        QStringLiteral("letter-spacing"), QStringLiteral("word-spacing"),
        QStringLiteral("text-anchor"),
    };
    const GumboAttribute *target = gumbo_get_attribute(&e.attributes, "attributename");
    return target && safe.contains(QString::fromUtf8(target->value));
}

// The attributes of an animation that hold what it sets.
bool isAnimationValue(const QString &name)
{
    return name == QLatin1String("to") || name == QLatin1String("from")
        || name == QLatin1String("by") || name == QLatin1String("values");
}

class HtmlReader
{
public:
    explicit HtmlReader(const QString &html) : source(html), tree(html) {}

    QList<Reference> run()
    {
        if (tree.root())
            walk(tree.root());
        // A "<![CDATA[" the tree could not read as the engine does goes out of the
        // text, so that no reader takes it for a section.
        for (qsizetype at : tree.unsettledSections()) {
            Reference r;
            r.kind = Kind::Markup;
            r.value = QStringLiteral("<![CDATA[");
            r.start = r.valueStart = at + 2;
            r.end = r.valueEnd = at + 3;
            found.append(r);
        }
        std::stable_sort(found.begin(), found.end(), [](const Reference &a, const Reference &b) {
            return a.start < b.start;
        });
        return found;
    }

private:
    void walk(const GumboNode *root)
    {
        std::vector<const GumboNode *> stack{root};
        while (!stack.empty()) {
            const GumboNode *node = stack.back();
            stack.pop_back();
            const GumboVector *children = nullptr;
            if (node->type == GUMBO_NODE_DOCUMENT) {
                children = &node->v.document.children;
            } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
                element(node);
                children = &node->v.element.children;
            }
            if (!children)
                continue;
            for (unsigned k = children->length; k > 0; --k)
                stack.push_back(static_cast<const GumboNode *>(children->data[k - 1]));
        }
    }

    void element(const GumboNode *node)
    {
        const GumboElement &e = node->v.element;
        const bool unsafeAnimation = isAnimation(e) && !animatesSafely(e);
        for (unsigned k = 0; k < e.attributes.length; ++k)
            attribute(node, *static_cast<const GumboAttribute *>(e.attributes.data[k]),
                      unsafeAnimation);
        if (e.tag == GUMBO_TAG_STYLE)
            styleSheet(e);
    }

    void attribute(const GumboNode *node, const GumboAttribute &a, bool unsafeAnimation)
    {
        Reference base;
        base.kind = Kind::Attribute;
        base.name = QString::fromUtf8(a.name).toLower();
        const qsizetype nameStart = tree.unit(a.original_name.data);
        if (nameStart < 0)
            return;
        if (a.original_value.length > 0) {
            base.valueStart = tree.unit(a.original_value.data);
            base.valueEnd = tree.unit(a.original_value.data + a.original_value.length);
        } else {
            base.valueStart = base.valueEnd =
                tree.unit(a.original_name.data + a.original_name.length);
        }
        if (base.valueStart < 0 || base.valueEnd < 0)
            return;
        base.start = nameStart;
        base.end = base.valueEnd;
        const QString value = QString::fromUtf8(a.value);
        const auto add = [&](Kind kind, const QString &address) {
            Reference r = base;
            r.kind = kind;
            r.value = DocumentReferences::address(address);
            found.append(r);
        };

        const QString &name = base.name;
        if (name == QLatin1String("srcset") || name == QLatin1String("imagesrcset")) {
            for (const QString &item : sourceSet(value))
                add(Kind::ListItem, item);
        } else if (name == QLatin1String("ping") || name == QLatin1String("archive")) {
            static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
            for (const QString &item : value.split(separators, Qt::SkipEmptyParts))
                add(Kind::ListItem, item);
        } else if (name == QLatin1String("srcdoc")) {
            // A document of its own: an address it names anywhere is this attribute's.
            for (const Reference &inner : HtmlReader(value).run()) {
                const bool whole = inner.kind == Kind::Animation || inner.kind == Kind::Markup;
                add(whole ? inner.kind : Kind::ListItem, inner.value);
            }
        } else if (unsafeAnimation && isAnimationValue(name)) {
            add(Kind::Animation, value);
        } else if (isAddressAttribute(name)) {
            add(Kind::Attribute, value);
        } else if (name == QLatin1String("content") && node->v.element.tag == GUMBO_TAG_META) {
            add(Kind::Attribute, refreshAddress(value));
        }
        // A style sheet in a "style", and the url() a picture's presentation
        // attributes ("fill", "filter", "mask", ...) may name.
        if (value.contains(u'('))
            addCss(base, value, name == QLatin1String("style"));
    }

    // Found in a style attribute: dropped with the attribute whole.
    void addCss(const Reference &base, const QString &css, bool strings)
    {
        for (const Reference &token : DocumentReferences::readCss(css, strings)) {
            Reference r = base;
            r.kind = Kind::Css;
            r.value = token.value;
            found.append(r);
        }
    }

    // The sheet is what a browser reads, its child text; where that is the source
    // itself, each address can be taken out alone, else the text goes whole.
    void styleSheet(const GumboElement &e)
    {
        QByteArray sheet;
        qsizetype first = -1;
        qsizetype last = -1;
        bool verbatim = true;
        int texts = 0;
        for (unsigned k = 0; k < e.children.length; ++k) {
            const GumboNode *child = static_cast<const GumboNode *>(e.children.data[k]);
            if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE
                && child->type != GUMBO_NODE_CDATA) {
                verbatim = false;
                continue;
            }
            const GumboText &t = child->v.text;
            sheet += t.text;
            ++texts;
            const qsizetype from = tree.unit(t.original_text.data);
            const qsizetype to = tree.unit(t.original_text.data + t.original_text.length);
            if (from < 0 || to < 0) {
                verbatim = false;
                continue;
            }
            if (first < 0)
                first = from;
            last = qMax(last, to);
            verbatim = verbatim
                && QByteArray(t.original_text.data, qsizetype(t.original_text.length)) == t.text;
        }
        if (texts == 0 || first < 0)
            return;
        const QString css = QString::fromUtf8(sheet);
        verbatim = verbatim && texts == 1 && css == QStringView(source).mid(first, last - first);
        for (const Reference &token : DocumentReferences::readCss(css, true)) {
            Reference r = token;
            r.start = verbatim ? first + token.start : first;
            r.end = verbatim ? first + token.end : last;
            found.append(r);
        }
    }

    const QString &source;
    HtmlTree tree;
    QList<Reference> found;
};

} // namespace

QList<Reference> DocumentReferences::read(const QString &html)
{
    return HtmlReader(html).run();
}

QList<Reference> DocumentReferences::readCss(QStringView css, bool strings)
{
    // Browsers differ on whether "u+..." is a token of its own; both readings count.
    QList<Reference> found = CssReader(css, strings, false).run();
    // One look-up per token, so that a sheet of many url()s stays linear.
    const auto key = [](const Reference &r) {
        return QString::number(r.start) + u':' + QString::number(r.end) + u':' + r.value;
    };
    QSet<QString> known;
    for (const Reference &f : found)
        known.insert(key(f));
    for (Reference &r : CssReader(css, strings, true).run()) {
        if (!known.contains(key(r)))
            found.append(std::move(r));
    }
    for (Reference &r : found)
        r.value = address(r.value);
    std::stable_sort(found.begin(), found.end(),
                     [](const Reference &a, const Reference &b) { return a.start < b.start; });
    return found;
}

QString DocumentReferences::address(const QString &value)
{
    QString out = value;
    // The tokenizer puts U+FFFD where the source had a control character, which a
    // browser would have left out here: it goes too.
    out.removeIf([](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0xFFFD;
    });
    return out.trimmed();
}

QString DocumentReferences::localPath(const QString &address, const QString &baseFolder)
{
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    const QString ref = DocumentReferences::address(address);
    if (ref.isEmpty() || ref.startsWith(QLatin1String("//")))
        return {};
    if (ref.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(ref).toLocalFile();
    if (scheme.match(ref).hasMatch())
        return {};
    // A query or a fragment is no part of a file's name, as a browser resolves
    // the address: "#/../x.png" is the document itself, and names no file.
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
    const qsizetype cut = ref.indexOf(queryOrFragment);
    if (cut == 0)
        return {};
    const QString path = QUrl::fromPercentEncoding((cut < 0 ? ref : ref.left(cut)).toUtf8());
    if (QDir::isAbsolutePath(path))
        return path;
    if (baseFolder.isEmpty())
        return {};
    return QDir(baseFolder).filePath(path);
}

bool DocumentReferences::reachesOutside(const QString &value)
{
    const QString ref = address(value);
    if (ref.isEmpty() || ref.startsWith(QLatin1Char('#')))
        return false;
    static const QRegularExpression scheme(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(ref);
    if (m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        // One letter is a drive ("C:\\..."), not a scheme.
        return name.size() == 1 || name == QLatin1String("file")
            || name == QLatin1String("filesystem");
    }
    if (ref.startsWith(QLatin1Char('/')) || ref.startsWith(QLatin1Char('\\')))
        return true;
    const QString path = ref.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    const QString decoded = QUrl::fromPercentEncoding(path.toUtf8());
    if (decoded.startsWith(QLatin1Char('/')) || decoded.startsWith(QLatin1Char('\\'))
        || (decoded.size() > 1 && decoded.at(1) == u':'))
        return true;
    static const QRegularExpression steps(QStringLiteral("[/\\\\]"));
    for (const QString &step : decoded.split(steps)) {
        if (step == QLatin1String(".."))
            return true;
    }
    // Whatever the assembly would make of it must stay in the folder.
    const QString base = QStringLiteral("/folder");
    const QString local = localPath(ref, base);
    return !local.isEmpty() && !QDir::cleanPath(local).startsWith(base + u'/');
}

bool DocumentReferences::isPlainPicture(const QString &value)
{
    static const QRegularExpression picture(
        QStringLiteral("^data:[ \\t]*image/(png|gif|jpeg|jpg|webp|bmp)[ \\t]*(;[^,]*)?,"),
        QRegularExpression::CaseInsensitiveOption);
    return picture.match(address(value)).hasMatch();
}

bool DocumentReferences::reachesOutside(const Reference &r)
{
    if (r.kind == Kind::Animation || r.kind == Kind::Markup)
        return true;
    // A "data:" document, style sheet or SVG picture names files of its own, and
    // the engine reads them; a plain picture names none, where it is shown as one.
    // (A style sheet's url() may be an "@import", and a sheet read in quirks mode
    // is taken whatever type it says.)
    if (address(r.value).startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        static const QSet<QString> pictures = {QStringLiteral("src"), QStringLiteral("srcset"),
                                               QStringLiteral("background"),
                                               QStringLiteral("poster")};
        const bool shown = r.kind == Kind::Css ? r.name == QLatin1String("style")
                                               : pictures.contains(r.name);
        return !(shown && isPlainPicture(r.value));
    }
    return reachesOutside(r.value);
}

QString DocumentReferences::withoutOutsideReferences(const QString &html)
{
    return withoutOutsideReferences(html, {});
}

QString DocumentReferences::withoutOutsideReferences(
    const QString &html, const std::function<bool(const QString &)> &keep)
{
    struct Cut
    {
        qsizetype start;
        qsizetype end;
        bool css;
    };
    std::vector<Cut> cuts;
    for (const Reference &r : read(html)) {
        // What the caller keeps is a file of its choice, never markup or an animation.
        const bool kept = keep && (r.kind == Kind::Attribute || r.kind == Kind::ListItem
                                   || r.kind == Kind::Css) && keep(r.value);
        if (reachesOutside(r) && !kept)
            cuts.push_back({r.start, r.end, r.kind == Kind::Css && r.name.isEmpty()});
    }
    if (cuts.empty())
        return html;
    std::sort(cuts.begin(), cuts.end(), [](const Cut &a, const Cut &b) {
        return a.start < b.start || (a.start == b.start && a.end > b.end);
    });
    QString out;
    out.reserve(html.size());
    qsizetype last = 0;
    for (const Cut &cut : cuts) {
        if (cut.start < last)
            continue;   // inside a cut already made
        out += QStringView(html).mid(last, cut.start - last);
        // A blank keeps the attributes apart; "none" stands where a style sheet
        // named a picture, so the declaration around it stays as short as it was.
        out += cut.css ? QStringLiteral(" none ") : QStringLiteral(" ");
        last = cut.end;
    }
    out += QStringView(html).mid(last);
    return out;
}
