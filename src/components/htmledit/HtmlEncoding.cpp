#include "components/htmledit/HtmlEncoding.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <iconv.h>

#include <cerrno>

#include <initializer_list>

namespace {

void appendReference(QByteArray &out, char32_t codePoint)
{
    out += "&#" + QByteArray::number(quint32(codePoint)) + ';';
}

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

} // namespace

QString HtmlEncoding::declaredCharset(const QString &html)
{
    // The value runs to its closing quote, or unquoted to a blank, ";" or the
    // tag's end, as a browser's scan for the declaration takes it.
    static const QRegularExpression meta(
        QStringLiteral(R"re(<meta\b[^>]*?\bcharset\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s;"'>]*)))re"),
        QRegularExpression::CaseInsensitiveOption);
    const qsizetype end = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const QStringView head = end < 0 ? QStringView(html) : QStringView(html).left(end);
    const QRegularExpressionMatch m = meta.match(head.toString());
    if (!m.hasMatch())
        return QString();
    return (m.captured(1) + m.captured(2) + m.captured(3)).trimmed().toLower();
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
    const QString encoding = encodingForLabel(declaredCharset(html));
    // A document that could be scanned for its declaration is no UTF-16 one.
    if (encoding.startsWith(QLatin1String("utf-16")))
        return QStringLiteral("utf-8");
    if (encoding == QLatin1String("x-user-defined"))
        return QStringLiteral("windows-1252");
    return encoding;
}

QByteArray HtmlEncoding::encode(const QString &html)
{
    const QString encoding = declaredEncoding(html);
    if (encoding == QLatin1String("utf-8"))
        return html.toUtf8();

    // Without a charset that the readers know, or one that reads every document
    // as one replacement character, only ASCII goes out as bytes.
    const QByteArray name = codecName(encoding);
    const bool known = !encoding.isEmpty() && encoding != QLatin1String("replacement")
        && QStringEncoder(name.constData()).isValid();
    QByteArray out;
    out.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        char32_t codePoint = c.unicode();
        qsizetype length = 1;
        if (c.isHighSurrogate() && i + 1 < html.size() && html.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, html.at(i + 1));
            length = 2;
        }
        if (known) {
            // An encoder may put a substitute in silently; only bytes that read
            // back as the same character are kept.
            const QStringView character = QStringView(html).mid(i, length);
            QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
            const QByteArray bytes = encoder.encode(character);
            QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
            const QString back = decoder.decode(bytes);
            if (!encoder.hasError() && !bytes.isEmpty() && back == character) {
                out += bytes;
                i += length - 1;
                continue;
            }
        }
        appendReference(out, codePoint);
        i += length - 1;
    }
    return out;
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

    // The declaration is looked for where the editor writes it, in the head.
    qsizetype end = bytes.indexOf("<body");
    if (end < 0)
        end = bytes.indexOf("<BODY");
    const QString head =
        QString::fromLatin1(bytes.left(end < 0 ? 65536 : qMin<qsizetype>(end, 65536)));
    const QString encoding = declaredEncoding(head);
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
