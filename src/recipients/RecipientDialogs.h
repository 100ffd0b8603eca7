#pragma once

class GroupManager;
class RecipientGridModel;

// The dialogs of the group manager's modal chain. The program opens the real windows
// modally (ModalRecipientDialogs); tests answer them with a script, so a window's
// operations run without a screen and without nested event loops.
class RecipientDialogs
{
public:
    virtual ~RecipientDialogs() = default;

    virtual void showGroupNew(GroupManager &manager) = 0;
    virtual void showGroupRename(GroupManager &manager) = 0;
    virtual void showRecipientAdd(GroupManager &manager) = 0;
    // Modify mode for the current row of `source`: the manager's grid or the search's.
    virtual void showRecipientModify(GroupManager &manager, RecipientGridModel &source) = 0;
    virtual void showRecipientSearch(GroupManager &manager) = 0;
    virtual void showRecipientImport(GroupManager &manager) = 0;
    virtual void showRecipientExport(GroupManager &manager) = 0;
};
