#pragma once

#include "recipients/RecipientGridModel.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>

class RecipientDialogs;

// What the group manager window decides: its group list and current group, reading a
// group into the grid, deleting groups and recipients, and opening the dialogs of its
// chain. GroupManagerForm shows this state and forwards the user's actions here.
class GroupManager : public QObject
{
    Q_OBJECT
public:
    explicit GroupManager(RecipientDialogs &dialogs, QObject *parent = nullptr);
    ~GroupManager() override;

    // The manager that is open, whose current group the editor, the search, the rename
    // dialog and CountManagedGroupAddresses act on; null when none is.
    static GroupManager *current();

    // Fills the group list from the database; no group is chosen.
    void load();

    QStringList groupNames() const { return m_groupNames; }
    // The text of the group list: the current group, empty when none is chosen.
    QString currentGroup() const;
    int currentIndex() const { return m_currentIndex; }
    // The user chose an entry of the group list: it becomes current and is read.
    void chooseGroup(int index);

    RecipientGridModel &grid() { return m_grid; }
    const RecipientGridModel &grid() const { return m_grid; }
    bool gridEnabled() const { return !m_reading && m_grid.recipientRows() > 0; }
    bool isReading() const { return m_reading; }
    int total() const { return m_total; }
    int progressValue() const { return m_progressValue; }
    int progressMaximum() const { return m_progressMaximum; }

    // Reads the current group's recipients into the grid. It gives the window's event
    // loop a turn every time slice, so the window keeps painting and Close works.
    void ReadGroup();
    // Closing the window during a read: the read stops at its next turn.
    void stopReading() { m_stopRequested = true; }
    // How the read gives the event loop its turn (tests count the turns), and how long
    // it may work between two turns.
    void setYield(std::function<void()> yield) { m_yield = std::move(yield); }
    void setTimeSlice(int milliseconds) { m_timeSliceMs = milliseconds; }

    // The buttons of the window.
    void newGroup();
    void renameGroup();
    void deleteGroup();
    void addRecipient();
    void modifyRecipient();
    void deleteRecipient();
    void searchRecipient();
    void importRecipients();
    void exportRecipients();

    // The group list after a group was added, renamed or deleted; the main window's To
    // list follows them and keeps the group chosen there while it exists (under its
    // new name after a rename).
    void appendGroupName(const QString &name);
    // Refills the list without a selection and shows no group.
    void replaceGroupNames(const QStringList &names, const QString &renamedFrom = QString(),
                           const QString &renamedTo = QString());

signals:
    void groupNamesChanged();
    // The current group, the count, the reading state or the grid's enabled state.
    void stateChanged();
    // `maximum` is -1 while the group's size is still being counted.
    void progressChanged(int value, int maximum);
    // After a refused operation the group list takes the focus.
    void groupListFocusWanted();

private:
    bool groupChosen();
    bool groupHasRecipients();
    void showNoGroup();
    void setReading(bool reading);
    void recolour();

    RecipientDialogs &m_dialogs;
    QStringList m_groupNames;
    int m_currentIndex = -1;
    RecipientGridModel m_grid;
    int m_total = 0;
    bool m_reading = false;
    bool m_stopRequested = false;
    int m_progressValue = 0;
    int m_progressMaximum = 0;
    int m_timeSliceMs = 20;
    std::function<void()> m_yield;
    // The groups whose stored order could not be used, said so once.
    QSet<QString> m_droppedOrdersSaid;
};
