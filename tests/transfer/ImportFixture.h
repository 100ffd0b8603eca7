#pragma once

#include "recipients/GroupDatabaseFixture.h"

#include "platform/Folders.h"
#include "platform/ScriptedPrompts.h"
#include "recipients/DialogResults.h"
#include "recipients/RecipientColumns.h"
#include "transfer/ImportReport.h"

#include <QFile>
#include <QStringList>

// A data folder with a fresh Group.mdb holding the empty group "Friends", a private
// temporary folder for the report, scripted prompts and a cleared ImportDone.
class ImportFixture : public GroupDatabaseFixture
{
public:
    ImportFixture()
    {
        Folders::setTempFolder(dir.filePath(QStringLiteral("temp")));
        Platform::setPrompts(&prompts);
        ImportDone = false;
        GroupDatabase db = OpenGroupDatabase();
        groupId = addGroup(db, QStringLiteral("Friends"));
    }
    ~ImportFixture()
    {
        Platform::setPrompts(nullptr);
        Folders::setTempFolder(QString());
    }

    // A file of the bytes given, in the data folder's neighbourhood; its path.
    QString file(const QByteArray &bytes, const QString &name = QStringLiteral("import.txt"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }

    static QByteArray report()
    {
        QFile f(ImportReport::fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The record lines of the report, between its head and its end lines.
    static QStringList reportRecords()
    {
        const QStringList lines = QString::fromUtf8(report()).split(QStringLiteral("\r\n"));
        const qsizetype end = lines.indexOf(QString(), 3);
        return lines.mid(3, end < 0 ? -1 : end - 3);
    }

    // A column of the group's rows in the order they were stored; Null reads as
    // "<null>".
    QStringList column(const QString &name = QStringLiteral("G-Email"), qint64 group = 0) const
    {
        GroupDatabase db = OpenGroupDatabase();
        RecordSet rows = db.connection().query(
            "SELECT * FROM [Emails] WHERE [G-ID] = ? ORDER BY [ID]", {group ? group : groupId});
        QStringList values;
        for (; !rows.Eof(); rows.MoveNext()) {
            const QVariant v = rows.Fields(name);
            values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return values;
    }

    ScriptedPrompts prompts;
    qint64 groupId = 0;
};
