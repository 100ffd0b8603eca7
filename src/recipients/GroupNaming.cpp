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
    const QString lower = name.toLower();
    for (const QString &listed : m_manager.groupNames()) {
        if (listed.toLower() == lower)
            return refuse(QStringLiteral("A Group with the name you specified already exists. "
                                         "Specify a different name."),
                          Outcome::Refused);
    }
    if (m_mode == Mode::New)
        addGroup(name);
    else
        renameGroup(name);
    return Outcome::Done;
}

void GroupNaming::addGroup(const QString &name)
{
    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        Platform::prompts().messageBox(
            db.OpenFailureMessage(QStringLiteral("The group has not been created.")),
            MessageIcon::Exclamation);
        return;
    }
    if (!db.InsertGroup(name))
        return; // not stored: no list shows it
    db.Close();
    m_manager.appendGroupName(name);
}

void GroupNaming::renameGroup(const QString &name)
{
    GroupDatabase db = OpenGroupDatabase();
    if (!db.isOpen()) {
        Platform::prompts().messageBox(
            db.OpenFailureMessage(QStringLiteral("The group has not been renamed.")),
            MessageIcon::Exclamation);
        return;
    }
    const QString oldName = m_manager.currentGroup();
    if (!db.RenameGroup(name, oldName))
        return; // the table is unchanged, and so are the lists and the manager
    QString failure;
    const QStringList names = db.GroupNames(&failure);
    db.Close();
    m_manager.replaceGroupNames(names, oldName, name);
    if (!failure.isEmpty())
        Platform::prompts().messageBox(
            db.ReadFailureMessage(failure, QStringLiteral("Not every group can be listed.")),
            MessageIcon::Exclamation);
}
