#include "platform/DesktopOpener.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Scripted answers to questions, the real desktop for opening.
class DesktopPrompts : public ScriptedPrompts
{
public:
    void openWithDefaultProgram(const QString &pathOrUrl, std::function<void()> failed) override
    {
        DesktopOpener::open(pathOrUrl, std::move(failed));
    }
};

// The desktop's opener as the program runs it: a stand-in xdg-open on the PATH
// answers as the real one does when it finds a program, or none.
class DesktopOpenerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_bin;
    QByteArray m_path;

    void installOpener(const QByteArray &body)
    {
        QFile script(m_bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n" + body + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                              | QFileDevice::ExeOwner);
    }

private slots:
    void initTestCase()
    {
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
    }

    void cleanupTestCase() { qputenv("PATH", m_path); }

    void verdictOfTheOpener_data()
    {
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<bool>("fails");
        QTest::newRow("no program for it") << QByteArray("exit 3") << true;
        QTest::newRow("opened and ended") << QByteArray("exit 0") << false;
        // xdg-open's fallbacks can take seconds before they give up.
        QTest::newRow("fails after 5 s") << QByteArray("sleep 5; exit 4") << true;
        QTest::newRow("killed") << QByteArray("kill -9 $$") << true;
    }

    // The opener is watched to its exit, however late, while the caller goes on.
    void verdictOfTheOpener()
    {
        QFETCH(QByteArray, opener);
        QFETCH(bool, fails);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Preview.eml"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString ended = dir.filePath(QStringLiteral("ended"));
        // The opener is handed the file's own path.
        installOpener("echo \"$1\" > '" + QFile::encodeName(dir.filePath("asked")) + "'; "
                      + "trap \"touch '" + QFile::encodeName(ended) + "'\" EXIT; " + opener);
        int failures = 0;
        DesktopOpener::open(file, [&failures] { ++failures; });
        QCOMPARE(failures, 0);  // returned before the opener's verdict
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ended) || (fails && failures > 0), 15000);
        // The exit is seen a moment after the opener's last act.
        if (fails)
            QTRY_COMPARE_WITH_TIMEOUT(failures, 1, 15000);
        else
            QTest::qWait(200);
        QCOMPARE(failures, fails ? 1 : 0);
        QFile asked(dir.filePath(QStringLiteral("asked")));
        QVERIFY(asked.open(QIODevice::ReadOnly));
        QCOMPARE(asked.readAll().trimmed(), QFile::encodeName(file));
    }

    // A program found keeps the opener running as long as it runs: no failure,
    // and none when it ends well later.
    void openerStillRunningIsNoFailure()
    {
        QTemporaryDir dir;
        const QByteArray running = QFile::encodeName(dir.filePath("running"));
        const QByteArray release = QFile::encodeName(dir.filePath("release"));
        installOpener("touch '" + running + "'; while [ ! -e '" + release
                      + "' ]; do sleep 0.05; done; exit 0");
        int failures = 0;
        DesktopOpener::open(QStringLiteral("https://example.org/"), [&failures] { ++failures; });
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QFile::decodeName(running)), 10000);
        QTest::qWait(300);
        QCOMPARE(failures, 0);
        QFile done(QFile::decodeName(release));
        QVERIFY(done.open(QIODevice::WriteOnly));
        done.close();
        QTest::qWait(400);
        QCOMPARE(failures, 0);
    }

    // Through the program's own helper: the late failure names the file.
    void lateFailureNamesTheFile()
    {
        DesktopPrompts prompts;
        Platform::setPrompts(&prompts);
        installOpener("sleep 1; exit 2");
        OpenWithDefaultProgram(QStringLiteral("/tmp/Preview.eml"));
        QVERIFY(prompts.messages().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(prompts.messages().size(), 1, 10000);
        Platform::setPrompts(nullptr);
        QVERIFY2(prompts.messages().at(0).contains(QStringLiteral("\"/tmp/Preview.eml\"")),
                 qPrintable(prompts.messages().at(0)));
        QCOMPARE(prompts.asked().last().icon, MessageIcon::Exclamation);
    }

    void failureIsSaidNamingTheFile()
    {
        ScriptedPrompts prompts;
        Platform::setPrompts(&prompts);
        prompts.setOpenResult(false);
        OpenWithDefaultProgram(QStringLiteral("/tmp/Preview.eml"));
        prompts.setOpenResult(true);
        OpenWithDefaultProgram(QStringLiteral("https://example.org/"));
        Platform::setPrompts(nullptr);
        QCOMPARE(prompts.opened(),
                 (QStringList{"/tmp/Preview.eml", "https://example.org/"}));
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messages().at(0).contains(QStringLiteral("\"/tmp/Preview.eml\"")));
    }
};

QTEST_MAIN(DesktopOpenerTest)
#include "tst_desktopopener.moc"
