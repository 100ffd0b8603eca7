// Feeds arbitrary HTML to the import as the body of a stored message, then reads
// what the import wrote as the message assembly reads a document for its pictures:
// no file outside the message's own folder may be named, let alone embedded, and
// the import's filter finds nothing more to take out of what it wrote.
//
// The editor's engine hands the document back re-written from its tree, and its
// parser may read the text otherwise than ours: the document is re-written here
// from a parse's tree as a browser serializes it, and the build, confined to the
// message's folder as it is for an imported message, reads no outside file from
// either text, whatever it names.
#include "FuzzCheck.h"
#include "components/message/MailMessage.h"
#include "components/smtp/DocumentReferences.h"
#include "components/smtp/HtmlBodyImport.h"
#include "platform/FileConfinement.h"

#include <gumbo.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One scratch folder per process, as libFuzzer's workers may run side by side.
QString workRoot()
{
    static const QString root = [] {
        const char *env = getenv("FUZZ_WORK");
        const QString base = env ? QString::fromLocal8Bit(env) : QDir::tempPath();
        const QString folder = base + QStringLiteral("/postrider-references-%1")
                                          .arg(QCoreApplication::applicationPid());
        QDir().mkpath(folder);
        // A picture beside the work folder, where a way up or an absolute name finds it.
        QFile picture(folder + QStringLiteral("/outside.gif"));
        if (picture.open(QIODevice::WriteOnly))
            picture.write(QByteArray::fromBase64(
                "R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs="));
        return QDir(folder).absolutePath();
    }();
    return root;
}

bool inside(const QString &folder, const QString &path)
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

QByteArray lines(const QByteArray &base64)
{
    QByteArray out;
    for (qsizetype i = 0; i < base64.size(); i += 76)
        out += base64.mid(i, 76) + "\r\n";
    return out;
}

bool isVoid(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_AREA: case GUMBO_TAG_BASE: case GUMBO_TAG_BASEFONT: case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR: case GUMBO_TAG_COL: case GUMBO_TAG_EMBED: case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR: case GUMBO_TAG_IMG: case GUMBO_TAG_INPUT: case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK: case GUMBO_TAG_META: case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK: case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

bool isRawText(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_STYLE: case GUMBO_TAG_SCRIPT: case GUMBO_TAG_XMP: case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED: case GUMBO_TAG_NOFRAMES: case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_NOSCRIPT:
        return true;
    default:
        return false;
    }
}

void escaped(QByteArray &out, const char *text, bool attribute)
{
    for (const char *p = text; *p; ++p) {
        const char c = *p;
        if (c == '&')
            out += "&amp;";
        else if (c == '\xC2' && p[1] == '\xA0')
            out += "&nbsp;", ++p;
        else if (attribute && c == '"')
            out += "&quot;";
        else if (!attribute && c == '<')
            out += "&lt;";
        else if (!attribute && c == '>')
            out += "&gt;";
        else
            out += c;
    }
}

// The document as a browser writes it from its tree (the HTML fragment
// serialization), which is what the editor hands to the build.
QByteArray serialized(const QByteArray &html)
{
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(),
                                                   size_t(html.size()));
    QByteArray out;
    // Nodes to write, and a closing tag pushed as a node-less entry.
    struct Step
    {
        const GumboNode *node;
        QByteArray close;
    };
    std::vector<Step> stack{{output->document, {}}};
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        if (!step.node) {
            out += "</" + step.close + ">";
            continue;
        }
        const GumboNode *node = step.node;
        const GumboVector *children = nullptr;
        switch (node->type) {
        case GUMBO_NODE_DOCUMENT:
            children = &node->v.document.children;
            break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboElement &e = node->v.element;
            QByteArray tag;
            if (e.tag != GUMBO_TAG_UNKNOWN) {
                tag = gumbo_normalized_tagname(e.tag);
            } else {
                GumboStringPiece piece = e.original_tag;
                gumbo_tag_from_original_text(&piece);
                tag = QByteArray(piece.data, qsizetype(piece.length)).toLower();
            }
            out += "<" + tag;
            for (unsigned k = 0; k < e.attributes.length; ++k) {
                const auto *a = static_cast<const GumboAttribute *>(e.attributes.data[k]);
                out += " " + QByteArray(a->name) + "=\"";
                escaped(out, a->value, true);
                out += "\"";
            }
            out += ">";
            if (isVoid(e.tag) && e.tag_namespace == GUMBO_NAMESPACE_HTML)
                break;
            stack.push_back({nullptr, tag});
            children = &e.children;
            break;
        }
        case GUMBO_NODE_COMMENT:
            out += "<!--" + QByteArray(node->v.text.text) + "-->";
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA: {
            const GumboNode *parent = node->parent;
            if (parent && parent->type == GUMBO_NODE_ELEMENT
                && parent->v.element.tag_namespace == GUMBO_NAMESPACE_HTML
                && isRawText(parent->v.element.tag))
                out += node->v.text.text;
            else
                escaped(out, node->v.text.text, false);
            break;
        }
        }
        if (children) {
            for (unsigned k = children->length; k > 0; --k)
                stack.push_back({static_cast<const GumboNode *>(children->data[k - 1]), {}});
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return out;
}

