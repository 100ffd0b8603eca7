#include "components/smtp/CharsetCodec.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <iconv.h>

namespace {

QString iconvName(const QString &charset)
{
    static const QHash<QString, QString> aliases = {
        // Logical and visual Hebrew share one byte table; only the label differs.
        {QStringLiteral("iso-8859-8-i"), QStringLiteral("ISO-8859-8")},
        // The Korean label of the old mail programs names Unified Hangul Code.
        {QStringLiteral("iso-ir-149"), QStringLiteral("CP949")},
        {QStringLiteral("ks_c_5601-1987"), QStringLiteral("CP949")},
    };
    const QString lower = charset.trimmed().toLower();
    return aliases.value(lower, lower);
}

// The bytes from one charset to another; nothing when either is unknown or the
// bytes do not convert whole.
std::optional<QByteArray> convert(const QByteArray &bytes, const char *from, const char *to)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;

    // Sized for the input and grown when iconv says so: most text shrinks or stays
    // as long, and a buffer four times a message body, freed at once, costs the
    // heap a trim for every message of a run.
    QByteArray out;
    out.resize(bytes.size() + 32);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *dst = out.data();
    size_t outLeft = size_t(out.size());
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == size_t(-1)) {
            if (errno == E2BIG) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                outLeft = size_t(out.size() - used);
                continue;
            }
            ok = false;
            break;
        }
    }
    // Back to the initial shift state (ISO-2022-JP, UTF-7 ...).
    if (ok && iconv(cd, nullptr, nullptr, &dst, &outLeft) == size_t(-1))
        ok = false;
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(dst - out.data());
    return out;
}

std::optional<QByteArray> viaIconv(const QByteArray &utf8, const QString &charset)
{
    return convert(utf8, "UTF-8", iconvName(charset).toLatin1().constData());
}

// EUC bytes as the charset's readers take them: ASCII, or a two-byte character
// of bytes 0xA1 to 0xFE; EUC-JP adds half-width katakana after 0x8E and JIS X
// 0212 after 0x8F. iconv also writes C1 controls as single bytes 0x80 to 0x9F,
// which no reader of these charsets turns back into characters.
bool isEucReadable(const QByteArray &bytes, bool japanese)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    const auto isGraphic = [](uchar c) { return c >= 0xA1 && c <= 0xFE; };
    for (qsizetype i = 0; i < size;) {
        if (b[i] < 0x80) {
            ++i;
        } else if (japanese && b[i] == 0x8E && i + 1 < size && b[i + 1] >= 0xA1 && b[i + 1] <= 0xDF) {
            i += 2;
        } else if (japanese && b[i] == 0x8F && i + 2 < size && isGraphic(b[i + 1])
                   && isGraphic(b[i + 2])) {
            i += 3;
        } else if (isGraphic(b[i]) && i + 1 < size && isGraphic(b[i + 1])) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// Big5 bytes as its readers take them: ASCII, or a pair in the symbol, first
// and second level areas. iconv's Big5 also writes vendor additions into the
// areas that Big5 leaves free (the euro sign at 0xA3E1, the ETEN rows), which
// standard readers do not take back.
bool isBig5Readable(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 >= size)
            return false;
        const uchar trail = b[i + 1];
        if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)))
            return false;
        const uint code = uint(b[i]) << 8 | trail;
        if (!((code >= 0xA140 && code <= 0xA3BF) || (code >= 0xA440 && code <= 0xC67E)
              || (code >= 0xC940 && code <= 0xF9D5)))
            return false;
        i += 2;
    }
    return true;
}

// A text fits a charset only when what iconv writes for it reads back as the
// same text, by iconv and by the charset's standard readers: iconv writes some
// characters that it alone reads back, and a reader of the message would see
// them lost or changed.
std::optional<QByteArray> readingBack(std::optional<QByteArray> bytes, const QString &text,
                                      const QString &name)
{
    if (!bytes)
        return bytes;
    if (name == QLatin1String("big5") && !isBig5Readable(*bytes))
        return std::nullopt;
    if ((name == QLatin1String("euc-jp") || name == QLatin1String("euc-kr"))
        && !isEucReadable(*bytes, name == QLatin1String("euc-jp")))
        return std::nullopt;
    const std::optional<QByteArray> utf8 =
        convert(*bytes, iconvName(name).toLatin1().constData(), "UTF-8");
    if (!utf8)
        return std::nullopt;
    // A reader that composes a letter and its accent gives back the same text.
    const QString read = QString::fromUtf8(*utf8);
    if (read != text
        && read.normalized(QString::NormalizationForm_C) != text.normalized(QString::NormalizationForm_C))
        return std::nullopt;
    return bytes;
}

