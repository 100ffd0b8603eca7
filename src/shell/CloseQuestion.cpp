#include "shell/CloseQuestion.h"

#include "components/htmledit/EditorDocument.h"
#include "platform/Folders.h"
#include "platform/OutputFileLock.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"

#include <QFileInfo>

QString CloseQuestion::previewFile()
{
    return Folders::tempFolder() + QStringLiteral("Preview.htm");
}

bool CloseQuestion::hasOwnFile(const EditorDocument &document)
{
    const QString path = document.CurrentDocumentPath();
    if (path.isEmpty())
        return false;
    return QFileInfo(path).absoluteFilePath() != QFileInfo(previewFile()).absoluteFilePath();
}

CloseQuestion::Outcome CloseQuestion::ask(EditorDocument &document, bool shuttingDown)
{
    if (shuttingDown || !document.IsDirty())
        return Outcome::Close;

    UserPrompts &prompts = Platform::prompts();
    const MessageAnswer answer = prompts.messageBox(
        QStringLiteral("Do you want to save the changes?"), MessageIcon::Question,
        MessageButtons::YesNoCancel, QStringLiteral("Postrider"), MessageAnswer::Yes);
    if (answer == MessageAnswer::Cancel)
        return Outcome::KeepOpen;
    if (answer != MessageAnswer::Yes)
        return Outcome::Close;

    QString path;
    if (hasOwnFile(document)) {
        path = document.CurrentDocumentPath();
    } else {
        FileDialogRequest request;
        request.title = QStringLiteral("Save");
        request.filter = QStringLiteral("HTML Files (*.html *.htm);;All Files (*)");
        path = prompts.saveFileName(request);
        if (path.isEmpty())
            return Outcome::KeepOpen;
        if (!ConfirmUnlockOutputFile(path))
            return Outcome::KeepOpen;
    }
    // Losing the work on a failed write is worse than a window that stays open.
    if (!document.SaveDocument(path)) {
        prompts.messageBox(QStringLiteral("The document could not be saved to \"%1\".")
                               .arg(QFileInfo(path).fileName()),
                           MessageIcon::Exclamation);
        return Outcome::KeepOpen;
    }
    return Outcome::Close;
}
