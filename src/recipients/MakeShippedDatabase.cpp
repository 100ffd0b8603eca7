// Build step: turns the schema into the shipped, encrypted "Group.mdb" with the same
// password default and collation as the program, so the two can never disagree.
//   postrider_make_group_mdb <schema.sql> <Group.mdb>

#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "recipients/GroupDatabase.h"
#include "recipients/SqlCipherConnection.h"

#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <schema.sql> <Group.mdb>\n", argv[0]);
        return 2;
    }
    QFile schema(QString::fromLocal8Bit(argv[1]));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray sql = schema.readAll();

    // Only the built-in default counts here, never the settings of whoever builds.
    MemorySettingsStore settings;
    Platform::setSettings(&settings);

    const QString target = QString::fromLocal8Bit(argv[2]);
    const QString work = target + QStringLiteral(".new");
    QFile::remove(work);
    {
        SqlCipherConnection db = SqlCipherConnection::open(work, GroupDatabase::password(),
                                                           SqlCipherConnection::OpenMode::Create);
        // Shipped as one self-contained file; each copy turns WAL on when it is opened.
        if (!db.isOpen() || !db.executeScript(sql)
            || !db.executeScript("PRAGMA journal_mode=DELETE; VACUUM;")) {
            std::fprintf(stderr, "cannot build %s from %s\n", argv[2], argv[1]);
            QFile::remove(work);
            return 1;
        }
    }
    QFile::remove(target);
    if (!QFile::rename(work, target)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    Platform::setSettings(nullptr);
    return 0;
}
