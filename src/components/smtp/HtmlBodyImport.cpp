#include "components/smtp/HtmlBodyImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>

namespace {

QString decodeEntities(const QString &text)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("nbsp"), QStringLiteral(" ")},  {QStringLiteral("amp"), QStringLiteral("&")},
        {QStringLiteral("lt"), QStringLiteral("<")},    {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("quot"), QStringLiteral("\"")}, {QStringLiteral("apos"), QStringLiteral("'")},
        {QStringLiteral("copy"), QStringLiteral("\u00A9")}, {QStringLiteral("reg"), QStringLiteral("\u00AE")},
        {QStringLiteral("euro"), QStringLiteral("\u20AC")}, {QStringLiteral("hellip"), QStringLiteral("\u2026")},
        {QStringLiteral("ndash"), QStringLiteral("\u2013")}, {QStringLiteral("mdash"), QStringLiteral("\u2014")},
    };
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    QString out;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString body = m.captured(1);
        QString replacement = m.captured(0);
        if (body.startsWith(u'#')) {
            bool ok = false;
            const uint code = body.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        } else if (named.contains(body)) {
            replacement = named.value(body);
        }
        out += replacement;
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

QString decodeDocument(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool isRemote(const QString &ref)
{
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*:"));
    if (ref.startsWith(QLatin1String("//")))
        return true;
    const QRegularExpressionMatch m = scheme.match(ref);
    return m.hasMatch() && !ref.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

QString localPath(const QString &reference, const QString &baseFolder)
{
    const QString ref = decodeEntities(reference).trimmed();
    if (ref.isEmpty() || isRemote(ref))
        return {};
    if (ref.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(ref).toLocalFile();
    const QString path = QUrl::fromPercentEncoding(ref.toUtf8());
    if (QDir::isAbsolutePath(path))
        return path;
    if (baseFolder.isEmpty())
        return {};
    return QDir(baseFolder).filePath(path);
}

} // namespace

HtmlBodyImport HtmlBodyImport::read(const QString &path, int flags, const QString &baseFolder)
{
    HtmlBodyImport result;
    if (path.isEmpty() || (flags & ~6) != 0)
        return result;

    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        result.status = 1;
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = 2;
        return result;
    }

    // A file with NUL bytes is no HTML document; importing it would send garbage.
    if (bytes.contains('\0')) {
        result.status = 101;
        return result;
    }
    QString html = decodeDocument(bytes);
    const QString base = baseFolder.isEmpty() ? QFileInfo(path).absolutePath() : baseFolder;

    if (flags & 2) {
        // Only the document's own references are looked at, before any merge
        // value goes in, so a recipient's data can never pull a file into the mail.
        static const QRegularExpression attr(QStringLiteral(
            "(\\b(?:src|background)\\s*=\\s*)(\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
            QRegularExpression::CaseInsensitiveOption);
        QMimeDatabase mimes;
        QHash<QString, QString> idByFile;
        QString out;
        qsizetype last = 0;
        auto it = attr.globalMatch(html);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString ref = !m.captured(3).isNull() ? m.captured(3)
                : !m.captured(4).isNull() ? m.captured(4) : m.captured(5);
            const QString file = localPath(ref, base);
            QString id;
            if (!file.isEmpty()) {
                const QFileInfo info(file);
                const QString key = info.canonicalFilePath();
                if (info.isFile() && !key.isEmpty()) {
                    id = idByFile.value(key);
                    if (id.isEmpty()) {
                        const QString type = mimes.mimeTypeForFile(info).name();
                        QFile picture(key);
                        if (type.startsWith(QLatin1String("image/"))
                            && picture.open(QIODevice::ReadOnly)) {
                            id = QUuid::createUuid().toString(QUuid::WithoutBraces)
                                + QStringLiteral("@postrider");
                            result.pictures.append({id, info.fileName(), type, picture.readAll()});
                            idByFile.insert(key, id);
                        }
                    }
                }
            }
            out += html.mid(last, m.capturedStart() - last);
            if (id.isEmpty())
                out += m.captured(0);
            else
                out += m.captured(1) + u'"' + QStringLiteral("cid:") + id + u'"';
            last = m.capturedEnd();
        }
        out += html.mid(last);
        html = out;
    }

    result.html = html;
    if (flags & 4)
        result.text = toText(html);
    result.status = 0;
    return result;
}

QString HtmlBodyImport::toText(const QString &html)
{
    using RE = QRegularExpression;
    const auto ci = RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption;
    QString s = html;
    s.remove(RE(QStringLiteral("<!--.*?-->"), ci));
    s.remove(RE(QStringLiteral("<(head|script|style|title)\\b.*?</\\1\\s*>"), ci));
    s.replace(RE(QStringLiteral("\\s+")), QStringLiteral(" "));
    s.replace(RE(QStringLiteral("<br\\b[^>]*>"), ci), QStringLiteral("\n"));
    s.replace(RE(QStringLiteral("<li\\b[^>]*>"), ci), QStringLiteral("\n* "));
    s.replace(RE(QStringLiteral("</?(p|div|h[1-6]|tr|table|ul|ol|blockquote|pre|hr)\\b[^>]*>"), ci),
              QStringLiteral("\n"));
    s.replace(RE(QStringLiteral("</t[dh]\\s*>"), ci), QStringLiteral("\t"));
    s.remove(RE(QStringLiteral("<[^>]*>"), ci));
    s = decodeEntities(s);

    QStringList lines;
    for (const QString &line : s.split(u'\n'))
        lines.append(line.trimmed());
    QString text = lines.join(u'\n');
    text.replace(RE(QStringLiteral("\n{3,}")), QStringLiteral("\n\n"));
    return text.trimmed() + u'\n';
}
