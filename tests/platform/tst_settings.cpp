/*
 * Checks how settings are read as numbers, kept in an INI file or in memory, and saved when the
 * disk is full. IniSettingsStore is compared with Qt's own QSettings in both directions, since
 * each must read what the other wrote. The full-disk tests fill a small disk, let writes fail and
 * then empty it, following the store's failure count and the texts it still returns. SettingsSave
 * goes around a group of writes and turns their failures into one message, through the store and
 * prompts set in Platform.
 */
#include "support/FullDisk.h"

#include "platform/IniSettingsStore.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "platform/SettingsSave.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// A file that can't be opened gives the same empty result as an empty file, so a comparison means
// something only when the expected bytes are not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The expected reason is the system's own text for ENOSPC, so the tests don't depend on its
// wording.
const QString NoSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // The number at the front of the text counts and the rest is ignored: "3abc" gives 3. Text
    // that doesn't start with a number gives 0 and no error, so "abc" and "" can't be told from
    // "0".
    void asNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("plain") << "1" << 1.0;
        QTest::newRow("blanks before") << "  12" << 12.0;
        QTest::newRow("trailing text") << "3abc" << 3.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("decimal") << "2.5" << 2.5;
        QTest::newRow("negative") << "-4" << -4.0;
        QTest::newRow("exponent") << "1e2" << 100.0;
        // A point without a digit on either side is not a number, though "2.5" shows that a point
        // is accepted.
        QTest::newRow("lone point") << "." << 0.0;
    }

    void asNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, number);
        QCOMPARE(SettingAsNumber(text), number);
    }

    void iniStoreRoundTrip()
    {
        QTemporaryDir dir;
        {
            // This store is gone before the next one opens the folder, so the values below can
            // only come from the file.
            IniSettingsStore store(dir.path());
            QCOMPARE(store.GetSetting("Account", "Port", "25"), QString("25"));
            store.SaveSetting("Account", "Port", "587");
            store.SaveSetting("Account", "Name", "Ann O'Neil");
            store.SaveSetting("Options", "Tips", "0");
            QVERIFY(store.HasSetting("Account", "Port"));
        }
        IniSettingsStore store(dir.path());
        QCOMPARE(store.GetSetting("Account", "Port", "25"), QString("587"));
        QCOMPARE(store.GetSetting("Account", "Name"), QString("Ann O'Neil"));
        // Deleting a section makes its keys absent, so the caller's default "25" applies again
        // instead of the saved "587"; the other section stays.
        store.DeleteSection("Account");
        QVERIFY(!store.HasSetting("Account", "Port"));
        QCOMPARE(store.GetSetting("Account", "Port", "25"), QString("25"));
        QCOMPARE(store.GetSetting("Options", "Tips"), QString("0"));
    }

    // Every text comes back from the file as it was given, read by Qt's own INI
    // reader (as earlier installations wrote the file), whatever it holds.
    void iniFileKeepsEveryText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("list separators") << "a, b;c=d";
        QTest::newRow("blanks at both ends") << "  padded  ";
        QTest::newRow("quotes and backslashes") << "\"C:\\Mail\\\" \\x41 \\";
        // QSettings takes a leading @ as the start of a typed value, so without escaping this
        // would come back as the bytes abc and not as the text.
        QTest::newRow("typed-value look") << "@ByteArray(abc)";
        QTest::newRow("at sign") << "@home";
        QTest::newRow("line breaks") << "one\r\ntwo\nthree";
        // The literal is split because a hex escape runs on as long as hex digits follow: \x01 and
        // 0f written together would be one character. The null in the middle checks that the text
        // is not cut there; all nine characters must return.
        QTest::newRow("control then hex digit") << QStringLiteral("a\tB\x01""0f\x00""1x");
        QTest::newRow("not ASCII") << "Grüße – €5 😀 中文";
        QTest::newRow("comment signs") << "; not a comment # nor this";
        QTest::newRow("brackets") << "[Section]\nkey=value";
        QString random;
        // The fixed seed gives the same text in each run, so a failure can be repeated.
        QRandomGenerator generator(35);
        for (int i = 0; i < 2000; ++i) {
            char32_t c = char32_t(generator.bounded(0x20000));
            // Drawn evenly from 0x20000 values, ASCII would turn up about twice in 2000
            // characters. Replacing a third of them brings in enough quotes, separators and
            // control characters, the ones an INI file has to escape.
            if (generator.bounded(3) == 0)
                c = char32_t(generator.bounded(0x80));
            // Surrogates are no characters on their own, and U+FFFE and U+FFFF are noncharacters,
            // so an x stands in for them.
            if ((c >= 0xd800 && c <= 0xdfff) || c == 0xfffe || c == 0xffff)
                c = U'x';
            // Characters from 0x10000 up take two QChars, so the text is longer than 2000 units
            // and holds surrogate pairs.
            random += QString::fromUcs4(&c, 1);
        }
        QTest::newRow("random characters") << random;
    }

    void iniFileKeepsEveryText()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        IniSettingsStore store(dir.path());
        store.SaveSetting("Account", "Name", text);
        // Section and key names are escaped by other rules than values: in the INI format of
        // QSettings the percent sign starts an escape in a key, so it must itself be escaped.
        store.SaveSetting("Odd Section", "Key with blanks, 50% ü", text);
        QCOMPARE(store.GetSetting("Account", "Name"), text);
        // The first store is still open here, so SaveSetting must have written the file by the
        // time it returned.
        const QSettings qt(store.fileName(), QSettings::IniFormat);
        QCOMPARE(qt.status(), QSettings::NoError);
        QCOMPARE(qt.value("Account/Name").toString(), text);
        const IniSettingsStore again(dir.path());
        QCOMPARE(again.GetSetting("Account", "Name"), text);
        QCOMPARE(again.GetSetting("Odd Section", "Key with blanks, 50% ü"), text);
    }

    // A file that Qt wrote (an earlier installation's) reads as it did.
    void iniFileOfQtIsRead()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Postrider Lindel.ini");
        {
            // QSettings writes its pending changes at the latest when it is destroyed, so the
            // block has to end before the store reads the file.
            QSettings qt(file, QSettings::IniFormat);
            qt.setValue("Account/Server", "mail.example.org");
            qt.setValue("Account/Name", "Ann, \"the\" one ");
            qt.setValue("Options/Tips", "1");
        }
        IniSettingsStore store(dir.path());
        QCOMPARE(store.GetSetting("Account", "Server"), QString("mail.example.org"));
        QCOMPARE(store.GetSetting("Account", "Name"), QString("Ann, \"the\" one "));
        // Saving one key writes the file again; the name with its quotes, comma and trailing blank
        // must survive that unchanged.
        store.SaveSetting("Options", "Tips", "0");
        const QSettings qt(file, QSettings::IniFormat);
        QCOMPARE(qt.value("Account/Name").toString(), QString("Ann, \"the\" one "));
        QCOMPARE(qt.value("Options/Tips").toString(), QString("0"));
    }

    // On a full disk a write fails with the system's reason, the file keeps what it
    // held, and the store gives the old texts: nothing unsaved is taken for saved.
    void iniStoreOnAFullDisk()
    {
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        IniSettingsStore store(disk.path());
        store.SaveSetting("Account", "Server", "old.example.org");
        store.SaveSetting("Account", "Port", "25");
        // What is left after a deletion still needs room of its own.
        store.SaveSetting("Options", "Tips", "1");
        // Taken while the disk still has room: after three failed attempts the file must match
        // these bytes exactly.
        const QByteArray before = fileBytes(store.fileName());
        QVERIFY(disk.fill());

        store.SaveSetting("Account", "Server", "new.example.org");
        QCOMPARE(store.failedWrites(), quint64(1));
        QCOMPARE(store.writeFailure(), NoSpace);
        QCOMPARE(store.GetSetting("Account", "Server"), QString("old.example.org"));
        store.DeleteSection("Account");
        // Deleting writes the file too, so it can fail for lack of space; the section must then
        // still be there.
        QCOMPARE(store.failedWrites(), quint64(2));
        QVERIFY(store.HasSetting("Account", "Port"));

        // A batch goes whole or not at all.
        store.beginBatch();
        store.SaveSetting("Account", "Server", "new.example.org");
        store.SaveSetting("Account", "Port", "587");
        // Inside a batch the store already answers with the pending value, 587. When the commit
        // fails it goes back to 25, what the file holds.
        QCOMPARE(store.GetSetting("Account", "Port"), QString("587"));
        QVERIFY(!store.commitBatch());
        // The count is per write to the file and not per key: the batch held two settings but
        // raises it from 2 to 3.
        QCOMPARE(store.failedWrites(), quint64(3));
        QCOMPARE(store.GetSetting("Account", "Port"), QString("25"));
        QCOMPARE(fileBytes(store.fileName()), before);

        disk.empty();
        QCOMPARE(IniSettingsStore(disk.path()).GetSetting("Account", "Server"),
                 QString("old.example.org"));
        // Qt's reader keeps a file it has read until its size or time changes, and
        // the time may not have moved yet: the new text is of another length.
        store.SaveSetting("Account", "Server", "newer.example.org");
        // A successful write neither raises nor clears the count, so it stays at 3. As for the
        // length, old.example.org has 15 characters, as new.example.org would have, and
        // newer.example.org has 17.
        QCOMPARE(store.failedWrites(), quint64(3));
        QCOMPARE(IniSettingsStore(disk.path()).GetSetting("Account", "Server"),
                 QString("newer.example.org"));
    }

    // A window's writes: one message for all of them, with the reason and the file;
    // a window that has told once does not tell again.
    void saveTellsOnce()
    {
        // Declared before the store, the disk is destroyed after it.
        FullDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        IniSettingsStore store(disk.path());
        ScriptedPrompts prompts;
        Platform::setSettings(&store);
        Platform::setPrompts(&prompts);
        QVERIFY(disk.fill());
        {
            // Built before the writes it is to answer for; commit then gives one result for all 27
            // of them.
            SettingsSave save;
            for (int i = 0; i < 27; ++i)
                store.SaveSetting("Account", QString("Key%1").arg(i), "value");
            QVERIFY(!save.commit());
        }
        // Both values are filled in by one call to arg, so a percent sign in the reason or the
        // path is not taken for a placeholder.
        const QString message = QString::fromLatin1(SettingsSave::FailureText)
                                    .arg(NoSpace, QDir::toNativeSeparators(store.fileName()));
        QCOMPARE(prompts.messages(), QStringList(message));
        // The flag lives outside the loop and is shared by three saves, as by a window that saves
        // repeatedly. The first failure shows a message and sets it; the next two still return
        // false but stay silent, so the total is two messages and not four.
        bool told = false;
        for (int i = 0; i < 3; ++i) {
            SettingsSave save(&told);
            store.SaveSetting("Options", "Tips", QString::number(i % 2));
            QVERIFY(!save.commit());
        }
        QCOMPARE(prompts.messages(), QStringList({message, message}));
        // The failed values must not linger in memory as if they had been saved.
        QVERIFY(!store.HasSetting("Options", "Tips"));
        disk.empty();
        {
            SettingsSave save;
            store.SaveSetting("Options", "Tips", "1");
            QVERIFY(save.commit());
        }
        // The successful save added no message.
        QCOMPARE(prompts.messages().size(), 2);
        // Platform holds pointers to the local store and prompts, so they are cleared before both
        // go out of scope.
        Platform::setSettings(nullptr);
        Platform::setPrompts(nullptr);
    }

    void memoryStoreDeletesOnlyItsSection()
    {
        MemorySettingsStore store;
        store.SaveSetting("Signature", "Status", "1");
        store.SaveSetting("Account", "Email", "a@b.cd");
        store.DeleteSection("Signature");
        // The default differs from the saved "1", so getting "0" proves that the value is gone.
        QCOMPARE(store.GetSetting("Signature", "Status", "0"), QString("0"));
        QCOMPARE(store.GetSetting("Account", "Email"), QString("a@b.cd"));
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
