/*
 * Runs New, Open, Save, Save As and Print on the editor's document. New and Open go through
 * `settleChanges()` before they replace anything; a Yes there leads to `saveToItsFile()`, which
 * asks `chooseSaveFile()` for a path if the document has no file of its own and writes through
 * `saveTo()`. A false result travels back up that chain and stops the command with the document
 * intact. Failed saves and loads are reported where they happen, so callers add no message.
 */
#include "shell/DocumentCommands.h"

#include "components/htmledit/EditorDocument.h"
#include "messages/ConfinedDocumentSave.h"
#include "platform/OutputFileLock.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/UserPrompts.h"
#include "shell/CloseQuestion.h"
#include "shell/EditorCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace {

// Open and Save share one request, so both dialogs offer the same file types and differ in their
// title only.
FileDialogRequest htmlFileRequest(const QString &title)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = QStringLiteral("HTML Files (*.html *.htm);;All Files (*)");
    // A name typed without an extension is saved as a page that Open lists again.
    request.defaultSuffix = QStringLiteral("htm");
    return request;
}

} // namespace

DocumentCommands::DocumentCommands(EditorDocument &document, EditorCommands &commands)
    : m_document(document), m_commands(commands)
{
}

QString DocumentCommands::chooseSaveFile()
{
    const QString path = Platform::prompts().saveFileName(htmlFileRequest(QStringLiteral("Save")));
    // The lock question comes up only for a path that was really chosen. A cancelled dialog and a
    // lock the user keeps both give an empty string, so callers have one case to test.
    if (path.isEmpty() || !ConfirmUnlockOutputFile(path))
        return QString();
    return path;
}

bool DocumentCommands::saveTo(EditorDocument &document, const QString &path)
{
    const ConfinedDocumentSave::Result saved = ConfinedDocumentSave::save(document, path);
    if (saved)
        return true;
    QString text = QStringLiteral("The document could not be saved to \"%1\".")
                       .arg(QDir::toNativeSeparators(path));
    // The reason goes on a second line only when the save gave one; otherwise the first sentence
    // stands alone.
    const QString reason = saved.error;
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    Platform::prompts().messageBox(text, MessageIcon::Exclamation);
    return false;
}

bool DocumentCommands::saveToItsFile(EditorDocument &document)
{
    // A document saved only as the preview file has no file of its own: the preview
    // file goes when the program ends, and the work with it.
    if (CloseQuestion::hasOwnFile(document))
        return saveTo(document, document.CurrentDocumentPath());
    const QString path = chooseSaveFile();
    if (path.isEmpty())
        return false;
    return saveTo(document, path);
}

bool DocumentCommands::settleChanges(EditorDocument &document)
{
    // An unchanged document counts as settled without a question.
    if (!document.IsDirty())
        return true;
    const MessageAnswer answer = Platform::prompts().messageBox(
        QString::fromLatin1(SaveQuestion), MessageIcon::Question, MessageButtons::YesNoCancel,
        QStringLiteral("Postrider"), MessageAnswer::Yes);
    if (answer == MessageAnswer::Cancel)
        return false;
    if (answer == MessageAnswer::Yes)
        return saveToItsFile(document);
    // Only No gets this far: the changes are given up and the caller may go on. Yes has returned
    // the result of the save, so a failed save stops the caller just as Cancel does.
    return true;
}

void DocumentCommands::newDocument()
{
    if (!settleChanges(m_document))
        return;
    m_document.NewDocument();
    const SettingsStore &settings = Platform::settings();
    // A missing setting reads as "0", which means no signature. The signature goes in after
    // `NewDocument()`, because it is the content of the fresh document.
    const QString status = settings.GetSetting(QStringLiteral("Signature"),
                                               QStringLiteral("Status"), QStringLiteral("0"));
    if (SettingAsNumber(status) != 0)
        m_document.setDocumentHTML(
            settings.GetSetting(QStringLiteral("Signature"), QStringLiteral("Message")));
}

void DocumentCommands::openDocument()
{
    // The file is chosen before the save question, so a cancelled dialog never troubles the user
    // about unsaved changes.
    const QString path = Platform::prompts().openFileName(htmlFileRequest(QStringLiteral("Open")));
    if (path.isEmpty())
        return;
    if (!settleChanges(m_document))
        return;
    if (m_document.LoadDocument(path))
        return;
    // The editor keeps the document it had: no part of the file is ever in its
    // place, where a save would write it over the whole.
    QString text = QStringLiteral("The document \"%1\" could not be opened.")
                       .arg(QDir::toNativeSeparators(path));
    const QString reason = m_document.loadError();
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    text += QStringLiteral("\r\nThe document you had stays in the editor.");
    Platform::prompts().messageBox(text, MessageIcon::Exclamation);
}

void DocumentCommands::save()
{
    // The result can be dropped: a failed write has been reported by `saveTo()`, and a cancel
    // needs no message.
    saveToItsFile(m_document);
}

void DocumentCommands::saveAs()
{
    // Asks for a path even when the document has its own file; that is the difference from Save.
    const QString path = chooseSaveFile();
    if (!path.isEmpty())
        saveTo(m_document, path);
}

void DocumentCommands::print()
{
    const MessageAnswer answer = Platform::prompts().messageBox(
        QString::fromLatin1(PrintQuestion), MessageIcon::Question, MessageButtons::YesNo,
        QStringLiteral("Postrider"), MessageAnswer::Yes);
    if (answer != MessageAnswer::Yes)
        return;
    // The printer is a local object that the dialog sets up in place, so `PrintDocument()` must be
    // done with it on return.
    QPrinter printer(QPrinter::HighResolution);
    if (!Platform::prompts().printDialog(&printer))
        return;
    m_commands.PrintDocument(&printer);
}
