/*
 * Carries out modify and delete for one recipient. Modifying opens the dialog and copies its
 * result from the shared RecipientModified and Saved variables into the grid. Deleting asks first,
 * then finds the stored record by group name and address; it leaves the grid alone, and its return
 * value tells the caller whether the row may go.
 */
#include "recipients/RecipientRowActions.h"

#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "recipients/DialogResults.h"
#include "recipients/GroupDatabase.h"
#include "recipients/RecipientDialogs.h"
#include "recipients/RecipientGridModel.h"

bool confirmDelete(const QString &what)
{
    return Platform::prompts().messageBox(
               QStringLiteral("Are you sure you want to delete '%1'?").arg(what),
               MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Postrider"),
               MessageAnswer::No)
           == MessageAnswer::Yes;
}

bool modifyCurrentRow(GroupManager &manager, RecipientDialogs &dialogs,
                      RecipientGridModel &grid)
{
    // Cleared before the dialog opens, so that results of an earlier one cannot be taken for this
    // one's.
    RecipientModified = false;
    SavedFirstName.clear();
    SavedLastName.clear();
    SavedEmail.clear();
    dialogs.showRecipientModify(manager, grid);
    if (!RecipientModified)
        return false;
    grid.setRecipient(grid.currentRow(), GridRecipient{SavedFirstName, SavedLastName, SavedEmail});
    return true;
}

bool deleteGroupRecipient(const QString &group, const QString &email)
{
    if (!confirmDelete(email))
        return false;
    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        Platform::prompts().messageBox(
            db.OpenFailureMessage(QStringLiteral("The recipient has not been deleted.")),
            MessageIcon::Exclamation);
        return false;
    }
    const GroupLookup found = db.FindGroupId(group);
    // A failed group look-up becomes a failed record set, so one check below reports either
    // failure.
    RecordSet match = found.failure.isEmpty() ? db.FindRecipientByEmail(found.id, email)
                                              : RecordSet::failedWith(found.failure);
    const qint64 recordId = match.IdField();
    match.Close();
    // A look-up that could not be read proves nothing: the row stays in the grid.
    if (match.failed()) {
        Platform::prompts().messageBox(
            db.ReadFailureMessage(match.failure(),
                                  QStringLiteral("The recipient has not been deleted.")),
            MessageIcon::Exclamation);
        return false;
    }
    // Id 0 means no such recipient is stored: nothing to delete, and it counts as success.
    return recordId == 0 || db.DeleteRecipient(recordId);
}
