#pragma once

#include <QString>

class GroupManager;
class RecipientDialogs;
class RecipientGridModel;

// What the group manager and its search window do alike to a row of their grid, whose
// rows are recipients of the manager's current group.

// "Are you sure you want to delete '<what>'?", answered Yes.
bool confirmDelete(const QString &what);

// Opens the modify dialog on the grid's current row; when the dialog stored the
// recipient, that row shows the saved names and address. True when it did.
bool modifyCurrentRow(GroupManager &manager, RecipientDialogs &dialogs,
                      RecipientGridModel &grid);

// Asks whether to delete the recipient with this address and deletes it from the
// group. True when its row leaves the grid: the recipient was deleted, or is no longer
// stored. False when the user said no, the database did not open or the deletion failed.
bool deleteGroupRecipient(const QString &group, const QString &email);
