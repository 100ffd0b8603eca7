/*
 * Checks that the data folder and the temporary folder land where they should and that Folders
 * makes them open to their owner alone. The data folder test removes the real folders under HOME
 * and XDG_DATA_HOME first, so initTestCase skips the whole run unless both variables point into a
 * test environment. The home fallback is reached by overriding the application data folder with an
 * empty name, which is state shared by all callers of Folders and is put back at the end of the
 * row.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Gives the permission bits with setuid, setgid and sticky included, or -1 when stat fails, so a
// missing folder can't pass for one with mode 0700.
int mode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                  : -1;
}
} // namespace

class FoldersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test removes and creates folders under HOME and XDG_DATA_HOME: only in
        // the private ones that ctest gives it, never in a real user's.
        if (!qEnvironmentVariable("HOME").contains("/tests/home/")
            || !qEnvironmentVariableIsSet("XDG_DATA_HOME"))
            QSKIP("run through ctest, which gives the test folders of its own");
    }

    void dataFolder_data()
    {
        QTest::addColumn<bool>("systemNamesOne");
        QTest::addColumn<QString>("expected");
        QTest::newRow("under the XDG data folder")
            << true << qEnvironmentVariable("XDG_DATA_HOME") + "/Brisvane/Postrider Lindel/";
        QTest::newRow("home fallback") << false << QDir::homePath() + "/Application Data/";
    }

    void dataFolder()
    {
        QFETCH(bool, systemNamesOne);
        QFETCH(QString, expected);
        // Both possible places are cleared, so the folder and its mode come from the call under
        // test and not from an earlier row or run.
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Brisvane").removeRecursively();
        QDir(QDir::homePath() + "/Application Data").removeRecursively();
        if (!systemNamesOne)
            Folders::setApplicationDataFolder(QString());

        QCOMPARE(Folders::createDataFolder(), expected);
        const QFileInfo info(expected);
        QVERIFY(info.isDir());
        QCOMPARE(mode(expected), 0700);
        // A second start finds it and changes nothing.
        QCOMPARE(Folders::createDataFolder(), expected);
        Folders::resetApplicationDataFolder();
    }

    void tempFolderIsPrivate()
    {
        QTemporaryDir dir;
        // Temp does not exist yet inside the temporary directory, so its 0700 comes from Folders
        // and not from QTemporaryDir.
        Folders::setTempFolder(dir.filePath("Temp"));
        const QString temp = Folders::tempFolder();
        QCOMPARE(temp, dir.filePath("Temp") + "/");
        QCOMPARE(mode(temp), 0700);
    }

    void withSlash_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("adds") << "/a/b" << "/a/b/";
        QTest::newRow("keeps") << "/a/b/" << "/a/b/";
        // A slash added to an empty name would turn "no folder" into the root folder.
        QTest::newRow("empty stays empty") << "" << "";
    }

    void withSlash()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QCOMPARE(Folders::withSlash(folder), expected);
    }
};

QTEST_GUILESS_MAIN(FoldersTest)
#include "tst_folders.moc"
