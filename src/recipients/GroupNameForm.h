#pragma once

#include "recipients/GroupNaming.h"

#include <QDialog>

class QLineEdit;

// "New Group" and "Rename Group": one dialog in two modes around GroupNaming.
class GroupNameForm : public QDialog
{
    Q_OBJECT
public:
    GroupNameForm(GroupNaming::Mode mode, GroupManager &manager, QWidget *parent = nullptr);

    QLineEdit *nameBox() const { return m_name; }

public slots:
    void accept() override;

private:
    GroupNaming m_naming;
    QLineEdit *m_name;
};
