#pragma once

#include <QString>

class GroupManager;

// What the New Group and Rename Group dialog decides: the checks of a group name in
// their fixed order, then the insert or the rename and bringing the manager's group
// list and the main window's To list into step with the table.
class GroupNaming
{
public:
    enum class Mode { New, Rename };
    enum class Outcome {
        Done,              // stored (or the database failed silently): close the dialog
        Refused,           // a check failed; the dialog stays open
        RefusedFocusName,  // the same, and the name box takes the focus
    };

    GroupNaming(Mode mode, GroupManager &manager);

    Mode mode() const { return m_mode; }
    QString caption() const;
    QString label() const;
    // 128 for a new name; a rename sets no limit.
    int maxLength() const;
    // The name box at load: empty, or the manager's current group for a rename.
    QString initialName() const;

    Outcome accept(const QString &name);

private:
    Outcome refuse(const QString &message, Outcome outcome);
    Outcome refuseTakenName();
    Outcome addGroup(const QString &name);
    Outcome renameGroup(const QString &name);

    Mode m_mode;
    GroupManager &m_manager;
};
