#pragma once

#include "recipients/ToGroupList.h"

class QComboBox;

// The To list as the recipient windows keep it in step: the main window's ToComboBox.
class MainFormToGroupList : public ToGroupList
{
public:
    explicit MainFormToGroupList(QComboBox *list) : m_list(list) {}

    void clear() override;
    void append(const QString &groupName) override;
    void select(const QString &groupName) override;
    QString currentText() const override;

private:
    QComboBox *m_list;
};
