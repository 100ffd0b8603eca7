#include "components/smtp/HeaderEncoder.h"

#include "components/smtp/CharsetCodec.h"

#include <QHash>
#include <QList>
#include <QTextBoundaryFinder>

namespace {

bool isQSafe(char c)
{
    // The characters RFC 2047 allows literally in a Q word in every position,
    // including inside a phrase.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
}

QByteArray qEncode(const QByteArray &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (char c : bytes) {
        if (c == ' ') {
            out.append('_');
        } else if (isQSafe(c)) {
            out.append(c);
        } else {
            const uchar u = uchar(c);
            out.append('=');
            out.append(hex[u >> 4]);
            out.append(hex[u & 15]);
        }
    }
    return out;
}

QByteArray word(const QByteArray &label, HeaderEncoder::Method method, const QByteArray &bytes)
{
    const QByteArray data = method == HeaderEncoder::Method::B ? bytes.toBase64() : qEncode(bytes);
    return "=?" + label + (method == HeaderEncoder::Method::B ? "?B?" : "?Q?") + data + "?=";
}

bool isPrintableAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// The length of one character at `at`: a surrogate pair is one.
qsizetype characterLength(const QString &text, qsizetype at)
{
    return text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
}

HeaderEncoder::Method bestMethod(const QString &text)
{
    qsizetype wide = 0;
    for (QChar c : text) {
        if (c.unicode() > 0x7E || c.unicode() < 0x20)
            ++wide;
    }
    return wide * 3 > text.size() ? HeaderEncoder::Method::B : HeaderEncoder::Method::Q;
}

// Short enough that "Subject: " and the first word stay within the 76 characters
// a line of encoded words may take.
constexpr qsizetype MaxWord = 66;

// The longest run without a blank that may stay as it is: a header line may not
// pass 998 characters (RFC 5322), and only a blank gives a place to fold.
constexpr qsizetype MaxFoldless = 900;

// A run longer than that (an address is the only one left by then) is cut before
// its dots, where folding white space may stand in an address; one without dots
// has no such place and is cut where it must be.
QList<QByteArray> foldablePieces(const QByteArray &part)
{
    QList<QByteArray> pieces;
    qsizetype start = 0;
    while (part.size() - start > MaxFoldless) {
        qsizetype cut = part.lastIndexOf('.', start + MaxFoldless);
        if (cut <= start)
            cut = start + MaxFoldless;
        pieces.append(part.mid(start, cut - start));
        start = cut;
    }
    pieces.append(part.mid(start));
    return pieces;
}

} // namespace

namespace {

// What `word` makes of so many bytes, counted without making it.
qsizetype wordLength(qsizetype labelSize, HeaderEncoder::Method method, qsizetype byteCount,
                     qsizetype qLength)
{
    const qsizetype data = method == HeaderEncoder::Method::B ? (byteCount + 2) / 3 * 4 : qLength;
    return 2 + labelSize + 3 + data + 2;
}

qsizetype qLengthOf(const QByteArray &bytes)
{
    qsizetype length = 0;
    for (char c : bytes)
        length += c == ' ' || isQSafe(c) ? 1 : 3;
    return length;
}

// The words for charsets that give every character its own bytes whatever
// stands around it (UTF-8, the single-byte and the EUC-like charsets): each
// distinct character is encoded once, and a word's length is added up as the
// characters come, so that the text is gone through once. Nothing when the
// charset turns out otherwise (a stateful charset joins its characters'
// bytes in ways a sum does not show): each word is checked against the
// charset's own encoding of its text.
std::optional<QList<QByteArray>> wordsByCharacter(const QString &text, const QString &name,
                                                  const QByteArray &label,
                                                  HeaderEncoder::Method method, qsizetype maxWord)
{
    QHash<char32_t, QByteArray> bytesOf;
    QList<QByteArray> words;
    QByteArray chunkBytes;
    qsizetype chunkQ = 0;
    qsizetype chunkStart = 0;
    const auto close = [&](qsizetype end) {
        const std::optional<QByteArray> whole =
            CharsetCodec::encode(text.mid(chunkStart, end - chunkStart), name);
        if (!whole || *whole != chunkBytes)
            return false;
        words.append(word(label, method, chunkBytes));
        return true;
    };
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = characterLength(text, at);
        // Both UTF-16 units as the key: a high surrogate may stand before anything.
        const char32_t c = length == 2
            ? char32_t(text.at(at).unicode()) << 16 | text.at(at + 1).unicode()
            : char32_t(text.at(at).unicode());
        auto known = bytesOf.constFind(c);
        if (known == bytesOf.constEnd()) {
            const std::optional<QByteArray> bytes = CharsetCodec::encode(text.mid(at, length), name);
            if (!bytes)
                return std::nullopt;
            known = bytesOf.insert(c, *bytes);
        }
        const qsizetype q = method == HeaderEncoder::Method::Q ? qLengthOf(*known) : 0;
        if (at > chunkStart
            && wordLength(label.size(), method, chunkBytes.size() + known->size(), chunkQ + q)
                > maxWord) {
            if (!close(at))
                return std::nullopt;
            chunkBytes.clear();
            chunkQ = 0;
            chunkStart = at;
        }
        chunkBytes += *known;
        chunkQ += q;
        at += length;
    }
    if (text.size() > chunkStart && !close(text.size()))
        return std::nullopt;
    return words;
}

