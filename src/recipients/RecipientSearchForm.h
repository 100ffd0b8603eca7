#pragma once

#include "recipients/RecipientSearch.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class RecipientGridView;

// "Search Recipient": finds recipients of the group manager's current group. Its
// decisions live in RecipientSearch.
class RecipientSearchForm : public QDialog
{
    Q_OBJECT
public:
    RecipientSearchForm(GroupManager &manager, RecipientDialogs &dialogs,
                        QWidget *parent = nullptr);

    RecipientSearch &search() { return m_search; }
    RecipientGridView *grid() const { return m_grid; }

private:
    RecipientSearch m_search;
    QComboBox *m_field;
    QComboBox *m_compare;
    QLineEdit *m_term;
    RecipientGridView *m_grid;
};
