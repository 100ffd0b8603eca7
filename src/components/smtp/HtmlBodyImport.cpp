#include "components/smtp/HtmlBodyImport.h"

#include "components/htmledit/HtmlEncoding.h"
#include "components/smtp/DocumentReferences.h"
#include "platform/FileRead.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <sys/stat.h>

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

// A reader of the text part cannot follow a link it cannot see: each link keeps
// its target beside its text, "offer <https://example.org/x>", or the target
// alone when that is what the text says. A mailto: link gives the address.
QString withLinkTargets(const QString &html)
{
    using RE = QRegularExpression;
    static const RE anchor(QStringLiteral("<a\\b([^>]*)>(.*?)</a\\s*>"),
                           RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    static const RE href(QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
                         RE::CaseInsensitiveOption);
    static const RE tag(QStringLiteral("<[^>]*>"));
    QString out;
    qsizetype last = 0;
    auto it = anchor.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QRegularExpressionMatch h = href.match(m.captured(1));
        QString target = h.hasMatch() ? decodeEntities(h.captured(1) + h.captured(2)
                                                       + h.captured(3)).trimmed()
                                      : QString();
        if (target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            target = QUrl::fromPercentEncoding(target.mid(7).section(u'?', 0, 0).toUtf8());
        if (target.isEmpty() || target.startsWith(u'#')
            || target.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) {
            out += m.captured(2);
            continue;
        }
        const QString text = decodeEntities(QString(m.captured(2)).remove(tag)).simplified();
        if (text == target || text.isEmpty())
            out += target.toHtmlEscaped();
        else
            out += m.captured(2) + QStringLiteral(" &lt;") + target.toHtmlEscaped() + QStringLiteral("&gt;");
    }
    out += html.mid(last);
    return out;
}

} // namespace

