#include "shell/CloseQuestion.h"

#include "components/htmledit/EditorDocument.h"
#include "sending/MessageAssembly.h"
#include "shell/DocumentCommands.h"

QString CloseQuestion::previewFile()
{
    return MessageAssembly::previewDocumentPath();
}

bool CloseQuestion::hasOwnFile(const EditorDocument &document)
{
    return MessageAssembly::hasOwnFile(document);
}

CloseQuestion::Outcome CloseQuestion::ask(EditorDocument &document, bool shuttingDown)
{
    // Losing the work on a failed write is worse than a window that stays open.
    if (shuttingDown || DocumentCommands::settleChanges(document))
        return Outcome::Close;
    return Outcome::KeepOpen;
}
