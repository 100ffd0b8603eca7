#pragma once

#include "recipients/RecipientGridModel.h"

#include <QObject>
#include <QStringList>

class GroupManager;
class RecipientDialogs;

// What the search window decides: searching the manager's current group by one record
// column and one comparison, and modifying or deleting a found recipient.
class RecipientSearch : public QObject
{
    Q_OBJECT
public:
    RecipientSearch(GroupManager &manager, RecipientDialogs &dialogs,
                    QObject *parent = nullptr);

    // The field list ("Email" ... "Additional Field 3", record order) and the
    // comparison list ("Equals", "Contains", "Starts with", "Ends with").
    static QStringList fieldNames();
    static QStringList comparisonNames();

    RecipientGridModel &grid() { return m_grid; }
    bool gridEnabled() const { return m_gridEnabled; }

    // `field` is a position in the field list; `comparison` an entry of its list.
    void search(int field, const QString &comparison, const QString &term);
    void modify();
    void deleteRecipient();

signals:
    void gridEnabledChanged(bool enabled);

private:
    bool hasResult();
    void setGridEnabled(bool enabled);

    GroupManager &m_manager;
    RecipientDialogs &m_dialogs;
    RecipientGridModel m_grid;
    bool m_gridEnabled = false;
};
