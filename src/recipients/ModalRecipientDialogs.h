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

    // How the import and export windows are opened, by form name ("RecipientImportForm",
    // "RecipientExportForm"), once the program connects them. Until then the import
    // opens through the form registry, the export as a plain stand-in.
    static std::function<void(const QString &formName)> &transferWindowOpener();

    void showGroupNew(GroupManager &manager) override;
    void showGroupRename(GroupManager &manager) override;
    void showRecipientAdd(GroupManager &manager) override;
    void showRecipientModify(GroupManager &manager, RecipientGridModel &source) override;
    void showRecipientSearch(GroupManager &manager) override;
    void showRecipientImport(GroupManager &manager) override;
    void showRecipientExport(GroupManager &manager) override;
};
