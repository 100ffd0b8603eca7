#include "components/htmledit/HtmlEncoding.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <iconv.h>

#include <cerrno>

#include <initializer_list>
#include <optional>

namespace {

// How much of a document a reader looks through for its declaration.
constexpr qsizetype PrescanBytes = 1024;

struct Encoding
{
    const char *name;
    std::initializer_list<const char *> labels;
};

// The Encoding Standard's table of labels, by encoding.
const Encoding encodingTable[] = {
    {"utf-8", {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8",
               "x-unicode20utf8"}},
    {"ibm866", {"866", "cp866", "csibm866", "ibm866"}},
    {"iso-8859-2", {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592",
                    "iso_8859-2", "iso_8859-2:1987", "l2", "latin2"}},
    {"iso-8859-3", {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593",
                    "iso_8859-3", "iso_8859-3:1988", "l3", "latin3"}},
    {"iso-8859-4", {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594",
                    "iso_8859-4", "iso_8859-4:1988", "l4", "latin4"}},
    {"iso-8859-5", {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5",
                    "iso88595", "iso_8859-5", "iso_8859-5:1988"}},
    {"iso-8859-6", {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic",
                    "ecma-114", "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127",
                    "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987"}},
    {"iso-8859-7", {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7",
                    "iso-ir-126", "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987",
                    "sun_eu_greek"}},
    {"iso-8859-8", {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e",
                    "iso-ir-138", "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988",
                    "visual"}},
    {"iso-8859-8-i", {"csiso88598i", "iso-8859-8-i", "logical"}},
    {"iso-8859-10", {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910",
                     "l6", "latin6"}},
    {"iso-8859-13", {"iso-8859-13", "iso8859-13", "iso885913"}},
    {"iso-8859-14", {"iso-8859-14", "iso8859-14", "iso885914"}},
    {"iso-8859-15", {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15",
                     "l9"}},
    {"iso-8859-16", {"iso-8859-16"}},
    {"koi8-r", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {"koi8-u", {"koi8-ru", "koi8-u"}},
    {"macintosh", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
    {"windows-874", {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620",
                     "windows-874"}},
    {"windows-1250", {"cp1250", "windows-1250", "x-cp1250"}},
    {"windows-1251", {"cp1251", "windows-1251", "x-cp1251"}},
    {"windows-1252", {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819",
                      "iso-8859-1", "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1",
                      "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252",
                      "x-cp1252"}},
    {"windows-1253", {"cp1253", "windows-1253", "x-cp1253"}},
    {"windows-1254", {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9",
                      "iso88599", "iso_8859-9", "iso_8859-9:1989", "l5", "latin5",
                      "windows-1254", "x-cp1254"}},
    {"windows-1255", {"cp1255", "windows-1255", "x-cp1255"}},
    {"windows-1256", {"cp1256", "windows-1256", "x-cp1256"}},
    {"windows-1257", {"cp1257", "windows-1257", "x-cp1257"}},
    {"windows-1258", {"cp1258", "windows-1258", "x-cp1258"}},
    {"x-mac-cyrillic", {"x-mac-cyrillic", "x-mac-ukrainian"}},
    {"gbk", {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
             "iso-ir-58", "x-gbk"}},
    {"gb18030", {"gb18030"}},
    {"big5", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {"euc-jp", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {"iso-2022-jp", {"csiso2022jp", "iso-2022-jp"}},
    {"shift_jis", {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis",
                   "windows-31j", "x-sjis"}},
    {"euc-kr", {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987",
                "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
    {"replacement", {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext",
                     "iso-2022-kr", "replacement"}},
    {"utf-16be", {"unicodefffe", "utf-16be"}},
    {"utf-16le", {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16",
                  "utf-16le"}},
    {"x-user-defined", {"x-user-defined"}},
};

// The converter behind an encoding of the table: the standard defines some of
// them as a larger vendor table than their name says.
QByteArray codecName(const QString &encoding)
{
    static const QHash<QString, QByteArray> wider = {
        {QStringLiteral("gbk"), "gb18030"},
        {QStringLiteral("big5"), "big5-hkscs"},
        {QStringLiteral("euc-kr"), "windows-949"},
        {QStringLiteral("shift_jis"), "windows-31j"},
        {QStringLiteral("iso-8859-8-i"), "iso-8859-8"},
    };
    return wider.value(encoding, encoding.toLatin1());
}

// Windows-1252 for bytes 0x80 to 0x9F (the C1 control where it has no
// character); Latin-1 above.
QString fromWindows1252(const QByteArray &bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
        0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        *out++ = QChar(u >= 0x80 && u < 0xA0 ? high[u - 0x80] : char16_t(u));
    }
    return text;
}

// For the few encodings the system's converters lack under the table's name
// (iso-8859-16): iconv, a byte it cannot read becoming U+FFFD as a browser's does.
QString viaIconv(const QByteArray &bytes, const QByteArray &name)
{
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return fromWindows1252(bytes);
    QString out;
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char16_t unit[2];
    while (inLeft > 0) {
        char *dst = reinterpret_cast<char *>(unit);
        size_t outLeft = sizeof unit;
        const size_t done = iconv(cd, &in, &inLeft, &dst, &outLeft);
        out += QStringView(unit, (sizeof unit - outLeft) / 2);
        if (done == size_t(-1) && errno != E2BIG) {
            out += QChar(0xFFFD);
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

QString utf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

// The HTML standard's prescan for a declared encoding, over bytes, of which it
// reads ASCII only: comments are skipped, other tags read for their attributes
// so that a "<meta" inside a value is no element, and running out of bytes
// ends it without a result.
class Prescan
{
public:
    explicit Prescan(QByteArrayView bytes) : m_bytes(bytes) {}

    HtmlEncoding::Declaration run()
    {
        for (; m_at < m_bytes.size(); ++m_at) {
            if (startsWith("<!--")) {
                // The dashes of "<!--" may close it too: "<!-->" is a whole comment.
                const qsizetype end = m_bytes.indexOf(QByteArrayView("-->"), m_at + 2);
                if (end < 0)
                    return {};
                m_at = end + 2;
            } else if (startsWithMeta()) {
                m_at += 5;
                std::optional<HtmlEncoding::Declaration> found = meta();
                if (m_outOfBytes)
                    return {};
                if (found)
                    return *found;
            } else if (startsWith("<") && (isLetter(1) || (byte(1) == '/' && isLetter(2)))) {
                while (m_at < m_bytes.size() && !isBlank(byte(0)) && byte(0) != '>')
                    ++m_at;
                while (attribute()) {
                }
                if (m_outOfBytes)
                    return {};
            } else if (startsWith("<!") || startsWith("</") || startsWith("<?")) {
                const qsizetype end = m_bytes.indexOf('>', m_at);
                if (end < 0)
                    return {};
                m_at = end;
            }
        }
        return {};
    }

private:
    struct Attribute
    {
        QByteArray name;
        QByteArray value;   // ASCII lower case
        qsizetype valueStart = -1;
    };

    static bool isBlank(uchar c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }
    static uchar lower(uchar c) { return c >= 'A' && c <= 'Z' ? uchar(c | 0x20) : c; }

    // The byte `ahead` bytes on; 0 past the end, which no test below takes.
    uchar byte(qsizetype ahead) const
    {
        const qsizetype at = m_at + ahead;
        return at < m_bytes.size() ? uchar(m_bytes.at(at)) : 0;
    }
    bool isLetter(qsizetype ahead) const
    {
        const uchar c = lower(byte(ahead));
        return c >= 'a' && c <= 'z';
    }
    bool startsWith(const char *text) const { return m_bytes.sliced(m_at).startsWith(text); }
    bool startsWithMeta() const
    {
        return byte(0) == '<' && lower(byte(1)) == 'm' && lower(byte(2)) == 'e'
            && lower(byte(3)) == 't' && lower(byte(4)) == 'a'
            && (isBlank(byte(5)) || byte(5) == '/');
    }

    // Past the last byte: the prescan ends.
    bool atEnd()
    {
        if (m_at < m_bytes.size())
            return false;
        m_outOfBytes = true;
        return true;
    }

    // The standard's "get an attribute"; nothing at the tag's end or the bytes'.
    std::optional<Attribute> attribute()
    {
        while (!atEnd() && (isBlank(byte(0)) || byte(0) == '/'))
            ++m_at;
        if (m_outOfBytes || byte(0) == '>')
            return std::nullopt;
        Attribute a;
        for (;; ++m_at) {
            if (atEnd())
                return std::nullopt;
            const uchar c = byte(0);
            if (c == '=' && !a.name.isEmpty()) {
                ++m_at;
                break;
            }
            if (isBlank(c)) {
                while (!atEnd() && isBlank(byte(0)))
                    ++m_at;
                if (m_outOfBytes)
                    return std::nullopt;
                if (byte(0) != '=')
                    return a;
                ++m_at;
                break;
            }
            if (c == '/' || c == '>')
                return a;
            a.name += char(lower(c));
        }
        while (!atEnd() && isBlank(byte(0)))
            ++m_at;
        if (m_outOfBytes)
            return std::nullopt;
        const uchar first = byte(0);
        if (first == '"' || first == '\'') {
            a.valueStart = ++m_at;
            for (; !atEnd(); ++m_at) {
                if (byte(0) == first) {
                    ++m_at;
                    return a;
                }
                a.value += char(lower(byte(0)));
            }
            return std::nullopt;
        }
        if (first == '>')
            return a;
        a.valueStart = m_at;
        for (; !atEnd(); ++m_at) {
            if (isBlank(byte(0)) || byte(0) == '>')
                return a;
            a.value += char(lower(byte(0)));
        }
        return std::nullopt;
    }

    // The declaration a meta element makes, read from its attributes.
    std::optional<HtmlEncoding::Declaration> meta()
    {
        QList<QByteArray> names;
        bool gotPragma = false;
        enum class Pragma { Unset, Needed, NotNeeded } needPragma = Pragma::Unset;
        std::optional<HtmlEncoding::Declaration> charset;
        while (std::optional<Attribute> a = attribute()) {
            if (names.contains(a->name))
                continue;
            names.append(a->name);
            if (a->name == "http-equiv") {
                gotPragma = gotPragma || a->value == "content-type";
            } else if (a->name == "content") {
                if (std::optional<HtmlEncoding::Declaration> d = fromContent(*a); d && !charset) {
                    charset = d;
                    needPragma = Pragma::Needed;
                }
            } else if (a->name == "charset") {
                charset = declaration(a->value, a->valueStart, a->valueStart + a->value.size());
                needPragma = Pragma::NotNeeded;
            }
        }
        if (m_outOfBytes || needPragma == Pragma::Unset
            || (needPragma == Pragma::Needed && !gotPragma) || charset->encoding.isEmpty())
            return std::nullopt;
        if (charset->encoding.startsWith(QLatin1String("utf-16")))
            charset->encoding = QStringLiteral("utf-8");
        else if (charset->encoding == QLatin1String("x-user-defined"))
            charset->encoding = QStringLiteral("windows-1252");
        return charset;
    }

    // The standard's extraction of an encoding from a meta element's "content".
    static std::optional<HtmlEncoding::Declaration> fromContent(const Attribute &a)
    {
        const QByteArray &v = a.value;
        qsizetype at = 0;
        for (;;) {
            const qsizetype word = v.indexOf("charset", at);
            if (word < 0)
                return std::nullopt;
            at = word + 7;
            while (at < v.size() && isBlank(uchar(v.at(at))))
                ++at;
            if (at < v.size() && v.at(at) == '=')
                break;
        }
        ++at;
        while (at < v.size() && isBlank(uchar(v.at(at))))
            ++at;
        if (at >= v.size())
            return std::nullopt;
        qsizetype end = at;
        if (v.at(at) == '"' || v.at(at) == '\'') {
            end = v.indexOf(v.at(at), at + 1);
            if (end < 0)
                return std::nullopt;
            ++at;
        } else {
            while (end < v.size() && !isBlank(uchar(v.at(end))) && v.at(end) != ';')
                ++end;
        }
        HtmlEncoding::Declaration d =
            declaration(v.sliced(at, end - at), a.valueStart + at, a.valueStart + end);
        if (d.encoding.isEmpty())
            return std::nullopt;
        return d;
    }

    static HtmlEncoding::Declaration declaration(const QByteArray &label, qsizetype start,
                                                 qsizetype end)
    {
        HtmlEncoding::Declaration d;
        QByteArrayView trimmed = label;
        while (!trimmed.isEmpty() && isBlank(uchar(trimmed.front())))
            trimmed = trimmed.sliced(1);
        while (!trimmed.isEmpty() && isBlank(uchar(trimmed.back())))
            trimmed.chop(1);
        d.label = QString::fromLatin1(trimmed);
        d.encoding = HtmlEncoding::encodingForLabel(d.label);
        d.labelStart = start;
        d.labelEnd = end;
        return d;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_outOfBytes = false;
};

// UTF-8 as the Encoding Standard writes it: half of a surrogate pair, which
// no scalar value is, as U+FFFD.
QByteArray utf8Bytes(QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

// The document in `encoding` through one encoder, which keeps its state from
// one character to the next; a character the charset lacks as its numeric
// reference, and every character beyond ASCII so where the encoding is none
// that can be written. `written` is the text the bytes stand for. Null where
// the encoder fails.
QByteArray inCharset(const QString &html, const QString &encoding, QString *written)
{
    const QByteArray name = codecName(encoding);
    const bool known = !encoding.isEmpty() && encoding != QLatin1String("replacement")
        && QStringEncoder(name.constData()).isValid();
    QHash<char32_t, bool> fits;   // one look-up per distinct character
    written->clear();
    written->reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c.unicode() < 0x80) {
            *written += c;
            continue;
        }
        char32_t codePoint = c.unicode();
        qsizetype length = 1;
        if (c.isHighSurrogate() && i + 1 < html.size() && html.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, html.at(i + 1));
            length = 2;
        }
        const QStringView character = QStringView(html).mid(i, length);
        i += length - 1;
        bool fit = false;
        if (known) {
            auto it = fits.constFind(codePoint);
            if (it == fits.constEnd()) {
                // An encoder may put a substitute in silently; only a character
                // whose bytes read back as itself is written as bytes.
                QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
                const QByteArray bytes = encoder.encode(character);
                QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
                const QString back = decoder.decode(bytes);
                it = fits.insert(codePoint, !encoder.hasError() && !bytes.isEmpty() && back == character);
            }
            fit = *it;
        }
        if (fit)
            *written += character;
        else
            *written += QStringLiteral("&#%1;").arg(quint32(codePoint));
    }
    if (!known)
        return written->toLatin1();
    QStringEncoder encoder(name.constData());
    QByteArray bytes = encoder.encode(*written);
    if (encoder.hasError())
        return QByteArray();
    // The encoder is left in the state of the last character: ISO-2022-JP
    // ends in ASCII, as the standard's encoder ends it.
    if (encoding == QLatin1String("iso-2022-jp")) {
        const qsizetype shift = bytes.lastIndexOf('\x1B');
        if (shift >= 0 && !QByteArrayView(bytes).sliced(shift).startsWith("\x1B(B"))
            bytes += "\x1B(B";
    }
    return bytes;
}

} // namespace

HtmlEncoding::Declaration HtmlEncoding::prescan(QByteArrayView bytes)
{
    return Prescan(bytes.first(qMin<qsizetype>(bytes.size(), PrescanBytes))).run();
}

HtmlEncoding::Declaration HtmlEncoding::prescan(QStringView html)
{
    // Each character stands for itself where it is ASCII and for a byte that
    // is not where it is not: the prescan reads nothing else of it. The window
    // is the first 1024 bytes of the text in UTF-8.
    QByteArray skeleton;
    skeleton.reserve(PrescanBytes);
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const char16_t c = html.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < html.size()
            && html.at(i + 1).isLowSurrogate();
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : pair ? 4 : 3;
        if (bytes > PrescanBytes)
            break;
        skeleton += c < 0x80 ? char(c) : '\x80';
        if (pair)
            skeleton += '\x80', ++i;
    }
    return Prescan(skeleton).run();
}

QString HtmlEncoding::declaredCharset(const QString &html)
{
    return prescan(QStringView(html)).label;
}

QString HtmlEncoding::encodingForLabel(QStringView label)
{
    static const QHash<QString, QString> byLabel = [] {
        QHash<QString, QString> table;
        for (const Encoding &e : encodingTable) {
            for (const char *l : e.labels)
                table.insert(QString::fromLatin1(l), QString::fromLatin1(e.name));
        }
        return table;
    }();
    // The standard trims ASCII blanks only, and compares in ASCII lower case.
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
    };
    while (!label.isEmpty() && blank(label.front()))
        label = label.mid(1);
    while (!label.isEmpty() && blank(label.back()))
        label.chop(1);
    QString key = label.toString();
    for (QChar &c : key) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() | 0x20);
    }
    return byLabel.value(key);
}

QString HtmlEncoding::declaredEncoding(const QString &html)
{
    return prescan(QStringView(html)).encoding;
}

QByteArray HtmlEncoding::encode(const QString &html)
{
    const QString encoding = declaredEncoding(html);
    if (encoding == QLatin1String("replacement"))
        return "\xEF\xBB\xBF" + utf8Bytes(html);
    if (encoding == QLatin1String("utf-8"))
        return utf8Bytes(html);

    // What goes out is read again as a browser reads it: where the bytes in the
    // declared charset would not give the same text (a shift sequence that
    // looks like markup, a declaration pushed out of the prescan's reach), the
    // document goes in ASCII, which every charset a declaration can name reads
    // alike; where even that fails, in UTF-8 behind a byte-order mark.
    for (const bool ascii : {false, true}) {
        QString written;
        const QByteArray bytes = inCharset(html, ascii ? QString() : encoding, &written);
        if (!bytes.isNull() && decode(bytes) == written)
            return bytes;
    }
    return "\xEF\xBB\xBF" + utf8Bytes(html);
}

QString HtmlEncoding::decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return utf8(QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(bytes.startsWith("\xFE\xFF") ? QStringDecoder::Utf16BE
                                                             : QStringDecoder::Utf16LE);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }

    const QString encoding = prescan(QByteArrayView(bytes)).encoding;
    if (encoding == QLatin1String("utf-8"))
        return utf8(bytes);
    if (encoding == QLatin1String("windows-1252"))
        return fromWindows1252(bytes);
    if (encoding == QLatin1String("replacement"))
        return bytes.isEmpty() ? QString() : QString(QChar(0xFFFD));
    if (!encoding.isEmpty()) {
        const QByteArray name = codecName(encoding);
        QStringDecoder decoder(name.constData());
        return decoder.isValid() ? decoder.decode(bytes) : viaIconv(bytes, name);
    }

    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = strict.decode(bytes);
    if (!strict.hasError())
        return text;
    return fromWindows1252(bytes);
}
