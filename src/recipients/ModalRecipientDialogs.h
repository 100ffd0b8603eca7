#pragma once

#include "recipients/RecipientDialogs.h"

#include <QString>

#include <functional>

// The program's dialogs of the group manager's chain, each shown modally over the
// window that is active when it opens.
class ModalRecipientDialogs : public RecipientDialogs
{
public:
    // The one instance the program's windows use.
    static ModalRecipientDialogs &program();

    // The import and export windows open by form name ("RecipientImportForm",
    // "RecipientExportForm") through the form registry.
    static std::function<void(const QString &formName)> &transferWindowOpener();

    void showGroupNew(GroupManager &manager) override;
    void showGroupRename(GroupManager &manager) override;
    void showRecipientAdd(GroupManager &manager) override;
    void showRecipientModify(GroupManager &manager, RecipientGridModel &source) override;
    void showRecipientSearch(GroupManager &manager) override;
    void showRecipientImport(GroupManager &manager) override;
    void showRecipientExport(GroupManager &manager) override;
};
