#pragma once

#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "recipients/GroupDatabase.h"

#include <QFile>
#include <QTemporaryDir>

// A data folder holding a fresh copy of the shipped Group.mdb, with settings in memory,
// the way start-up leaves things for every operation.
class GroupDatabaseFixture
{
public:
    GroupDatabaseFixture()
    {
        Platform::setSettings(&settings);
        Folders::setDataFolder(dir.path());
        QFile::copy(QStringLiteral(POSTRIDER_PROGRAM_DIR "/Group.mdb"), fileName());
        QFile::setPermissions(fileName(), QFile::ReadOwner | QFile::WriteOwner);
    }
    ~GroupDatabaseFixture()
    {
        Platform::setSettings(nullptr);
        Folders::setDataFolder(QString());
    }

    QString fileName() const { return GroupDatabase::fileName(); }

    // A group and its id.
    qint64 addGroup(GroupDatabase &db, const QString &name, const QVariant &sortSql = {})
    {
        db.InsertGroup(name);
        if (!sortSql.isNull())
            db.connection().execute("UPDATE [Groups] SET [SortSQL] = ? WHERE [GroupName] = ?",
                                    {sortSql, name});
        return db.FindGroupId(name).id;
    }

    // A group stored as an older version could: its name checked against no other.
    static qint64 addGroupUnchecked(GroupDatabase &db, const QString &name)
    {
        if (!db.connection().execute("INSERT INTO [Groups] ([GroupName]) VALUES (?)", {name}))
            return 0;
        return db.connection().lastInsertId();
    }

    // A stored order of a call whose cost is the product of two lengths: over two
    // address lines of 200,000 characters one call works for minutes.
    static QString costlyOrder()
    {
        return QStringLiteral("ltrim([G-Address1], [G-Address2])");
    }

    // A stored order of one call of glob that backtracks for minutes over two hundred
    // letters.
    static QString backtrackingOrder()
    {
        return QStringLiteral("glob('*a*a*a*a*a*a*b', '%1')").arg(QString(200, u'a'));
    }

    // `rows` recipients z0000@slow.test and on, stored in reverse: the database's order
    // (by address) is not the order they were added in. Their addresses in that order.
    QStringList addRecipients(GroupDatabase &db, qint64 groupId, int rows)
    {
        QStringList emails;
        db.BeginTransaction();
        for (int i = rows - 1; i >= 0; --i) {
            const QString email = QStringLiteral("z%1@slow.test").arg(i, 4, 10, QLatin1Char('0'));
            QStringList fields(18, QString(QLatin1String("")));
            fields[0] = email;
            fields[7] = QStringLiteral("An address line of fifty characters or so, %1").arg(i);
            db.InsertRecipient(groupId, fields);
            emails.prepend(email);
        }
        db.CommitTransaction();
        return emails;
    }

    static QStringList walk(RecordSet rows, const QString &column = QStringLiteral("G-Email"))
    {
        QStringList values;
        while (!rows.Eof()) {
            values.append(rows.Fields(column).toString());
            rows.MoveNext();
        }
        rows.Close();
        return values;
    }

    QTemporaryDir dir;
    MemorySettingsStore settings;
};
