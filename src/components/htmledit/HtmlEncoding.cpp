#include "components/htmledit/HtmlEncoding.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace {

void appendReference(QByteArray &out, char32_t codePoint)
{
    out += "&#" + QByteArray::number(quint32(codePoint)) + ';';
}

} // namespace

QString HtmlEncoding::declaredCharset(const QString &html)
{
    static const QRegularExpression meta(
        QStringLiteral(R"(<meta\b[^>]*?\bcharset\s*=\s*["']?\s*([A-Za-z0-9_:.\-]+))"),
        QRegularExpression::CaseInsensitiveOption);
    qsizetype end = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    const QString head = end < 0 ? html : html.left(end);
    const QRegularExpressionMatch m = meta.match(head);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QByteArray HtmlEncoding::encode(const QString &html)
{
    const QString charset = declaredCharset(html);
    if (charset == QLatin1String("utf-8") || charset == QLatin1String("utf8"))
        return html.toUtf8();

    // Browsers read these labels as Windows-1252, and so shall the file be written.
    static const QStringList western = {
        QStringLiteral("iso-8859-1"), QStringLiteral("iso8859-1"), QStringLiteral("latin1"),
        QStringLiteral("l1"), QStringLiteral("us-ascii"), QStringLiteral("ascii"),
        QStringLiteral("windows-1252"), QStringLiteral("cp1252")};
    QByteArray name = charset.toLatin1();
    if (western.contains(charset) && QStringEncoder("windows-1252").isValid())
        name = "windows-1252";
    const bool known = !charset.isEmpty() && QStringEncoder(name.constData()).isValid();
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