// Bytes 0x80 to 0xFF stand for U+F780 to U+F7FF; ASCII is itself.
std::optional<QByteArray> userDefined(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x80)
            out.append(char(u));
        else if (u >= 0xF780 && u <= 0xF7FF)
            out.append(char(u - 0xF780 + 0x80));
        else
            return std::nullopt;
    }
    return out;
}

// HZ (RFC 1843): GB2312 bytes with the high bit cleared between "~{" and "~}",
// "~~" for a tilde, and ASCII mode at every line end.
std::optional<QByteArray> hz(const QString &text)
{
    QByteArray out;
    bool gb = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            if (gb) {
                out.append("~}");
                gb = false;
            }
            if (c == u'~')
                out.append("~~");
            else
                out.append(char(c.unicode()));
            continue;
        }
        const std::optional<QByteArray> pair = viaIconv(QString(c).toUtf8(), QStringLiteral("GB2312"));
        if (!pair || pair->size() != 2)
            return std::nullopt;
        if (!gb) {
            out.append("~{");
            gb = true;
        }
        out.append(char(pair->at(0) & 0x7F));
        out.append(char(pair->at(1) & 0x7F));
    }
    if (gb)
        out.append("~}");
    return out;
}

// What iconv makes of every character of the Basic Multilingual Plane in a
// single-byte charset, one character at a time: the byte, or -1 where it has
// none. A stateless single-byte charset gives each character its own byte
// whatever stands around it, so a text converts through the table exactly as
// iconv converts it whole, without iconv's two steps per character through
// UTF-8 and UCS-4 that showed in a run's profile (every body of every message
// is converted). Null for other charsets.
using ByteTable = std::array<qint16, 0x10000>;

const ByteTable *lookUpSingleByteTable(const QString &name);

const ByteTable *singleByteTable(const QString &name)
{
    // A run asks for the same charset for every subject and body: the last answer
    // of this thread is kept (tables, once made, stay for the process).
    thread_local bool asked = false;
    thread_local QString lastName;
    thread_local const ByteTable *lastTable = nullptr;
    if (asked && name == lastName)
        return lastTable;
    lastTable = lookUpSingleByteTable(name);
    lastName = name;
    asked = true;
    return lastTable;
}

const ByteTable *lookUpSingleByteTable(const QString &name)
{
    static const QRegularExpression singleByte(QStringLiteral(
        "^(windows-125[0-8]|cp125[0-8]|iso-8859-([1-9]|1[0-6])|iso8859-([1-9]|1[0-6])"
        "|latin1|koi8-r|koi8-u)$"));
    if (!singleByte.match(name).hasMatch())
        return nullptr;
    static QMutex lock;
    static QHash<QString, std::shared_ptr<const ByteTable>> tables;
    const QMutexLocker locked(&lock);
    if (const auto known = tables.constFind(name); known != tables.constEnd())
        return known->get();

    std::shared_ptr<ByteTable> table;
    const QByteArray to = iconvName(name).toLatin1();
    iconv_t cd = iconv_open(to.constData(), "UTF-16LE");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        table = std::make_shared<ByteTable>();
        for (uint u = 0; table && u < 0x10000; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) {
                (*table)[u] = -1;
                continue;
            }
            char in[2] = {char(u & 0xFF), char(u >> 8)};
            char out[8];
            char *src = in;
            char *dst = out;
            size_t inLeft = 2;
            size_t outLeft = sizeof out;
            const bool ok = iconv(cd, &src, &inLeft, &dst, &outLeft) != size_t(-1)
                && iconv(cd, nullptr, nullptr, &dst, &outLeft) != size_t(-1);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (!ok)
                (*table)[u] = -1;
            else if (dst - out == 1)
                (*table)[u] = qint16(uchar(out[0]));
            else
                table.reset();   // not single-byte after all: iconv it is
        }
        iconv_close(cd);
    }
    tables.insert(name, table);
    return table.get();
}

} // namespace

