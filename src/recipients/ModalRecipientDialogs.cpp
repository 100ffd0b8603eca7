#include "recipients/ModalRecipientDialogs.h"

#include "platform/FormRegistry.h"
#include "recipients/GroupManager.h"
#include "recipients/GroupNameForm.h"
#include "recipients/RecipientEditorForm.h"
#include "recipients/RecipientSearchForm.h"

#include <QApplication>

namespace {

QWidget *owner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

ModalRecipientDialogs &ModalRecipientDialogs::program()
{
    static ModalRecipientDialogs dialogs;
    return dialogs;
}

void ModalRecipientDialogs::showGroupNew(GroupManager &manager)
{
    GroupNameForm form(GroupNaming::Mode::New, manager, owner());
    form.exec();
}

void ModalRecipientDialogs::showGroupRename(GroupManager &manager)
{
    GroupNameForm form(GroupNaming::Mode::Rename, manager, owner());
    form.exec();
}

void ModalRecipientDialogs::showRecipientAdd(GroupManager &manager)
{
    RecipientEditorForm form(RecipientEditor::Mode::Add, manager.currentGroup(), {}, owner());
    form.exec();
}

void ModalRecipientDialogs::showRecipientModify(GroupManager &manager,
                                                RecipientGridModel &source)
{
    RecipientEditorForm form(RecipientEditor::Mode::Modify, manager.currentGroup(),
                             source.currentEmail(), owner());
    form.exec();
}

void ModalRecipientDialogs::showRecipientSearch(GroupManager &manager)
{
    RecipientSearchForm form(manager, *this, owner());
    form.exec();
}

std::function<void(const QString &formName)> &ModalRecipientDialogs::transferWindowOpener()
{
    static std::function<void(const QString &formName)> opener;
    return opener;
}

void ModalRecipientDialogs::showRecipientImport(GroupManager &)
{
    if (transferWindowOpener()) {
        transferWindowOpener()(QStringLiteral("RecipientImportForm"));
        return;
    }
    FormRegistry::showModal(QStringLiteral("RecipientImportForm"), owner());
}

void ModalRecipientDialogs::showRecipientExport(GroupManager &)
{
    FormRegistry::showModal(QStringLiteral("RecipientExportForm"), owner());
}
