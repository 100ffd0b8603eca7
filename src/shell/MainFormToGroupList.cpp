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

void MainFormToGroupList::selectFirst()
{
    if (m_list->count() > 0)
        m_list->setCurrentIndex(0);
}

QString MainFormToGroupList::currentText() const
{
    return m_list->currentText();
}