qint64 HtmlBodyImport::modifiedMsecs(const QString &path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

HtmlBodyImport::FileState HtmlBodyImport::FileState::of(const QString &path)
{
    const QFileInfo info(path);
    FileState state;
    state.path = path;
    state.isFile = info.isFile();
    if (state.isFile) {
        state.readable = info.isReadable();
        state.canonicalPath = info.canonicalFilePath();
        state.size = info.size();
        state.modified = modifiedMsecs(path);
    }
    return state;
}

// A run reads the document for every message: one open, fstat and read
// straight through the system, never waiting on a pipe put in its place.
int HtmlBodyImport::readDocument(const QString &path, QByteArray *bytes)
{
    FileRead::Result file = FileRead::read(path, MaxDocumentBytes);
    if (!file)
        return file.notOpened() ? 1 : 2;
    *bytes = std::move(file.bytes);
    return 0;
}

HtmlBodyImport HtmlBodyImport::read(const QString &path, int flags, const QString &baseFolder,
                                    const FileConfinement &files)
{
    HtmlBodyImport result;
    if (path.isEmpty() || (flags & ~6) != 0)
        return result;
    QByteArray bytes;
    result.status = readDocument(path, &bytes);
    if (result.status != 0)
        return result;
    return fromBytes(bytes, path, flags, baseFolder, files);
}

HtmlBodyImport HtmlBodyImport::fromBytes(const QByteArray &bytes, const QString &path, int flags,
                                         const QString &baseFolder, const FileConfinement &files)
{
    HtmlBodyImport result;
    if (path.isEmpty() || (flags & ~6) != 0)
        return result;

    // A file with NUL characters is no HTML document; importing it would send
    // garbage. (A UTF-16 document has NUL bytes, but no NUL character.)
    QString html = HtmlEncoding::decode(bytes);
    if (html.contains(QChar(u'\0'))) {
        result.status = 101;
        return result;
    }
    const QString base = baseFolder.isEmpty() ? QFileInfo(path).absolutePath() : baseFolder;
    // A document from outside names no file outside its folder in the message
    // either, but those the user chose: the engine may have made an ordinary
    // reference of text the import's filter read as text.
    if (files.isBound()) {
        html = DocumentReferences::withoutOutsideReferences(html, [&](const QString &address) {
            const QString file = DocumentReferences::localPath(address, base);
            return !file.isEmpty() && files.allows(file);
        });
    }

    if (flags & 2) {
        // Only the document's own references are looked at, before any merge
        // value goes in, so a recipient's data can never pull a file into the mail.
        // They are read as the import's filter reads them: a picture goes in only
        // where a browser would load one, from an address the filter has seen.
        QMimeDatabase mimes;
        QHash<QString, int> pictureByFile;
        QHash<QString, bool> seen;
        QString out;
        qsizetype last = 0;
        for (const DocumentReferences::Reference &ref : DocumentReferences::read(html)) {
            if (ref.kind != DocumentReferences::Kind::Attribute
                || (ref.name != QLatin1String("src") && ref.name != QLatin1String("background"))
                || ref.valueStart < last)
                continue;
            const QString file = DocumentReferences::localPath(ref.value, base);
            // What the text names counts for nothing here: a document from outside
            // has a picture read only where its confinement lets it, whatever a
            // parser made of its text on the way; a file refused is not looked at.
            if (file.isEmpty() || !files.allows(file))
                continue;
            int picture = -1;
            const FileState state = FileState::of(file);
            if (!seen.contains(file)) {
                seen.insert(file, true);
                result.referencedFiles.append(state);
            }
            const QString &key = state.canonicalPath;
            if (state.isFile && !key.isEmpty()) {
                picture = pictureByFile.value(key, -1);
                if (picture < 0) {
                    const QFileInfo info(file);
                    // The content decides, not the name: "link.png" may lead to
                    // any file of the user's, and only a picture goes out as one.
                    const FileRead::Result read = FileRead::read(key, MaxPictureBytes);
                    const QByteArray &content = read.bytes;
                    const QString type = read ? mimes.mimeTypeForData(content).name() : QString();
                    if (type.startsWith(QLatin1String("image/"))) {
                        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces)
                            + QStringLiteral("@postrider");
                        picture = int(result.pictures.size());
                        result.pictures.append({id, info.fileName(), type, content});
                        pictureByFile.insert(key, picture);
                    }
                }
            }
            if (picture < 0)
                continue;
            out += QStringView(html).mid(last, ref.valueStart - last);
            out += u'"' + QStringLiteral("cid:");
            result.idPlaces.append({out.size(), picture});
            out += result.pictures.at(picture).contentId + u'"';
            last = ref.valueEnd;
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

QString HtmlBodyImport::decode(const QByteArray &bytes)
{
    return HtmlEncoding::decode(bytes);
}

bool HtmlBodyImport::referencesUnchanged() const
{
    for (const FileState &state : referencedFiles) {
        if (FileState::of(state.path) != state)
            return false;
    }
    return true;
}

HtmlBodyImport HtmlBodyImport::withNewContentIds() const
{
    HtmlBodyImport again = *this;
    if (pictures.isEmpty())
        return again;
    bool textNamesAnId = false;
    for (Picture &p : again.pictures) {
        textNamesAnId = textNamesAnId || text.contains(p.contentId);
        p.contentId = QUuid::createUuid().toString(QUuid::WithoutBraces)
            + QStringLiteral("@postrider");
    }
    // Every id has the same length, so each goes in over the one before.
    for (const auto &[offset, picture] : idPlaces) {
        const QString &id = again.pictures.at(picture).contentId;
        again.html.replace(offset, id.size(), id);
    }
    // A reference outside any tag left its id in the text; that text is made again.
    if (textNamesAnId)
        again.text = toText(again.html);
    return again;
}

QString HtmlBodyImport::toText(const QString &html)
{
    // Compiled once: a run renders the text part of every message.
    using RE = QRegularExpression;
    constexpr auto ci = RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption;
    static const RE comment(QStringLiteral("<!--.*?-->"), ci);
    static const RE hidden(QStringLiteral("<(head|script|style|title)\\b.*?</\\1\\s*>"), ci);
    static const RE blanks(QStringLiteral("\\s+"));
    static const RE lineBreak(QStringLiteral("<br\\b[^>]*>"), ci);
    static const RE item(QStringLiteral("<li\\b[^>]*>"), ci);
    static const RE block(
        QStringLiteral("</?(p|div|h[1-6]|tr|table|ul|ol|blockquote|pre|hr)\\b[^>]*>"), ci);
    static const RE cellEnd(QStringLiteral("</t[dh]\\s*>"), ci);
    static const RE tag(QStringLiteral("<[^>]*>"), ci);
    static const RE emptyLines(QStringLiteral("\n{3,}"));

    QString s = html;
    s.remove(comment);
    s.remove(hidden);
    s = withLinkTargets(s);
    s.replace(blanks, QStringLiteral(" "));
    s.replace(lineBreak, QStringLiteral("\n"));
    s.replace(item, QStringLiteral("\n* "));
    s.replace(block, QStringLiteral("\n"));
    s.replace(cellEnd, QStringLiteral("\t"));
    s.remove(tag);
    s = decodeEntities(s);

    QStringList lines;
    for (const QString &line : s.split(u'\n'))
        lines.append(line.trimmed());
    QString text = lines.join(u'\n');
    text.replace(emptyLines, QStringLiteral("\n\n"));
    return text.trimmed() + u'\n';
}
