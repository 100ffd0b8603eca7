/*
 * Checks that a save either puts the new content in place or fails with the old content whole: in
 * a normal folder, on a full disk, over a protected file and through links. Existing files are set
 * up with plain QFile calls, so the set-up does not rest on the code being tested. Several tests
 * run once per Sync mode, as both have to keep the same promises. A streamed file, written piece
 * by piece, has to stop at its first failure instead. The full disk parts are skipped where no
 * such disk can be mounted.
 */
#include "support/FullDisk.h"

#include "platform/FileSave.h"
#include "platform/StreamedFile.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one; with empty bytes
// instead, the check for an emptied file would pass on a missing file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// flush() hands the buffered bytes to the system, so a write that fails there counts as a failure
// too.
bool writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

const QByteArray OldDocument = "<html><head><title>Newsletter</title></head>"
                               "<body><p>The newsletter of March, 145 bytes long.</p></body></html>";

} // namespace

class FileSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheFile_data()
    {
        QTest::addColumn<bool>("scratch");
        QTest::newRow("durable") << false;
        QTest::newRow("scratch") << true;
    }

    void replacesTheFile()
    {
        QFETCH(bool, scratch);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter.htm"));
        QVERIFY(writePlain(path, OldDocument));
        const QByteArray longer(300000, 'n');
        const FileSave::Result saved = FileSave::write(
            path, longer, scratch ? FileSave::Sync::Scratch : FileSave::Sync::Durable);
        QVERIFY2(saved.ok, qPrintable(saved.error));
        QCOMPARE(fileBytes(path), longer);
        // Saving nothing over 300000 bytes has to leave 0 bytes, with no tail of the earlier
        // content.
        QVERIFY(FileSave::write(path, QByteArray()));
        QCOMPARE(fileBytes(path), QByteArray());
        // Nothing is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"letter.htm"});
    }

    // The fault seen on a full disk: an empty file left behind a save that said
    // it had worked. The old file stays whole and the reason is the system's.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        // 145 bytes fit in a write buffer, so the failure may only show when it is flushed; 100000
        // bytes can already fail during the write.
        QTest::newRow("a small document") << 145;
        QTest::newRow("bigger than a write buffer") << 100000;
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(int, size);
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath(QStringLiteral("letter.htm"));
        // The old file needs space of its own, so it is written before the disk is filled.
        QVERIFY(writePlain(path, OldDocument));
        QVERIFY(disk.fill());

        const FileSave::Result saved = FileSave::write(path, QByteArray(size, 'x'));
        QVERIFY(!saved.ok);
        QCOMPARE(saved.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QCOMPARE(fileBytes(path), OldDocument);
        // Emptied first so that the listing shows only what the save left.
        disk.empty();
        // Hidden files are listed too, so a temporary file with a leading dot would show up.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"letter.htm"});
    }

    void protectedFileStays_data()
    {
        QTest::addColumn<bool>("scratch");
        QTest::newRow("durable") << false;
        QTest::newRow("scratch") << true;
    }

    // Replacing by a rename would get past a write-protected file, even for root.
    void protectedFileStays()
    {
        QFETCH(bool, scratch);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.htm"));
        QVERIFY(writePlain(path, OldDocument));
        // A rename asks for write permission on the folder and not on the file, so this mode alone
        // would not stop one; the save has to look at the file itself.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        const FileSave::Result saved = FileSave::write(
            path, "new", scratch ? FileSave::Sync::Scratch : FileSave::Sync::Durable);
        QVERIFY(!saved.ok);
        QVERIFY(!saved.error.isEmpty());
        QCOMPARE(fileBytes(path), OldDocument);

        const FileSave::Result folder = FileSave::write(dir.path(), "new");
        QVERIFY(!folder.ok);
        QVERIFY(!folder.error.isEmpty());
    }

    void missingFolderIsSaid()
    {
        QTemporaryDir dir;
        const FileSave::Result saved =
            FileSave::write(dir.filePath(QStringLiteral("gone/letter.htm")), "text");
        QVERIFY(!saved.ok);
        QVERIFY(!saved.error.isEmpty());
    }

    void links_data()
    {
        QTest::addColumn<bool>("scratch");
        QTest::newRow("durable") << false;
        QTest::newRow("scratch") << true;
    }

    // A name from a message is never written through a link: the save fails and
    // the link's target stays as it was. A name the user chose follows the link.
    void links()
    {
        QFETCH(bool, scratch);
        const FileSave::Sync sync = scratch ? FileSave::Sync::Scratch : FileSave::Sync::Durable;
        // Two folders, so that a write through the link would land visibly outside the one being
        // saved to.
        QTemporaryDir outside;
        QTemporaryDir dir;
        const QString target = outside.filePath(QStringLiteral("notes.txt"));
        QVERIFY(writePlain(target, OldDocument));
        const QString link = dir.filePath(QStringLiteral("sym.txt"));
        QVERIFY(QFile::link(target, link));

        const FileSave::Result refused =
            FileSave::write(link, "attachment", sync, FileSave::Links::Refuse);
        QVERIFY(!refused.ok);
        QVERIFY(refused.error.contains(QStringLiteral("symbolic link")));
        QCOMPARE(fileBytes(target), OldDocument);
        // A rename over the link would leave the target alone but put a file in the link's place,
        // so the link is checked as well.
        QVERIFY(QFileInfo(link).isSymLink());

        // A link that leads nowhere yet is not written through either.
        const QString dangling = dir.filePath(QStringLiteral("later.txt"));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("later.txt")), dangling));
        // exists() is false for a dangling link, so a check by existence alone would miss it and
        // create the file outside.
        QVERIFY(!FileSave::write(dangling, "attachment", sync, FileSave::Links::Refuse).ok);
        QVERIFY(!QFileInfo::exists(outside.filePath(QStringLiteral("later.txt"))));

        QVERIFY(FileSave::write(link, "the user's own", sync).ok);
        QCOMPARE(fileBytes(target), QByteArray("the user's own"));
    }

    // New files: a taken name fails, a link of that name is never followed, and one
    // folder sync puts them all on disk.
    void newFilesAndOneFolderSync()
    {
        QTemporaryDir outside;
        QTemporaryDir dir;
        const QString target = outside.filePath(QStringLiteral("notes.txt"));
        QVERIFY(writePlain(target, OldDocument));
        QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("sym.txt"))));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("gone.txt")),
                            dir.filePath(QStringLiteral("gone.txt"))));
        QVERIFY(writePlain(dir.filePath(QStringLiteral("taken.txt")), "old"));

        FileSave::FolderSync folder(dir.path());
        QVERIFY(FileSave::writeNew(dir.filePath(QStringLiteral("new.txt")), "new").ok);
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("new.txt"))), QByteArray("new"));
        const FileSave::Result link = FileSave::writeNew(dir.filePath(QStringLiteral("sym.txt")), "x");
        QVERIFY(!link.ok);
        QVERIFY(link.error.contains(QStringLiteral("symbolic link")));
        // Although the link's target does not exist, the name is taken by the link itself.
        QVERIFY(!FileSave::writeNew(dir.filePath(QStringLiteral("gone.txt")), "x").ok);
        QVERIFY(!FileSave::writeNew(dir.filePath(QStringLiteral("taken.txt")), "x").ok);
        QCOMPARE(fileBytes(target), OldDocument);
        QVERIFY(!QFileInfo::exists(outside.filePath(QStringLiteral("gone.txt"))));
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("taken.txt"))), QByteArray("old"));
        QVERIFY(folder.sync().ok);

        // Making a FolderSync for a missing folder reports nothing here; the failure comes from
        // sync().
        FileSave::FolderSync missing(dir.filePath(QStringLiteral("no such folder")));
        QVERIFY(!missing.sync().ok);
    }

    // A streamed file holds every piece handed over, with no close; on a full disk
    // its first failing write is said and nothing after it is taken.
    void streamedFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.txt"));
        StreamedFile file;
        QVERIFY(file.open(path));
        QVERIFY(file.append("one\r\n"));
        QVERIFY(file.append("two\r\n"));
        // Read while the file is still open: each append has to reach the system before it
        // returns.
        QCOMPARE(fileBytes(path), QByteArray("one\r\ntwo\r\n"));
        QVERIFY(file.sync());
        QVERIFY(file.close());

        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        StreamedFile full;
        QVERIFY(full.open(disk.filePath(QStringLiteral("report.txt"))));
        QVERIFY(full.append("first line\r\n"));
        QVERIFY(disk.fill());
        QVERIFY(!full.append(QByteArray(8192, 'y')));
        QCOMPARE(full.errorString(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
        disk.empty();
        // There is room again, but the failure sticks: taking a later piece would leave a gap in
        // the report. close() fails as well, for a caller that looked at nothing else.
        QVERIFY(!full.append("later\r\n"));
        QVERIFY(!full.close());
    }
};

QTEST_GUILESS_MAIN(FileSaveTest)
#include "tst_filesave.moc"
