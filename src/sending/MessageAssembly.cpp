#include "sending/MessageAssembly.h"

#include "components/htmledit/EditorDocument.h"
#include "components/htmledit/HtmlEncoding.h"
#include "components/smtp/SmtpComponent.h"
#include "platform/FileSave.h"
#include "platform/Folders.h"
#include "sending/AccountSettings.h"
#include "sending/FileStamp.h"
#include "platform/Composer.h"
#include "recipients/RecipientColumns.h"
#include "sending/RecipientRow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void removeFile(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(path);
}

// The scratch copy last written: the document it was made from, and the file.
struct ScratchCopy
{
    QString html;
    WrittenFile file;
};

ScratchCopy &lastCopy()
{
    thread_local ScratchCopy copy;
    return copy;
}

// A scratch copy for one import, in place of the one there: not synced to disk
// the way a user's file is. Its bytes are those of the editor's own save: the
// import reads them by the charset the document declares. A run writes the same
// document for every recipient; while the file is the one written last and still
// holds its bytes, it is left as it is.
bool writeCopy(const QString &path, const QString &html)
{
    ScratchCopy &last = lastCopy();
    if (last.file.path() == path && last.html == html && last.file.isIntact())
        return true;
    last = {};
    removeFile(path);
    const QByteArray bytes = HtmlEncoding::encode(html);
    if (!FileSave::write(path, bytes, FileSave::Sync::Scratch))
        return false;
    last.html = html;
    last.file.remember(path, bytes);
    return true;
}

} // namespace

QString MessageAssembly::previewDocumentPath()
{
    return Folders::tempFolder() + QStringLiteral("Preview.htm");
}

bool MessageAssembly::hasOwnFile(const EditorDocument &document)
{
    return !document.CurrentDocumentPath().isEmpty()
        && hasOwnFile(document, previewDocumentPath());
}

bool MessageAssembly::hasOwnFile(const EditorDocument &document, const QString &temporary)
{
    const QString path = document.CurrentDocumentPath();
    if (path.isEmpty())
        return false;
    const QString file = QFileInfo(path).absoluteFilePath();
    if (file == QFileInfo(temporary).absoluteFilePath())
        return false;
    // An imported message's document lies in "ImportBody", which the clean-up
    // deletes too; its pictures still resolve from there.
    const QString data = Folders::dataFolder();
    if (data.isEmpty())
        return true;
    const QString imports = QDir(data + QStringLiteral("ImportBody")).absolutePath() + QLatin1Char('/');
    return !file.startsWith(imports);
}

void MessageAssembly::AddComposerAttachments(SmtpComponent &smtp, Composer &composer)
{
    const QStringList items = composer.attachments();
    for (const QString &path : items) {
        const QString mode = AccountSettings::advanced(QStringLiteral("Encoding"), QStringLiteral("MIME"));
        if (mode == QLatin1String("MIME")) {
            const QString encoding = AccountSettings::account(QStringLiteral("AttachmentEncoding"),
                                                              QStringLiteral("Base 64"));
            if (encoding == QLatin1String("Base 64"))
                smtp.AddAttachment(path, QString(), SmtpComponent::AttachBase64);
            else if (encoding == QLatin1String("Quoted Printable"))
                smtp.AddAttachment(path, QString(), SmtpComponent::AttachQuotedPrintable);
            else if (encoding == QLatin1String("None"))
                smtp.AddAttachment(path, QString(), SmtpComponent::AttachUnencoded);
        } else if (mode == QLatin1String("Plain")) {
            smtp.AddPlainAttachment(path, 0);
        }
    }
}

std::optional<int> MessageAssembly::SetComposerBody(SmtpComponent &smtp, Composer &composer)
{
    return SetComposerBody(smtp, composer, previewDocumentPath());
}

