// Feeds arbitrary HTML to the import as the body of a stored message, then reads
// what the import wrote as the message assembly reads a document for its pictures:
// no file outside the message's own folder may be named, let alone embedded, and
// the import's filter finds nothing more to take out of what it wrote.
//
// The editor's engine hands the document back re-written from its tree, and a
// saved copy holds that text: the document is re-written here from the parse's
// tree as the engine serializes it (HtmlTree), the filter finds nothing to take
// out of it either, and the build, confined to the message's folder as it is for
// an imported message, reads no outside file from either text.
#include "FuzzCheck.h"
#include "components/message/MailMessage.h"
#include "components/smtp/DocumentReferences.h"
#include "components/smtp/HtmlBodyImport.h"
#include "components/smtp/HtmlTree.h"
#include "platform/FileConfinement.h"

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
            const QByteArray view = HtmlTree(back).serialized().toUtf8();
            const QString viewFile = folder + QStringLiteral("/view.htm");
            QFile rewritten(viewFile);
            require(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
            require(rewritten.write("<meta charset=\"utf-8\">" + view) > 0);
            rewritten.close();
            requireConfinedBuild(viewFile, folder);
            // Nor does the engine's text name anything the filter would take out:
            // that is what a saved copy, opened again unconfined, holds.
            const QString again = HtmlBodyImport::decode("<meta charset=\"utf-8\">" + view);
            if (show && DocumentReferences::withoutOutsideReferences(again) != again)
                fprintf(stderr, "the re-written text names an outside file: %s\n",
                        view.constData());
            require(DocumentReferences::withoutOutsideReferences(again) == again);
        }
    }
    QDir(work).removeRecursively();
    return 0;
}
