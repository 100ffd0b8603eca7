#include "messages/MessageImport.h"

#include "components/htmledit/EditorDocument.h"
#include "components/message/SafeFileName.h"
#include "messages/FolderCopy.h"
#include "messages/MessageLoadFlags.h"
#include "messages/WorkFolder.h"
#include "platform/Composer.h"
#include "platform/FileSave.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QDir>
#include <QFileInfo>

MessageImport::SaveChangesStep &MessageImport::saveChangesFirst()
{
    static SaveChangesStep step;
    return step;
}

QString MessageImport::importFolder()
{
    return Folders::dataFolder() + QStringLiteral("ImportBody");
}

QString MessageImport::textBodyHtml(const QString &text)
{
    // A received text may hold markup; sent on to a whole list it must stay text.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    html.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return html;
}

MessageImport::Outcome MessageImport::run(const QString &path)
{
    UserPrompts &prompts = Platform::prompts();
    if (path.isEmpty()) {
        prompts.messageBox(QStringLiteral("Please specify a file."), MessageIcon::Exclamation);
        return Outcome::NoFile;
    }

    m_message = std::make_unique<MailMessage>();
    m_tempFolder = WorkFolder::create();
    m_message->setTempFolder(m_tempFolder);
    const int status = m_message->LoadFile(path, MailMessage::Html,
                                           MessageLoadFlags(!m_tempFolder.isEmpty()));
    const QString failure = m_message->LoadFailureMessage(status);
    if (!failure.isEmpty()) {
        prompts.messageBox(failure, MessageIcon::Exclamation);
        return Outcome::LoadFailed;
    }
    // The message replaces the document, and an undo cannot bring it back: unsaved
    // work is offered to be saved first, as Open and New do.
    if (m_composer.editor().IsDirty()) {
        const SaveChangesStep &step = saveChangesFirst();
        if (!step || !step(m_composer.editor()))
            return Outcome::Kept;
    }

    m_composer.setSubject(m_message->Subject());
    const QString imports = importFolder();
    Folders::makePrivateFolder(imports);
    // A body the editor did not take (too large, or its load gave up): the editor
    // keeps the document it had, and the user hears that the body is not there.
    QString bodyFailure;
    if (m_message->HtmlBodyFolder().isEmpty()) {
        m_composer.setFormat(QStringLiteral("Text"));
        // A fresh document: the user's own file, if one was open, must not be the
        // target of the next Save with the imported text in it.
        m_composer.editor().NewDocument();
        m_composer.editor().setDocumentHTML(textBodyHtml(m_message->Body()));
    } else {
        m_composer.setFormat(QStringLiteral("HTML"));
        // What earlier imports left stays: the documents and files in the
        // composer may still point at it.
        const FolderCopy::Result copied =
            FolderCopy::copyContent(m_tempFolder, imports, FolderCopy::Conflict::KeepBoth);
        const QString bodyFolder = QFileInfo(m_message->HtmlBodyFolder()).fileName();
        const QString target = copied.renamed.value(bodyFolder, bodyFolder);
        const QString body = QDir(imports).filePath(target + QStringLiteral("/index.htm"));
        // Whatever its HTML makes of the engine's parser, the document from
        // outside has no file read for it outside its own folder.
        if (!m_composer.editor().LoadImportedDocument(body)) {
            bodyFailure = QStringLiteral("The message body \"%1\" could not be opened.")
                              .arg(QDir::toNativeSeparators(body));
            const QString reason = m_composer.editor().loadError();
            if (!reason.isEmpty())
                bodyFailure += QStringLiteral("\r\n") + reason;
        }
    }

    QStringList listed = m_composer.attachments();
    QStringList failed;
    // Names are chosen against one listing of the folder, and the new files are put
    // on disk together: thousands of parts of one name import as fast as as many
    // names. A name taken meanwhile, or a link, fails its own write.
    SafeFileName::Taken taken = SafeFileName::Taken::inFolder(imports);
    FileSave::FolderSync folderSync(imports);
    QStringList written;
    for (const MessageAttachment &attachment : m_message->Attachments()) {
        if (attachment.Kind != MessageAttachment::FileAttachment)
            continue;
        const QString file = QDir(imports).filePath(taken.take(attachment.FileName));
        // A file that could not be written must not go out with the next message,
        // and the user has to hear that it is missing.
        if (attachment.SaveAsNew(file) == 0)
            written.append(file);
        else
            failed.append(QDir::toNativeSeparators(file));
    }
    if (!written.isEmpty() && !folderSync.sync()) {
        for (const QString &file : std::as_const(written))
            failed.append(QDir::toNativeSeparators(file));
        written.clear();
    }
    listed += written;
    // Listing again selects the first item.
    m_composer.setAttachments(listed);

    const QString completed = QStringLiteral("Import process has been completed.");
    if (!failed.isEmpty() || !bodyFailure.isEmpty()) {
        QString text = completed;
        if (!bodyFailure.isEmpty())
            text += QStringLiteral("\r\n\r\n") + bodyFailure;
        if (!failed.isEmpty())
            text += QStringLiteral("\r\n\r\nThese could not be written:\r\n")
                + failed.join(QStringLiteral("\r\n"));
        prompts.messageBox(text, MessageIcon::Exclamation);
        return Outcome::PartlyImported;
    }
    prompts.messageBox(completed, MessageIcon::Information);
    return Outcome::Imported;
}
