#include "components/smtp/HeaderEncoder.h"

#include "components/smtp/CharsetCodec.h"

#include <QList>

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

// Splits into whole characters (surrogate pairs kept together).
QList<QString> characters(const QString &text)
{
    QList<QString> list;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            list.append(text.mid(i, 2));
            ++i;
        } else {
            list.append(text.mid(i, 1));
        }
    }
    return list;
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

std::optional<QByteArray> HeaderEncoder::encodedWords(const QString &text, const QString &charset,
                                                      Method method)
{
    const QString name = charset.trimmed().isEmpty() ? QStringLiteral("utf-8") : charset.trimmed();
    const QByteArray label = name.toLatin1();
    if (!CharsetCodec::encode(text, name))
        return std::nullopt;

    // Each word is encoded on its own, so a stateful charset starts and ends every
    // word in its initial state and a multi-byte character is never split.
    QList<QByteArray> words;
    QString chunk;
    QByteArray chunkWord;
    for (const QString &c : characters(text)) {
        const QString longer = chunk + c;
        const std::optional<QByteArray> bytes = CharsetCodec::encode(longer, name);
        if (!bytes)
            return std::nullopt;
        const QByteArray candidate = word(label, method, *bytes);
        if (candidate.size() > MaxWord && !chunk.isEmpty()) {
            words.append(chunkWord);
            chunk = c;
            const std::optional<QByteArray> single = CharsetCodec::encode(c, name);
            if (!single)
                return std::nullopt;
            chunkWord = word(label, method, *single);
        } else {
            chunk = longer;
            chunkWord = candidate;
        }
    }
    if (!chunk.isEmpty())
        words.append(chunkWord);
    return words.join(' ');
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
