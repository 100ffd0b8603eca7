/*
 * Forwards the group list's operations to a combo box that it does not own.
 */
#include "shell/MainFormToGroupList.h"

#include <QComboBox>

void MainFormToGroupList::clear()
{
    m_list->clear();
}

void MainFormToGroupList::append(const QString &groupName)
{
    m_list->addItem(groupName);
}

void MainFormToGroupList::select(const QString &groupName)
{
    const Qt::MatchFlags exact = Qt::MatchFixedString | Qt::MatchCaseSensitive;
    // Matches the whole name with its case; an empty or unknown name clears the choice.
    m_list->setCurrentIndex(groupName.isEmpty() ? -1 : m_list->findText(groupName, exact));
}

QString MainFormToGroupList::currentText() const
{
    return m_list->currentText();
}
