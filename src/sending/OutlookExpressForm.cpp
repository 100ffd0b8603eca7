/*
 * Lists the accounts found and imports the one picked. The constructor builds the widgets and
 * loads the accounts, so hasAccounts() can be asked as soon as the dialog exists and before it is
 * shown. OK and a double-click share one slot, which accepts the dialog only after a successful
 * import; Skip rejects it and writes nothing.
 */
#include "sending/OutlookExpressForm.h"

#include "platform/Composer.h"
#include "platform/DialogFrame.h"
#include "platform/Platform.h"
#include "platform/Registry.h"
#include "platform/UserPrompts.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

OutlookExpressForm::OutlookExpressForm(QWidget *parent)
    : QDialog(parent)
{
    SetUpDialogFrame(this, "OutlookExpressForm",
                     QStringLiteral("Import Outlook Express Account"),
                     QStringLiteral("Email Manager 4.htm"));

    auto *text = new QLabel(
        QStringLiteral("The following Outlook Express account(s) were found on your system. You "
                       "may import one of them or enter your own account information by pressing "
                       "the Skip button."),
        this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("AccountListBox"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto *skip = new QPushButton(QStringLiteral("Skip"), this);
    skip->setObjectName(QStringLiteral("CancelButton"));
    skip->setAutoDefault(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(text, 0, 0, 1, 3);
    layout->addWidget(m_list, 1, 0, 1, 3);
    layout->addWidget(ok, 2, 1);
    layout->addWidget(skip, 2, 2);
    layout->setColumnStretch(0, 1);
    setFixedSize(400, 260);

    connect(ok, &QPushButton::clicked, this, &OutlookExpressForm::okClicked);
    connect(skip, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &OutlookExpressForm::okClicked);

    // Load.
    m_list->clear();
    // Rows are added in the order of m_accounts, so row n stands for m_accounts[n]. okClicked()
    // relies on this: sorting or filtering the list alone would import the wrong account.
    m_accounts = OutlookExpressImport::findAccounts(Platform::registry());
    for (const OutlookExpressAccount &account : m_accounts)
        m_list->addItem(account.accountName);
    // Nothing is preselected, so pressing OK straight away brings up the prompt instead of
    // importing the first account.
    m_list->setCurrentRow(-1);
}

void OutlookExpressForm::okClicked()
{
    const QList<QListWidgetItem *> chosen = m_list->selectedItems();
    if (chosen.isEmpty()) {
        Platform::prompts().messageBox(QStringLiteral("Please select an account."),
                                       MessageIcon::Exclamation);
        return;
    }
    // A failed import leaves the dialog open, so the user can try again, pick another account or
    // skip.
    if (OutlookExpressImport::importAccount(m_accounts.at(m_list->row(chosen.first())),
                                            mainComposer()))
        accept();
}
