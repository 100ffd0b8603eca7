#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The program itself, started twice under one user: the second start ends at once,
// without a message, and leaves the first running, also when it comes from another
// session (its own runtime and temporary folders, as under su or ssh) on the same data
// folder. A copy on a data folder of its own runs beside the first.
class ProgramTest : public QObject
{
    Q_OBJECT

private slots:
    void secondStartEndsSilently_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("same session") << "";
        QTest::newRow("other session") << "session";
        QTest::newRow("other data folder") << "data";
    }

    void secondStartEndsSilently()
    {
        QFETCH(QString, second);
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

        QProcessEnvironment secondEnv = env;
        const QString other = home.filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                         | QFileDevice::ExeOwner);
        if (second == QLatin1String("session")) {
            secondEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), other);
            secondEnv.insert(QStringLiteral("TMPDIR"), other);
        } else if (second == QLatin1String("data")) {
            secondEnv.insert(QStringLiteral("XDG_DATA_HOME"), other);
        }
        QProcess copy;
        copy.setProcessEnvironment(secondEnv);
        copy.start(program, {});
        if (second == QLatin1String("data")) {
            QTRY_VERIFY_WITH_TIMEOUT(
                QFileInfo(other + QStringLiteral("/Brisvane/Postrider Lindel/History")).isDir(),
                30000);
            QVERIFY(!copy.waitForFinished(2000));
            stop(copy);
        } else {
            QVERIFY(copy.waitForFinished(20000));
            QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
            QCOMPARE(copy.exitCode(), 0);
            QCOMPARE(copy.readAllStandardOutput(), QByteArray());
        }

        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

private:
    static void stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_program.moc"
