#include "messages/ConfinedDocumentSave.h"

#include "components/htmledit/EditorDocument.h"
#include "components/htmledit/HtmlEncoding.h"
#include "components/smtp/DocumentReferences.h"
#include "components/smtp/HtmlBodyImport.h"
#include "platform/FileRead.h"
#include "platform/FileSave.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <cerrno>
#include <optional>

#include <sys/stat.h>

namespace {

// A relative address that reads the same in any attribute, quoted or not, and
// in a style sheet: everything but letters, digits and "-._~" percent-encoded.
QString relativeAddress(const QString &folder, const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(folder) + '/'
                               + QUrl::toPercentEncoding(name));
}

bool isPlainFile(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool exists(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 || errno != ENOENT;
}

// Writes a copy of a file named `name` into `folder`, under a name of its own: a
// file there is never replaced, but one that already holds the same bytes (the
// copy an earlier save made) serves again. Empty with `error` set on failure.
QString writeCopy(const QString &folder, const QString &name, const QByteArray &bytes,
                  QString *error)
{
    const QFileInfo named(name);
    const QString base = named.completeBaseName();
    const QString suffix = named.suffix().isEmpty() ? QString() : u'.' + named.suffix();
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = QDir(folder).filePath(
            n == 1 ? name : QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix));
        if (exists(candidate)) {
            if (isPlainFile(candidate)) {
                const FileRead::Result there = FileRead::read(candidate, bytes.size());
                if (there && there.bytes == bytes)
                    return candidate;
            }
            continue;
        }
        const FileSave::Result written = FileSave::writeNew(candidate, bytes);
        if (written)
            return candidate;
        if (exists(candidate))
            continue;   // taken meanwhile
        *error = QStringLiteral("The picture \"%1\" could not be written: %2")
                     .arg(QDir::toNativeSeparators(candidate), written.error);
        return QString();
    }
    *error = QStringLiteral("The folder \"%1\" holds too many files named like \"%2\".")
                 .arg(QDir::toNativeSeparators(folder), name);
    return QString();
}

} // namespace

QString ConfinedDocumentSave::filesFolder(const QString &path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral("_files"));
}

ConfinedDocumentSave::Result ConfinedDocumentSave::save(EditorDocument &document,
                                                        const QString &path)
{
    const FileConfinement files = document.confinement();
    const QString current = document.CurrentDocumentPath();
    const QString from = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString to = QFileInfo(path).absolutePath();
    if (!files.isBound() || from.isEmpty() || QDir::cleanPath(from) == QDir::cleanPath(to)) {
        if (document.SaveDocument(path))
            return {true, {}};
        return {false, document.saveError()};
    }

    const std::optional<QString> read = document.DocumentHTML();
    if (!read) {
        const QString why = document.readError();
        return {false, why.isEmpty() ? QStringLiteral("The editor did not hand over the document.")
                                     : why};
    }
    const QString &html = *read;
    const QString folder = filesFolder(path);
    const QString folderName = QFileInfo(folder).fileName();

    // The document's own files go along and are named where they now lie; the
    // user's pictures keep their whole address. Any other file a reference
    // names (one the confinement refused, or an own one that cannot be read)
    // is left out: read from the new folder, its address would lead to a file
    // of the user's.
    QString out;
    qsizetype last = 0;
    QHash<QString, QString> copied;   // a file as opened, and the address of its copy
    QStringList copies;
    std::optional<FileSave::FolderSync> sync;
    for (const DocumentReferences::Reference &ref : DocumentReferences::read(html)) {
        if (ref.kind != DocumentReferences::Kind::Attribute || ref.start < last)
            continue;
        const QString file = DocumentReferences::localPath(ref.value, from);
        if (file.isEmpty())
            continue;
        QString address;
        if (files.isOwn(file)) {
            const QString real = QFileInfo(file).canonicalFilePath();
            if (!copied.contains(real)) {
                const FileRead::Result read =
                    FileRead::read(file, HtmlBodyImport::MaxPictureBytes, files);
                QString copy;
                if (read) {
                    if (!sync) {
                        if (!QDir().mkpath(folder))
                            return {false, QStringLiteral("The folder \"%1\" could not be made.")
                                               .arg(QDir::toNativeSeparators(folder))};
                        // Begun before the copies, so that each is on the disk with it.
                        sync.emplace(folder);
                    }
                    QString error;
                    copy = writeCopy(folder, QFileInfo(file).fileName(), read.bytes, &error);
                    if (copy.isEmpty())
                        return {false, error};
                    copies << copy;
                }
                copied.insert(real, copy.isEmpty()
                                        ? QString()
                                        : relativeAddress(folderName, QFileInfo(copy).fileName()));
            }
            address = copied.value(real);
        } else if (files.isChosen(file)) {
            if (DocumentReferences::reachesOutside(ref.value))
                continue;   // a whole address already
            address = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())
                          .toString(QUrl::FullyEncoded);
        }
        if (address.isEmpty()) {
            out += QStringView(html).mid(last, ref.start - last);
            out += u' ';
            last = ref.end;
        } else {
            out += QStringView(html).mid(last, ref.valueStart - last);
            out += u'"' + address.toHtmlEscaped() + u'"';
            last = ref.valueEnd;
        }
    }
    out += QStringView(html).mid(last);

    if (sync) {
        if (const FileSave::Result synced = sync->sync(); !synced)
            return {false, synced.error};
    }
    if (const FileSave::Result saved = FileSave::write(path, HtmlEncoding::encode(out)); !saved)
        return {false, saved.error};
    // The document's own file is one of its files now: the engine reads it too.
    if (!document.LoadConfinedDocument(path, files.movedTo(copies << path))) {
        QString error = QStringLiteral("It was written, but the editor could not show it again "
                                       "from there.");
        if (!document.loadError().isEmpty())
            error += u' ' + document.loadError();
        return {false, error};
    }
    return {true, {}};
}
