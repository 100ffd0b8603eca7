#pragma once

#include "recipients/GroupDatabase.h"

#include <QFile>
#include <QStringList>

#include <sqlcipher/sqlite3.h>

// A group whose rows cannot all be read: `total` recipients r0001@damaged.test and on,
// of which one page of [Emails] in the file is damaged the way a failing disk leaves
// it (bytes the cipher cannot authenticate), so that a walk over the group reads the
// first `readable` rows and then fails, while the group's index, which the count
// reads, is whole.
struct DamagedGroup
{
    qint64 id = 0;
    int total = 0;
    int readable = 0;
    // The address of a recipient whose row lies on the damaged page.
    QString unreadableEmail;
};

inline QString damagedGroupEmail(int i)
{
    return QStringLiteral("r%1@damaged.test").arg(i, 4, 10, QLatin1Char('0'));
}

// Turns over 32 bytes in the middle of `page` (counted from 1), as a failing disk
// leaves it; gives the bytes that stood there, for repairPage.
inline QByteArray damagePage(QFile &disk, qint64 page, qint64 pageSize)
{
    const qint64 offset = (page - 1) * pageSize + pageSize / 2;
    disk.seek(offset);
    const QByteArray original = disk.read(32);
    QByteArray damaged = original;
    for (char &byte : damaged)
        byte = char(~byte);
    disk.seek(offset);
    disk.write(damaged);
    disk.flush();
    return original;
}

inline void repairPage(QFile &disk, qint64 page, qint64 pageSize, const QByteArray &original)
{
    disk.seek((page - 1) * pageSize + pageSize / 2);
    disk.write(original);
    disk.flush();
}

// The rows a statement's steps give, with the engine's own calls and apart from the
// program's readers; *rc is the code of the step that ended the walk. `id`, where not
// negative, is bound to the statement's one parameter.
inline int countRows(sqlite3 *db, const QByteArray &sql, qint64 id, int *rc)
{
    sqlite3_stmt *statement = nullptr;
    int read = 0;
    *rc = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    if (*rc == SQLITE_OK) {
        if (id >= 0)
            sqlite3_bind_int64(statement, 1, id);
        while ((*rc = sqlite3_step(statement)) == SQLITE_ROW)
            ++read;
    }
    sqlite3_finalize(statement);
    return read;
}

// Adds the group `name` of `total` recipients to the database file, then damages one
// page of its rows. Gives a DamagedGroup with `readable` 0 when no page did.
inline DamagedGroup makeDamagedGroup(const QString &file, const QString &password,
                                     const QString &name, int total)
{
    DamagedGroup group;
    group.total = total;
    qint64 pageSize = 0;
    {
        GroupDatabase db = OpenGroupDatabase(file, password);
        db.InsertGroup(name);
        group.id = db.FindGroupId(name).id;
        db.BeginTransaction();
        for (int i = 1; i <= total; ++i) {
            QStringList fields{damagedGroupEmail(i), QStringLiteral("Mr."),
                               QStringLiteral("First %1").arg(i), QStringLiteral("Last %1").arg(i)};
            fields << QStringLiteral("Country") << QStringLiteral("State")
                   << QStringLiteral("A city of some length %1").arg(i)
                   << QStringLiteral("An address line long enough to fill pages %1").arg(i);
            db.InsertRecipient(group.id, fields);
        }
        db.CommitTransaction();
        pageSize = db.connection().query("PRAGMA page_size").Fields(QStringLiteral("page_size"))
                       .toLongLong();
    }
    QFile disk(file);
    if (pageSize <= 0 || !disk.open(QIODevice::ReadWrite))
        return group;
    const qint64 pages = disk.size() / pageSize;
    // The group's rows fill the file's later pages; one from their middle on.
    for (qint64 page = pages / 2; page <= pages; ++page) {
        const QByteArray original = damagePage(disk, page, pageSize);
        GroupDatabase db = OpenGroupDatabase(file, password);
        int indexEnd = 0, rowsEnd = 0;
        const int counted = countRows(db.connection().db(),
                                      "SELECT [G-Email] FROM [Emails] WHERE [G-ID] = ?",
                                      group.id, &indexEnd);
        const int read = countRows(db.connection().db(),
                                   "SELECT [G-Email], [G-Address1] FROM [Emails] WHERE [G-ID] = ?",
                                   group.id, &rowsEnd);
        db.Close();
        if (indexEnd == SQLITE_DONE && counted == total && rowsEnd != SQLITE_DONE && read > 0
            && read < total) {
            group.readable = read;
            group.unreadableEmail = damagedGroupEmail(read + 1);
            return group;
        }
        repairPage(disk, page, pageSize, original);
    }
    return group;
}

// Damages one page of `table` in the database file so that a walk over all of its rows
// reads some and then fails; the number it reads, 0 when no page did.
inline int damageTable(const QString &file, const QString &password, const QByteArray &table)
{
    qint64 pageSize = 0;
    {
        GroupDatabase db = OpenGroupDatabase(file, password);
        pageSize = db.connection().query("PRAGMA page_size").Fields(QStringLiteral("page_size"))
                       .toLongLong();
    }
    QFile disk(file);
    if (pageSize <= 0 || !disk.open(QIODevice::ReadWrite))
        return 0;
    const qint64 pages = disk.size() / pageSize;
    for (qint64 page = 2; page <= pages; ++page) {
        const QByteArray original = damagePage(disk, page, pageSize);
        int read = 0;
        int rc = SQLITE_OK;
        {
            GroupDatabase db = OpenGroupDatabase(file, password);
            read = countRows(db.connection().db(), "SELECT * FROM [" + table + "]", -1, &rc);
        }
        if (rc != SQLITE_DONE && rc != SQLITE_OK && read > 0)
            return read;
        repairPage(disk, page, pageSize, original);
    }
    return 0;
}