// The build of an imported message, confined as it is in the program: no picture
// and no file it looks at lies outside the message's folder.
void requireConfinedBuild(const QString &index, const QString &folder)
{
    const HtmlBodyImport sent =
        HtmlBodyImport::read(index, 2, folder, FileConfinement::toFolder(folder));
    require(sent.status == 0 || sent.status == 101);
    for (const HtmlBodyImport::FileState &file : sent.referencedFiles) {
        if (!inside(folder, file.path))
            fprintf(stderr, "confined build looked outside: %s\n", qPrintable(file.path));
        require(inside(folder, file.path));
    }
    for (const HtmlBodyImport::Picture &picture : sent.pictures)
        require(picture.fileName != QLatin1String("outside.gif"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray html(reinterpret_cast<const char *>(data), qsizetype(size));
    // The part's own charset: the import decodes the body with it before the filter.
    static const char *const charsets[] = {"utf-8", "windows-1252", "iso-2022-jp", "utf-16"};
    const char *charset = charsets[data[0] & 3];
    const QByteArray message =
        QByteArray("From: a@example.org\r\nSubject: references\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/related; boundary=\"REL\"; type=\"text/html\"\r\n\r\n"
                   "--REL\r\nContent-Type: text/html; charset=")
        + charset + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + lines(html.toBase64())
        + "--REL\r\nContent-Type: image/gif; name=\"dot.gif\"\r\nContent-ID: <dot@x>\r\n"
          "Content-Transfer-Encoding: base64\r\n\r\n"
          "R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=\r\n--REL--\r\n";

    const QString work = workRoot() + QStringLiteral("/work");
    {
        MailMessage imported;
        imported.setTempFolder(work);
        const int status = imported.LoadData(message, MailMessage::Html, MailMessage::DecodeHtmlBody);
        const QString folder = imported.HtmlBodyFolder();
        // FUZZ_SHOW=1 shows what each input became (for a look at a seed or a crash).
        static const bool show = getenv("FUZZ_SHOW") != nullptr;
        if (show)
            fprintf(stderr, "status %d, body folder \"%s\"\n", status, qPrintable(folder));
        if (status == MailMessage::Ok && !folder.isEmpty()) {
            const QString index = folder + QStringLiteral("/index.htm");
            const HtmlBodyImport sent = HtmlBodyImport::read(index, 2, folder);
            require(sent.status == 0 || sent.status == 101);
            if (show)
                fprintf(stderr, "sent %d pictures of %d files: %s\n", int(sent.pictures.size()),
                        int(sent.referencedFiles.size()), qPrintable(sent.html));
            for (const HtmlBodyImport::FileState &file : sent.referencedFiles) {
                if (!inside(folder, file.path))
                    fprintf(stderr, "outside: %s\n", qPrintable(file.path));
                require(inside(folder, file.path));
            }
            for (const HtmlBodyImport::Picture &picture : sent.pictures)
                require(picture.fileName != QLatin1String("outside.gif"));
            // What the import wrote holds nothing its filter would take out.
            QFile written(index);
            require(written.open(QIODevice::ReadOnly));
            const QString back = HtmlBodyImport::decode(written.readAll());
            written.close();
            require(DocumentReferences::withoutOutsideReferences(back) == back);

            // The engine's view: the text written again from its tree. Whatever it
            // names now, the confined build reads nothing outside the folder.
            requireConfinedBuild(index, folder);
            const QByteArray view = serialized(back.toUtf8());
            const QString viewFile = folder + QStringLiteral("/view.htm");
            QFile rewritten(viewFile);
            require(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
            require(rewritten.write("<meta charset=\"utf-8\">" + view) > 0);
            rewritten.close();
            requireConfinedBuild(viewFile, folder);
            if (show) {
                const QString again = HtmlBodyImport::decode("<meta charset=\"utf-8\">" + view);
                if (DocumentReferences::withoutOutsideReferences(again) != again)
                    fprintf(stderr, "the re-written text names an outside file: %s\n",
                            view.constData());
            }
        }
    }
    QDir(work).removeRecursively();
    return 0;
}
