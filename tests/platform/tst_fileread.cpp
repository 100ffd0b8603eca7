/*
 * Tries the bounded file reader on regular files, links, pipes, a device, a folder and a missing
 * name. The files go into one temporary folder that all tests and rows share, so names must not
 * clash, and a pipe made by one row is still there for the next. Each refused kind goes through
 * read(), check() and isRegularFile(); the first two have to give the same failure.
 */
#include "platform/FileRead.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

// Files named from outside: only regular files are read, never waited on, and
// never past a bound.
class FileReadTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Gives the path, or an empty string when the file could not be opened or took fewer bytes
    // than given.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    void readsARegularFile()
    {
        const QByteArray bytes(100000, 'm');
        const QString path = write(QStringLiteral("message.eml"), bytes);
        // The bound is inclusive: 100000 bytes pass a bound of 100000, while further down 4097
        // bytes fail one of 4096.
        const FileRead::Result read = FileRead::read(path, 100000);
        QVERIFY2(read, qPrintable(read.error));
        QCOMPARE(read.bytes, bytes);
        QVERIFY(FileRead::check(path, 100000));
        QVERIFY(FileRead::isRegularFile(path));

        // Through a link, as any reader would.
        const QString link = m_dir.filePath(QStringLiteral("link.eml"));
        QVERIFY(QFile::link(path, link));
        QCOMPARE(FileRead::read(link, 100000).bytes, bytes);

        const QString empty = write(QStringLiteral("empty.eml"), QByteArray());
        // An empty file is a success without bytes, so the bytes alone cannot tell it from a
        // refusal.
        const FileRead::Result none = FileRead::read(empty, 10);
        QVERIFY(none);
        QVERIFY(none.bytes.isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pipe") << "pipe" << int(FileRead::Failure::NotRegular)
                              << "It is a pipe or a device, not a file.";
        QTest::newRow("link to a pipe") << "linked pipe" << int(FileRead::Failure::NotRegular)
                                        << "It is a pipe or a device, not a file.";
        QTest::newRow("/dev/zero") << "/dev/zero" << int(FileRead::Failure::NotRegular)
                                   << "It is a pipe or a device, not a file.";
        QTest::newRow("folder") << "folder" << int(FileRead::Failure::NotRegular)
                                << "It is a folder, not a file.";
        // The text is taken from the system, so the row does not depend on its exact wording.
        QTest::newRow("missing") << "missing" << int(FileRead::Failure::CannotOpen)
                                 << QString::fromLocal8Bit(std::strerror(ENOENT));
        // The 4 KB here is the bound of 4096 passed in refused(); the two change together.
        QTest::newRow("too large") << "large" << int(FileRead::Failure::TooLarge)
                                   << "It is larger than 4 KB.";
    }

    // Each one answers at once: a pipe without a writer is not waited on.
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        QFETCH(QString, reason);
        QString path;
        if (kind == QLatin1String("pipe") || kind == QLatin1String("linked pipe")) {
            path = m_dir.filePath(QStringLiteral("fifo.eml"));
            // mkfifo() fails on an existing name, and both pipe rows use this one.
            if (!QFileInfo::exists(path))
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            if (kind == QLatin1String("linked pipe")) {
                const QString link = m_dir.filePath(QStringLiteral("fifo-link.eml"));
                QFile::link(path, link);
                path = link;
            }
        } else if (kind == QLatin1String("folder")) {
            path = m_dir.path();
        } else if (kind == QLatin1String("missing")) {
            path = m_dir.filePath(QStringLiteral("missing.eml"));
        } else if (kind == QLatin1String("large")) {
            path = write(QStringLiteral("large.eml"), QByteArray(4097, 'x'));
        } else {
            // Here the kind is itself the path, as for /dev/zero.
            path = kind;
        }
        QElapsedTimer clock;
        clock.start();
        const FileRead::Result read = FileRead::read(path, 4096);
        QVERIFY(!read);
        QCOMPARE(int(read.failure), failure);
        QCOMPARE(read.error, reason);
        QVERIFY(read.bytes.isEmpty());
        const FileRead::Result checked = FileRead::check(path, 4096);
        QCOMPARE(int(checked.failure), failure);
        // Only the kind of file counts for isRegularFile(), not its size, so the large file passes
        // it while the others do not.
        QVERIFY(!FileRead::isRegularFile(path) || kind == QLatin1String("large"));
        QVERIFY(clock.elapsed() < 5000);
    }

    void sizeText()
    {
        // 268435456 bytes are 256 times 1048576. 1000 is below 1024 and stays in bytes.
        QCOMPARE(FileRead::sizeText(256 * 1024 * 1024), QStringLiteral("256 MB"));
        QCOMPARE(FileRead::sizeText(4096), QStringLiteral("4 KB"));
        QCOMPARE(FileRead::sizeText(1000), QStringLiteral("1000 bytes"));
    }
};

QTEST_GUILESS_MAIN(FileReadTest)
#include "tst_fileread.moc"
