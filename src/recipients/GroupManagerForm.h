#pragma once

#include "recipients/GroupManager.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class RecipientDialogs;
class RecipientGridView;

// "Group Manager": the groups of the recipient database and the chosen group's
// recipients. Its decisions live in GroupManager; this window shows them.
class GroupManagerForm : public QDialog
{
    Q_OBJECT
public:
    // Without dialogs of its own the window opens the program's real ones.
    explicit GroupManagerForm(RecipientDialogs *dialogs = nullptr, QWidget *parent = nullptr);

    // What the main window's Group Manager button and menu command run.
    static void showModal(QWidget *parent);

    GroupManager &manager() { return m_manager; }
    RecipientGridView *grid() const { return m_grid; }

public slots:
    void reject() override;

private:
    void showGroupNames();
    void showState();
    void showProgress(int value, int maximum);

    GroupManager m_manager;
    QLabel *m_nameLabel;
    QComboBox *m_groupList;
    QList<QPushButton *> m_buttons;  // all but Close
    RecipientGridView *m_grid;
    QProgressBar *m_progress;
    QLabel *m_total;
};
