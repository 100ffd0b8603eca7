#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The program itself, started twice under one user: the second start ends at once,
// without a message, and leaves the first running.
class ProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void secondStartEndsSilently()
    {
        QTemporaryDir home;
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                           | QFileDevice::ExeOwner);
        const QString config = home.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config));
        {
            // No tip dialog, so that the first copy reaches its main window's loop.
            QFile ini(config + QStringLiteral("/Postrider Lindel.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Options]\nTips=0\n");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        const QString program = QStringLiteral(POSTRIDER_PROGRAM_DIR "/postrider");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // The data folder comes after the checks and the lock; its History folder
        // means the first copy has passed them all.
        const QString history = home.filePath(
            QStringLiteral("data/Brisvane/Postrider Lindel/History"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(history).isDir(), 30000);
        QVERIFY(QFileInfo(home.filePath(QStringLiteral("data/Brisvane/Postrider Lindel/"
                                                       "Group.mdb"))).isFile());

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());

        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        if (!first.waitForFinished(10000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
