#include "platform/DesktopOpener.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
        QTest::addColumn<bool>("opened");
        QTest::newRow("no program for it") << QByteArray("exit 3") << false;
        QTest::newRow("opened and ended") << QByteArray("exit 0") << true;
        // A program found keeps the opener running: the request was taken.
        QTest::newRow("program still running") << QByteArray("sleep 8") << true;
    }

    void verdictOfTheOpener()
    {
        QFETCH(QByteArray, opener);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Preview.eml"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The opener is handed the file's own path.
        installOpener("echo \"$1\" > '" + QFile::encodeName(dir.filePath("asked")) + "'; "
                      + opener);
        QCOMPARE(DesktopOpener::open(file), opened);
        QFile asked(dir.filePath(QStringLiteral("asked")));
        QVERIFY(asked.open(QIODevice::ReadOnly));
        QCOMPARE(asked.readAll().trimmed(), QFile::encodeName(file));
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
