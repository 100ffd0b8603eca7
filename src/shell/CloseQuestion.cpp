#include "shell/CloseQuestion.h"

#include "components/htmledit/EditorDocument.h"
#include "platform/Folders.h"
#include "shell/DocumentCommands.h"

#include <QDir>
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
    const QString file = QFileInfo(path).absoluteFilePath();
    if (file == QFileInfo(previewFile()).absoluteFilePath())
        return false;
    // An imported message's document lies in "ImportBody", which the clean-up
    // deletes too; its pictures still resolve from there.
    const QString data = Folders::dataFolder();
    if (data.isEmpty())
        return true;
    const QString imports = QDir(data + QStringLiteral("ImportBody")).absolutePath() + QLatin1Char('/');
    return !file.startsWith(imports);
}

CloseQuestion::Outcome CloseQuestion::ask(EditorDocument &document, bool shuttingDown)
{
    // Losing the work on a failed write is worse than a window that stays open.
    if (shuttingDown || DocumentCommands::settleChanges(document))
        return Outcome::Close;
    return Outcome::KeepOpen;
}