std::optional<int> MessageAssembly::SetComposerBody(SmtpComponent &smtp, Composer &composer,
                                                    const QString &temporary)
{
    const QString format = composer.format();
    EditorDocument &editor = composer.editor();
    if (format == QLatin1String("Text")) {
        const std::optional<QString> text = editor.outerText();
        if (!text)
            return DocumentUnread;
        smtp.setBodyFormat(0);
        smtp.setBodyText(*text);
        return std::nullopt;
    }
    if (format != QLatin1String("HTML"))
        return std::nullopt;

    QString path = editor.CurrentDocumentPath();
    QString baseFolder;
    bool saved = false;
    if (hasOwnFile(editor, temporary)) {
        removeFile(temporary);
        baseFolder = QFileInfo(path).absolutePath();
        saved = editor.SaveDocument(path);
        // A save that could not read the document cannot be made good by a copy.
        if (!saved && !editor.readError().isEmpty())
            return DocumentUnread;
        if (saved)
            path = editor.CurrentDocumentPath();
    } else if (!path.isEmpty() && QFileInfo(path).absoluteFilePath()
                                      != QFileInfo(temporary).absoluteFilePath()) {
        // An imported message's pictures lie beside its document in "ImportBody";
        // the copy is read with that folder as its base, and the document keeps its
        // changes unsaved, so closing still offers to save them.
        baseFolder = QFileInfo(path).absolutePath();
    }
    if (!saved) {
        const std::optional<QString> html = editor.DocumentHTML();
        if (!html)
            return DocumentUnread;
        writeCopy(temporary, *html);
        path = temporary;
    }
    smtp.setBodyFormat(1);

    const QString textPart = AccountSettings::account(QStringLiteral("TextPart"), QStringLiteral("1"));
    int flags = 0;
    if (textPart == QLatin1String("0"))
        flags = SmtpComponent::ImportEmbedPictures;
    else if (textPart == QLatin1String("1"))
        flags = SmtpComponent::ImportEmbedPictures | SmtpComponent::ImportTextPart;
    else
        return std::nullopt;
    // An imported message's pictures come only from its own folder, and from the
    // files the user put in himself.
    return smtp.ImportHtmlBody(path, flags, baseFolder, editor.confinement());
}

void MessageAssembly::AddRowRecipient(SmtpComponent &smtp, const RecipientRow &row)
{
    const QString label = AccountSettings::account(QStringLiteral("ToField"),
                                                   QStringLiteral("Email Address"));
    // The labels are the captions of the record columns, but for the address.
    QString column;
    if (label == QLatin1String("Email Address")) {
        column = QStringLiteral("G-Email");
    } else {
        for (const RecipientColumn &c : RecipientColumns) {
            if (label == QLatin1String(c.caption) && qstrcmp(c.name, "G-Email") != 0)
                column = QLatin1String(c.name);
        }
    }
    if (column.isEmpty())
        return;
    const QVariant name = row.value(column);
    const QVariant address = row.value(QStringLiteral("G-Email"));
    if (!name.isValid() || !address.isValid())
        return;
    smtp.AddRecipient(name.toString(), address.toString(), SmtpComponent::To);
}

QString MessageAssembly::AssembleMessage(SmtpComponent &smtp, Composer &composer,
                                         const RecipientRow &row,
                                         const std::function<void(const QString &)> &report,
                                         const QString &temporary)
{
    AddComposerAttachments(smtp, composer);
    AddRowRecipient(smtp, row);
    const std::optional<int> status = SetComposerBody(smtp, composer, temporary);
    if (status == DocumentUnread)
        return UnreadText(composer.editor());
    if (status && report) {
        const QString text = ImportFailureText(*status);
        if (!text.isEmpty())
            report(text + QStringLiteral("\r\n\r\n"));
    }
    return QString();
}

QString MessageAssembly::UnreadText(const EditorDocument &editor)
{
    QString text = QStringLiteral("The message could not be built.");
    const QString why = editor.readError();
    if (!why.isEmpty())
        text += QStringLiteral("\r\n") + why;
    return text;
}

QString MessageAssembly::PicturesLeftOutText(const SmtpComponent &smtp)
{
    QStringList lines;
    for (const HtmlBodyImport::LeftOut &picture : smtp.picturesLeftOut())
        lines << QStringLiteral("The picture \"%1\" was left out of the message: %2")
                     .arg(QDir::toNativeSeparators(picture.file), picture.reason);
    return lines.join(QStringLiteral("\r\n"));
}

QString MessageAssembly::ImportFailureText(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("Error 1: Failure opening file.");
    case 2:
        return QStringLiteral("Error 2: Failure reading file.");
    case 3:
        return QStringLiteral("Error 3: Invalid parameter.");
    case 101:
        return QStringLiteral("Error 101: Exception was thrown during parsing.");
    default:
        return QString();
    }
}
