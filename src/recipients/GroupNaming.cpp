#include "recipients/GroupNaming.h"

#include "platform/Platform.h"
#include "platform/UserPrompts.h"
#include "recipients/GroupDatabase.h"
#include "recipients/GroupManager.h"

GroupNaming::GroupNaming(Mode mode, GroupManager &manager) : m_mode(mode), m_manager(manager)
{
}

QString GroupNaming::caption() const
{
    return m_mode == Mode::New ? QStringLiteral("New Group") : QStringLiteral("Rename Group");
}

QString GroupNaming::label() const
{
    return m_mode == Mode::New ? QStringLiteral("Name :") : QStringLiteral("New Name :");
}

int GroupNaming::maxLength() const
{
    return m_mode == Mode::New ? 128 : 32767;
}

QString GroupNaming::initialName() const
{
    return m_mode == Mode::New ? QString() : m_manager.currentGroup();
}

GroupNaming::Outcome GroupNaming::refuse(const QString &message, Outcome outcome)
{
    Platform::prompts().messageBox(message, MessageIcon::Exclamation);
    return outcome;
}

GroupNaming::Outcome GroupNaming::accept(const QString &name)
{
    if (name.isEmpty())
        return refuse(QStringLiteral("Please enter a name."), Outcome::RefusedFocusName);
    if (m_mode == Mode::Rename && name == m_manager.currentGroup())
        return refuse(QStringLiteral("You didn't modify the group name."), Outcome::Refused);
    if (name.front() == u' ')
        return refuse(QStringLiteral("Group name cannot begin with space."),
                      Outcome::RefusedFocusName);
    if (name.back() == u' ')
        return refuse(QStringLiteral("Group name cannot end with space."),
                      Outcome::RefusedFocusName);
    // Whether another group holds the name is asked of the database, in the statement
    // that stores it: the lists may be older than the table.
    return m_mode == Mode::New ? addGroup(name) : renameGroup(name);
}

GroupNaming::Outcome GroupNaming::refuseTakenName()
{
    return refuse(QStringLiteral("A Group with the name you specified already exists. "
                                 "Specify a different name."),
                  Outcome::Refused);
}

GroupNaming::Outcome GroupNaming::addGroup(const QString &name)
{
    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        Platform::prompts().messageBox(
            db.OpenFailureMessage(QStringLiteral("The group has not been created.")),
            MessageIcon::Exclamation);
        return Outcome::Done;
    }
    bool taken = false;
    if (!db.InsertGroup(name, &taken)) {
        // Not stored: no list shows it.
        return taken ? refuseTakenName() : Outcome::Done;
    }
    db.Close();
    m_manager.appendGroupName(name);
    return Outcome::Done;
}

GroupNaming::Outcome GroupNaming::renameGroup(const QString &name)
{
    const QString notRenamed = QStringLiteral("The group has not been renamed.");
    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        Platform::prompts().messageBox(db.OpenFailureMessage(notRenamed),
                                       MessageIcon::Exclamation);
        return Outcome::Done;
    }
    const QString oldName = m_manager.currentGroup();
    const GroupLookup group = db.FindGroupId(oldName);
    if (!group.failure.isEmpty()) {
        Platform::prompts().messageBox(db.ReadFailureMessage(group.failure, notRenamed),
                                       MessageIcon::Exclamation);
        return Outcome::Done;
    }
    bool taken = false;
    if (group.id != 0 && !db.RenameGroup(group.id, name, &taken)) {
        // The table is unchanged, and so are the lists and the manager.
        return taken ? refuseTakenName() : Outcome::Done;
    }
    QString failure;
    const QStringList names = db.GroupNames(&failure);
    db.Close();
    m_manager.replaceGroupNames(names, oldName, name);
    if (!failure.isEmpty())
        Platform::prompts().messageBox(
            db.ReadFailureMessage(failure, QStringLiteral("Not every group can be listed.")),
            MessageIcon::Exclamation);
    return Outcome::Done;
}