// The words for any charset: the growing word's text is encoded whole for every
// character, as a stateful charset needs; a word is short, so this too is
// linear in the text, only slower.
std::optional<QList<QByteArray>> wordsByChunk(const QString &text, const QString &name,
                                              const QByteArray &label,
                                              HeaderEncoder::Method method, qsizetype maxWord)
{
    QList<QByteArray> words;
    qsizetype chunkStart = 0;
    QByteArray chunkWord;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = characterLength(text, at);
        const std::optional<QByteArray> bytes =
            CharsetCodec::encode(text.mid(chunkStart, at + length - chunkStart), name);
        if (!bytes)
            return std::nullopt;
        const QByteArray candidate = word(label, method, *bytes);
        if (candidate.size() > maxWord && at > chunkStart) {
            words.append(chunkWord);
            chunkStart = at;
            const std::optional<QByteArray> single = CharsetCodec::encode(text.mid(at, length), name);
            if (!single)
                return std::nullopt;
            chunkWord = word(label, method, *single);
        } else {
            chunkWord = candidate;
        }
        at += length;
    }
    if (text.size() > chunkStart)
        words.append(chunkWord);
    return words;
}

} // namespace

std::optional<QByteArray> HeaderEncoder::encodedWords(const QString &text, const QString &charset,
                                                      Method method)
{
    const QString name = charset.trimmed().isEmpty() ? QStringLiteral("utf-8") : charset.trimmed();
    const QByteArray label = name.toLatin1();
    if (!CharsetCodec::encode(text, name))
        return std::nullopt;

    // Each word is encoded on its own, so a stateful charset starts and ends every
    // word in its initial state and a multi-byte character is never split.
    std::optional<QList<QByteArray>> words = wordsByCharacter(text, name, label, method, MaxWord);
    if (!words)
        words = wordsByChunk(text, name, label, method, MaxWord);
    if (!words)
        return std::nullopt;
    return words->join(' ');
}

QString HeaderEncoder::singleLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool lastBreak = false;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            if (!lastBreak)
                out.append(u' ');
            lastBreak = true;
            continue;
        }
        lastBreak = false;
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F)
            continue;
        out.append(c);
    }
    return out;
}

QString HeaderEncoder::charsetFor(const QString &text, const QString &preferred)
{
    const QString name = preferred.trimmed();
    if (!name.isEmpty() && CharsetCodec::isAsciiCompatible(name) && CharsetCodec::encode(text, name))
        return name;
    return QStringLiteral("utf-8");
}

QByteArray HeaderEncoder::unstructured(const QString &value, const QString &charset)
{
    const QString text = singleLine(value);
    bool longWord = false;
    for (const QString &part : text.split(u' '))
        longWord = longWord || part.size() > MaxFoldless;
    if (isPrintableAscii(text) && !longWord)
        return text.toLatin1();
    const QString cs = charsetFor(text, charset);
    return encodedWords(text, cs, bestMethod(text)).value_or(QByteArray());
}

QByteArray HeaderEncoder::phrase(const QString &name, const QString &charset)
{
    const QString text = singleLine(name).trimmed();
    if (text.isEmpty())
        return {};
    bool longWord = false;
    for (const QString &part : text.split(u' '))
        longWord = longWord || part.size() > MaxFoldless;
    if (isPrintableAscii(text) && !longWord) {
        static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
        bool atoms = true;
        for (QChar c : text)
            atoms = atoms && !specials.contains(c);
        if (atoms && !text.contains(QLatin1String("=?")))
            return text.toLatin1();
        QByteArray quoted = "\"";
        for (QChar c : text) {
            if (c == u'"' || c == u'\\')
                quoted.append('\\');
            quoted.append(char(c.unicode()));
        }
        return quoted + '"';
    }
    const QString cs = charsetFor(text, charset);
    return encodedWords(text, cs, bestMethod(text)).value_or(QByteArray());
}

QByteArray HeaderEncoder::line(const QByteArray &name, const QByteArray &value)
{
    QByteArray out = name + ':';
    qsizetype lineLength = out.size();
    const QList<QByteArray> parts = value.split(' ');
    for (const QByteArray &whole : parts) {
        const QList<QByteArray> pieces = foldablePieces(whole);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const QByteArray &part = pieces[i];
            // Fold before a word that would overrun the line; the first word stays
            // beside the field name (a fold there reads as a leading blank).
            if (i > 0 || (!part.isEmpty() && lineLength + 1 + part.size() > 78
                          && lineLength > name.size() + 1)) {
                out.append("\r\n");
                lineLength = 0;
            }
            out.append(' ');
            out.append(part);
            lineLength += 1 + part.size();
        }
    }
    out.append("\r\n");
    return out;
}

QString HeaderEncoder::leftCharacters(const QString &text, qsizetype count)
{
    // No text has more characters than UTF-16 units.
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype next = boundaries.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

bool HeaderEncoder::isValidName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name) {
        if (c.unicode() < 33 || c.unicode() > 126 || c == u':')
            return false;
    }
    return true;
}