QByteArray CharsetCodec::utf8(QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

bool CharsetCodec::isWellFormedName(const QString &charset)
{
    // iconv reads "//" suffixes as options and ignores what follows them, so a
    // name it accepts may still carry anything: only the characters of charset
    // names (RFC 2978) get that far, and the name is written into headers.
    const QString name = charset.trimmed();
    if (name.isEmpty() || name.size() > 40)
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
              || u == '-' || u == '_' || u == '.' || u == ':'))
            return false;
    }
    return true;
}

std::optional<QByteArray> CharsetCodec::encode(const QString &text, const QString &charset)
{
    if (!charset.trimmed().isEmpty() && !isWellFormedName(charset))
        return std::nullopt;
    const QString name = charset.trimmed().toLower();
    if (name.isEmpty() || name == QLatin1String("utf-8"))
        return utf8(text);
    if (name == QLatin1String("x-user-defined"))
        return userDefined(text);
    if (name == QLatin1String("hz-gb-2312"))
        return hz(text);
    if (const ByteTable *table = singleByteTable(name)) {
        QByteArray out(text.size(), Qt::Uninitialized);
        if (appendSingleBytes(*table, out.data(), text))
            return out;
        // A character beyond the plane, or half of one, goes the whole way; a
        // character of the plane without a byte has none in the whole text either.
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); }))
            return readingBack(viaIconv(utf8(text), name), text, name);
        return std::nullopt;
    }
    return readingBack(viaIconv(utf8(text), name), text, name);
}

char *CharsetCodec::appendSingleBytes(const std::array<qint16, 0x10000> &table, char *out,
                                     QStringView text)
{
    // Where the table keeps ASCII as it is (as every charset of one byte a
    // character we know does), eight ASCII characters at a time go straight
    // through: a run's merged lines are mostly ASCII, and a look-up per
    // character showed in its profile.
    thread_local const std::array<qint16, 0x10000> *lastTable = nullptr;
    thread_local bool keepsAscii = false;
    if (lastTable != &table) {
        lastTable = &table;
        keepsAscii = true;
        for (char16_t c = 0; c < 0x80; ++c)
            keepsAscii = keepsAscii && table[c] == qint16(c);
    }
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    const auto lookUp = [&table](char16_t c, char *to) {
        const qint16 byte = QChar::isSurrogate(c) ? qint16(-1) : table[c];
        *to = char(byte);
        return byte >= 0;
    };
    if (keepsAscii) {
        for (; end - at >= 8; at += 8, out += 8) {
            quint64 halves[2];
            std::memcpy(halves, at, sizeof halves);
            if (((halves[0] | halves[1]) & 0xFF80FF80FF80FF80ULL) == 0) {
                for (int i = 0; i < 8; ++i)
                    out[i] = char(at[i]);
                continue;
            }
            for (int i = 0; i < 8; ++i) {
                if (!lookUp(at[i], out + i))
                    return nullptr;
            }
        }
    }
    for (; at < end; ++at, ++out) {
        if (!lookUp(*at, out))
            return nullptr;
    }
    return out;
}

const std::array<qint16, 0x10000> *CharsetCodec::singleByteTable(const QString &charset)
{
    if (!isWellFormedName(charset))
        return nullptr;
    return ::singleByteTable(charset.trimmed().toLower());
}

bool CharsetCodec::isKnown(const QString &charset)
{
    thread_local QHash<QString, bool> known;
    auto it = known.constFind(charset);
    if (it == known.constEnd())
        it = known.insert(charset, encode(QStringLiteral("A"), charset).has_value());
    return *it;
}

bool CharsetCodec::isAsciiCompatible(const QString &charset)
{
    thread_local QHash<QString, bool> compatible;
    auto it = compatible.constFind(charset);
    if (it == compatible.constEnd()) {
        const QByteArray probe = "A+~-z09 .=?_";
        it = compatible.insert(charset,
                               encode(QString::fromLatin1(probe), charset) == std::optional(probe));
    }
    return *it;
}

std::optional<QString> CharsetCodec::decode(const QByteArray &bytes, const QString &charset)
{
    if (!isWellFormedName(charset))
        return std::nullopt;
    const QString name = charset.trimmed().toLower();
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes);
        return utf8.hasError() ? std::nullopt : std::optional<QString>(text);
    }
    if (name == QLatin1String("x-user-defined") || name == QLatin1String("hz-gb-2312"))
        return std::nullopt;

    const std::optional<QByteArray> utf8 =
        convert(bytes, iconvName(name).toLatin1().constData(), "UTF-8");
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}
