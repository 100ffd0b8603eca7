#include "shell/CloseQuestion.h"

#include "components/htmledit/EditorDocument.h"
#include "platform/Folders.h"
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
    // Losing the work on a failed write is worse than a window that stays open.
    if (shuttingDown || DocumentCommands::settleChanges(document))
        return Outcome::Close;
    return Outcome::KeepOpen;
}
