#include "components/smtp/HtmlBodyImport.h"

#include "components/htmledit/HtmlEncoding.h"
#include "components/smtp/DocumentReferences.h"
#include "components/smtp/HtmlTree.h"
#include "platform/FileRead.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <sys/stat.h>

namespace {

bool isHtmlBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The text a reader sees of a document's tree, for the text part: blanks run
// together, a line for each block, "* " before an item, a tab after a cell, and
// each link's target beside its text ("offer <https://example.org/x>"), or alone
// where that is what the text says; a mailto: link gives the address.
class PlainText
{
public:
    QString of(const GumboNode *root)
    {
        // Steps to take, a node's end among them; the tree may nest deeper than
        // any stack.
        struct Step
        {
            const GumboNode *node;
            bool end;
            qsizetype start;   // where the node's text began, at its end
        };
        std::vector<Step> steps{{root, false, 0}};
        while (!steps.empty()) {
            const Step step = steps.back();
            steps.pop_back();
            const GumboNode *node = step.node;
            if (step.end) {
                ended(node->v.element, step.start);
                continue;
            }
            const GumboVector *children = nullptr;
            switch (node->type) {
            case GUMBO_NODE_DOCUMENT:
                children = &node->v.document.children;
                break;
            case GUMBO_NODE_ELEMENT: {
                const GumboElement &e = node->v.element;
                if (HtmlTree::hasTag(e, {GUMBO_TAG_HEAD, GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE,
                                         GUMBO_TAG_TITLE, GUMBO_TAG_TEMPLATE}))
                    break;
                begun(e);
                steps.push_back({node, true, out.size()});
                children = &e.children;
                break;
            }
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                text(QString::fromUtf8(node->v.text.text));
                break;
            default:   // comments, and a template's content, which is not shown
                break;
            }
            if (children) {
                for (unsigned k = children->length; k > 0; --k)
                    steps.push_back({static_cast<const GumboNode *>(children->data[k - 1]),
                                     false, 0});
            }
        }
        return out;
    }

private:
    static bool isBlock(const GumboElement &e)
    {
        return HtmlTree::hasTag(e, {GUMBO_TAG_P, GUMBO_TAG_DIV, GUMBO_TAG_H1, GUMBO_TAG_H2,
                                    GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6,
                                    GUMBO_TAG_TR, GUMBO_TAG_TABLE, GUMBO_TAG_UL, GUMBO_TAG_OL,
                                    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_PRE, GUMBO_TAG_HR});
    }

    void begun(const GumboElement &e)
    {
        if (e.tag == GUMBO_TAG_BR)
            out += u'\n';
        else if (e.tag == GUMBO_TAG_LI)
            out += QStringLiteral("\n* ");
        else if (isBlock(e))
            out += u'\n';
    }

    void ended(const GumboElement &e, qsizetype start)
    {
        if (isBlock(e))
            out += u'\n';
        else if (HtmlTree::hasTag(e, {GUMBO_TAG_TD, GUMBO_TAG_TH}))
            out += u'\t';
        else if (e.tag == GUMBO_TAG_A)
            link(e, start);
    }

    void text(const QString &t)
    {
        for (const QChar c : t) {
            if (!isHtmlBlank(c))
                out += c;
            else if (!out.endsWith(u' '))
                out += u' ';
        }
    }

    // A reader of the text part cannot follow a link it cannot see.
    void link(const GumboElement &e, qsizetype start)
    {
        const GumboAttribute *href = gumbo_get_attribute(&e.attributes, "href");
        if (!href)
            return;
        QString target = QString::fromUtf8(href->value).trimmed();
        if (target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            target = QUrl::fromPercentEncoding(target.mid(7).section(u'?', 0, 0).toUtf8());
        if (target.isEmpty() || target.startsWith(u'#')
            || target.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive))
            return;
        const QString shown = out.mid(start).replace(QChar(0xA0), u' ').simplified();
        if (shown == target || shown.isEmpty())
            out.replace(start, out.size() - start, target);
        else
            out += QStringLiteral(" <") + target + u'>';
    }

    QString out;
};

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
        QSet<QString> leftOutFiles;
        QString out;
        qsizetype last = 0;
        for (const DocumentReferences::Reference &ref : DocumentReferences::read(html)) {
            if (ref.kind != DocumentReferences::Kind::Attribute
                || (ref.name != QLatin1String("src") && ref.name != QLatin1String("background"))
                || ref.start < last)
                continue;
            const QString file = DocumentReferences::localPath(ref.value, base);
            // What the text names counts for nothing here: a document from outside
            // has a picture read only where its confinement lets it, whatever a
            // parser made of its text on the way; a file refused is not looked at.
            if (file.isEmpty())
                continue;
            int picture = -1;
            QString reason;
            if (files.allows(file)) {
                const FileState state = FileState::of(file);
                if (!seen.contains(file)) {
                    seen.insert(file, true);
                    result.referencedFiles.append(state);
                }
                const QString &key = state.canonicalPath;
                picture = key.isEmpty() ? -1 : pictureByFile.value(key, -1);
                if (picture < 0) {
                    // The file opened is judged, not the name checked above, which
                    // may lead elsewhere by now. The content decides, not the name:
                    // only a picture goes out as one.
                    const FileRead::Result read = FileRead::read(file, MaxPictureBytes, files);
                    const QByteArray &content = read.bytes;
                    const QString type = read ? mimes.mimeTypeForData(content).name() : QString();
                    if (!read)
                        reason = read.error;
                    else if (content.isEmpty())
                        reason = QStringLiteral("It is empty.");
                    else if (!type.startsWith(QLatin1String("image/")))
                        reason = QStringLiteral("It is not a picture.");
                    else {
                        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces)
                            + QStringLiteral("@postrider");
                        picture = int(result.pictures.size());
                        result.pictures.append({id, QFileInfo(file).fileName(), type, content});
                        if (!key.isEmpty())
                            pictureByFile.insert(key, picture);
                    }
                }
            }
            if (picture < 0) {
                // A picture that does not go out is not named either: the address of a
                // file on this computer tells the recipients about the user's folders.
                out += QStringView(html).mid(last, ref.start - last);
                out += u' ';
                last = ref.end;
                if (!reason.isEmpty() && !leftOutFiles.contains(file)) {
                    leftOutFiles.insert(file);
                    result.leftOut.append({file, reason});
                }
                continue;
            }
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
    // The tree the engine builds: a tag's end is where its parser says, not at the
    // first ">" (a picture's alternate text "Prices > 5 EUR").
    const HtmlTree tree(html);
    QString s = tree.root() ? PlainText().of(tree.root()) : QString();
    s.replace(QChar(0xA0), u' ');

    static const QRegularExpression emptyLines(QStringLiteral("\n{3,}"));
    QStringList lines;
    for (const QString &line : s.split(u'\n'))
        lines.append(line.trimmed());
    QString text = lines.join(u'\n');
    text.replace(emptyLines, QStringLiteral("\n\n"));
    return text.trimmed() + u'\n';
}
