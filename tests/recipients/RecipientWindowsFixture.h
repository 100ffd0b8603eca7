#pragma once

#include "GroupDatabaseFixture.h"

#include "platform/ScriptedPrompts.h"
#include "recipients/DialogResults.h"
#include "recipients/GroupManager.h"
#include "recipients/RecipientColumns.h"
#include "recipients/RecipientDialogs.h"
#include "recipients/ToGroupList.h"

#include <QStringList>

#include <functional>

// The main window's To list as a plain list of names.
class FakeToGroupList : public ToGroupList
{
public:
    void clear() override
    {
        names.clear();
        current = -1;
    }
    void append(const QString &groupName) override { names << groupName; }
    void select(const QString &groupName) override
    {
        current = groupName.isEmpty() ? -1 : int(names.indexOf(groupName));
    }
    QString currentText() const override { return current < 0 ? QString() : names[current]; }

    QStringList names;
    int current = -1;
};

// The dialogs of the chain, answered by the test: each records that it was opened and
// runs what the test put in its place (nothing by default).
class ScriptedRecipientDialogs : public RecipientDialogs
{
public:
    using Script = std::function<void(GroupManager &)>;
    using ModifyScript = std::function<void(GroupManager &, RecipientGridModel &)>;

    void showGroupNew(GroupManager &m) override { run("GroupNew", groupNew, m); }
    void showGroupRename(GroupManager &m) override { run("GroupRename", groupRename, m); }
    void showRecipientAdd(GroupManager &m) override { run("RecipientAdd", add, m); }
    void showRecipientModify(GroupManager &m, RecipientGridModel &source) override
    {
        opened << QStringLiteral("RecipientModify");
        if (modify)
            modify(m, source);
    }
    void showRecipientSearch(GroupManager &m) override { run("RecipientSearch", search, m); }
    void showRecipientImport(GroupManager &m) override { run("RecipientImport", import, m); }
    void showRecipientExport(GroupManager &m) override { run("RecipientExport", exportTo, m); }

    Script groupNew, groupRename, add, search, import, exportTo;
    ModifyScript modify;
    QStringList opened;

private:
    void run(const char *name, const Script &script, GroupManager &m)
    {
        opened << QString::fromLatin1(name);
        if (script)
            script(m);
    }
};

// A copy of the shipped database in a data folder of its own, scripted prompts, a fake
// To list and cleared dialog results: what every recipient window test starts from.
class RecipientWindowsFixture : public GroupDatabaseFixture
{
public:
    RecipientWindowsFixture()
    {
        Platform::setPrompts(&prompts);
        mainToGroupList() = &to;
        RecipientAdded = RecipientModified = ImportDone = false;
        SavedFirstName.clear();
        SavedLastName.clear();
        SavedEmail.clear();
    }
    ~RecipientWindowsFixture()
    {
        mainToGroupList() = nullptr;
        Platform::setPrompts(nullptr);
    }

    // Eighteen texts in record order, with the e-mail and the names filled in.
    static QStringList record(const QString &email, const QString &first = {},
                              const QString &last = {})
    {
        QStringList fields(RecipientColumnCount, QString(QLatin1String("")));
        fields[0] = email;
        fields[2] = first;
        fields[3] = last;
        return fields;
    }

    qint64 group(const QString &name, const QVariant &sortSql = {})
    {
        GroupDatabase db = OpenGroupDatabase();
        return addGroup(db, name, sortSql);
    }

    void addRecipient(qint64 groupId, const QString &email, const QString &first = {},
                      const QString &last = {})
    {
        GroupDatabase db = OpenGroupDatabase();
        db.InsertRecipient(groupId, record(email, first, last));
    }

    // Where the delete tests start: "Friends" holds a@, b@ and c@example.com, and "Other"
    // holds b@example.com too, which a deletion in Friends must leave alone.
    struct FriendsAndOther
    {
        qint64 friends;
        qint64 other;
    };
    FriendsAndOther friendsAndOther()
    {
        const qint64 friends = group(QStringLiteral("Friends"));
        for (const char *e : {"a@example.com", "b@example.com", "c@example.com"})
            addRecipient(friends, QString::fromLatin1(e));
        const qint64 other = group(QStringLiteral("Other"));
        addRecipient(other, QStringLiteral("b@example.com"));
        return {friends, other};
    }

    // Recipients r0@example.com, r1@example.com, ... written in one transaction.
    void addNumberedRecipients(qint64 groupId, int count)
    {
        GroupDatabase db = OpenGroupDatabase();
        db.BeginTransaction();
        for (int i = 0; i < count; ++i)
            db.InsertRecipientAddress(groupId, QStringLiteral("r%1@example.com").arg(i));
        db.CommitTransaction();
    }

    // The stored addresses of a group, in the database's order.
    QStringList emails(qint64 groupId)
    {
        GroupDatabase db = OpenGroupDatabase();
        return walk(db.connection().query(
            "SELECT [G-Email] FROM [Emails] WHERE [G-ID] = ? ORDER BY [ID]", {groupId}));
    }

    // Makes every statement of one kind on a table fail, as a full disk or a locked
    // file would.
    void failOn(const char *action, const char *table)
    {
        GroupDatabase db = OpenGroupDatabase();
        db.connection().executeScript(QByteArray("CREATE TRIGGER [Fail") + action + table
                                      + "] BEFORE " + action + " ON [" + table
                                      + "] BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }

    ScriptedPrompts prompts;
    FakeToGroupList to;
    ScriptedRecipientDialogs dialogs;
};
