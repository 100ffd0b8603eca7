#include "shell/CloseQuestion.h"

#include "components/htmledit/EditorDocument.h"
#include "platform/Folders.h"
#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "shell/DocumentCommands.h"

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
        QString::fromLatin1(DocumentCommands::SaveQuestion), MessageIcon::Question,
        MessageButtons::YesNoCancel, QStringLiteral("Postrider"), MessageAnswer::Yes);
    if (answer == MessageAnswer::Cancel)
        return Outcome::KeepOpen;
    if (answer != MessageAnswer::Yes)
        return Outcome::Close;

    // Losing the work on a failed write is worse than a window that stays open.
    if (!DocumentCommands::saveBeforeReplacing(document))
        return Outcome::KeepOpen;
    return Outcome::Close;
}
