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
