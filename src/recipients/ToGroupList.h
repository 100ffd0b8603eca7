#pragma once

#include <QString>

// The main window's To list (MainForm.ToComboBox) as the recipient windows see it:
// deleting, creating or renaming a group rebuilds or extends it.
class ToGroupList
{
public:
    virtual ~ToGroupList() = default;

    virtual void clear() = 0;
    virtual void append(const QString &groupName) = 0;
    // Selects the entry of that name; none (an empty To) when no entry has it.
    virtual void select(const QString &groupName) = 0;
    virtual QString currentText() const = 0;
};

// The main window's To list, set by the main window at its load; null before (and in
// tests that do not install a fake), in which case the recipient windows skip it.
inline ToGroupList *&mainToGroupList()
{
    static ToGroupList *list = nullptr;
    return list;
}
