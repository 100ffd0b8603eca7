#pragma once

#include "sending/OutlookExpressImport.h"

#include <QDialog>

class QListWidget;

// "Import Outlook Express Account": offers the Outlook Express mail accounts of
// the current user before the account dialog opens.
class OutlookExpressForm : public QDialog
{
    Q_OBJECT

public:
    explicit OutlookExpressForm(QWidget *parent = nullptr);

    // False when loading found no account: the window is then never shown.
    bool hasAccounts() const { return !m_accounts.isEmpty(); }

    void okClicked();

private:
    QList<OutlookExpressAccount> m_accounts;   // one per list entry, in list order
    QListWidget *m_list = nullptr;
};
