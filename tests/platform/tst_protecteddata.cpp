/*
 * Checks that ProtectedData turns a secret into marked text and back with a key kept in a file,
 * and that Platform stores settings through it. Marked text that was damaged or sealed with
 * another key reads as empty, while text without the mark is returned as it stands. The key file
 * is made when something is first protected, and a key file of the wrong length makes protecting
 * fail. Tests that go through Platform hand it pointers to local objects, so they set them first
 * and clear them before returning.
 */
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ProtectedData.h"
#include "platform/ScriptedPrompts.h"

#include <QDir>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The tests need no window system: the prompts come from ScriptedPrompts, and keys are kept in
// temporary directories.
class ProtectedDataTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << "secret";
        QTest::newRow("non-ascii") << "pässwörd Ωμέγα";
        QTest::newRow("quotes and blanks") << " it's \"quoted\" ";
        QTest::newRow("long") << QString(500, u'x');
    }

    void roundTrip()
    {
        QFETCH(QString, plain);
        QTemporaryDir dir;
        ProtectedData data(dir.filePath("user.key"));
        const QString stored = data.protect(plain);
        // The mark alone decides between sealed and plain text, so a stored value has to carry it,
        // or unprotect would hand the sealed text back as if it were the secret.
        QVERIFY(ProtectedData::isProtected(stored));
        QVERIFY(!stored.contains(plain));
        QCOMPARE(data.unprotect(stored), plain);
        // A fresh nonce each time: the same secret never reads the same twice.
        QVERIFY(data.protect(plain) != stored);
        // Another reader with the same key file, as at the next start.
        QCOMPARE(ProtectedData(dir.filePath("user.key")).unprotect(stored), plain);
    }

    void plainLegacyValueReadsUnchanged_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "hunter2";
        QTest::newRow("empty") << "";
        QTest::newRow("mark inside, not in front") << "x PRT1:abc";
    }

    void plainLegacyValueReadsUnchanged()
    {
        QFETCH(QString, stored);
        QTemporaryDir dir;
        ProtectedData data(dir.filePath("user.key"));
        QCOMPARE(data.unprotect(stored), stored);
        // Reading plain values needs no key: none is made for them.
        QVERIFY(!QFileInfo::exists(data.keyFile()));
    }

    void tamperedValueReadsEmpty_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("changed character") << "flip";
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("not base64") << "garbage";
        QTest::newRow("mark only") << "mark";
        QTest::newRow("other user's key") << "otherkey";
    }

    void tamperedValueReadsEmpty()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        ProtectedData data(dir.filePath("user.key"));
        QString stored = data.protect("secret");
        // Mark is a char array, so sizeof counts its closing null; less one, this is the index of
        // the first character after the mark.
        const int body = int(sizeof(ProtectedData::Mark)) - 1;
        if (how == "flip") {
            // The change falls well behind the mark, so the value still counts as protected. An
            // 'A' becomes 'B' and anything else becomes 'A'; both are base64 characters, so the
            // text still decodes and the damage has to be noticed by checking the content.
            const int at = body + 30;
            stored[at] = stored[at] == u'A' ? u'B' : u'A';
        } else if (how == "truncate") {
            // Four characters are one whole base64 group, so what remains still has a valid length
            // and is only missing its end.
            stored.chop(4);
        } else if (how == "garbage") {
            stored = QString(ProtectedData::Mark) + "!!!not base64!!!";
        } else if (how == "mark") {
            stored = ProtectedData::Mark;
        } else {
            // The value is left intact here and only the reader differs: its key file is another
            // one, so the key does not match. The check is made on that reader, hence the early
            // return.
            ProtectedData other(dir.filePath("other.key"));
            QCOMPARE(other.unprotect(stored), QString());
            return;
        }
        QCOMPARE(data.unprotect(stored), QString());
    }

    void keyFileIsTheUsersAlone()
    {
        QTemporaryDir dir;
        // The config folder does not exist yet, so protect has to create it along with the key
        // file.
        const QString keyFile = dir.filePath("config/Postrider Lindel.key");
        ProtectedData data(keyFile);
        data.protect("secret");
        const QFileInfo info(keyFile);
        QVERIFY(info.exists());
        // The key is stored as 32 raw bytes, the length that keyFileStates takes as the only good
        // one.
        QCOMPARE(info.size(), 32);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &status), 0);
        // The mask keeps the special bits too, so exactly read and write for the owner is
        // accepted.
        QCOMPARE(int(status.st_mode & 07777), 0600);
    }

    void keyFileStates_data()
    {
        QTest::addColumn<QByteArray>("existing");   // "-": no key file yet
        QTest::addColumn<bool>("protects");
        QTest::newRow("no key file yet") << QByteArray("-") << true;
        // Left by a crash between creating the file and writing the key: nothing
        // was ever sealed with it, so a new key takes its place.
        QTest::newRow("empty key file") << QByteArray() << true;
        // One length below and one above 32: a longer file is refused too, and is not cut down to
        // its first 32 bytes.
        QTest::newRow("short key file") << QByteArray(16, 'k') << false;
        QTest::newRow("long key file") << QByteArray(40, 'k') << false;
    }

    // A value that cannot be protected is never stored as "": the caller is told,
    // the user is told, and the stored value stays as it was.
    void keyFileStates()
    {
        QFETCH(QByteArray, existing);
        QFETCH(bool, protects);
        QTemporaryDir dir;
        const QString keyFile = dir.filePath("user.key");
        // An empty array still creates a file, of zero bytes; only "-" leaves the path free.
        if (existing != "-") {
            QFile file(keyFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(existing);
        }
        MemorySettingsStore settings;
        ScriptedPrompts prompts;
        ProtectedData data(keyFile);
        Platform::setSettings(&settings);
        Platform::setPrompts(&prompts);
        Platform::setProtectedData(&data);
        // Written straight to the store, without protection, so the failing rows can tell whether
        // the old value was overwritten.
        settings.SaveSetting("Account", "Password", "kept");

        // tryProtect reports failure as an empty optional. In the rows that succeed, this call
        // already needs the key, so it is made here and the save below works with the file in
        // place.
        QCOMPARE(data.tryProtect("secret").has_value(), protects);
        QCOMPARE(Platform::saveProtectedSetting("Account", "Password", "s3cret"), protects);
        if (protects) {
            QCOMPARE(Platform::protectedSetting("Account", "Password"), QString("s3cret"));
            // The file that was missing or had zero bytes now holds a full key.
            QCOMPARE(QFileInfo(keyFile).size(), 32);
            QVERIFY(prompts.messages().isEmpty());
        } else {
            QCOMPARE(settings.GetSetting("Account", "Password"), QString("kept"));
            // protect has only a string to answer with, so failure shows as an empty one. A caller
            // that stored it would lose the old value, which is why saving goes by success or
            // failure instead.
            QCOMPARE(data.protect("secret"), QString());
            // Three calls have failed by now, tryProtect, saveProtectedSetting and protect, yet
            // there is one message.
            QCOMPARE(prompts.messages().size(), 1);
            QVERIFY(prompts.messages().first().contains("password"));
            // The damaged key file is left for the user to look at.
            QCOMPARE(QFileInfo(keyFile).size(), qint64(existing.size()));
        }
        // No temporary key file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"user.key"});

        // The three objects are locals, and Platform would otherwise keep pointing at them after
        // they are gone.
        Platform::setSettings(nullptr);
        Platform::setPrompts(nullptr);
        Platform::setProtectedData(nullptr);
    }

    void defaultKeyFileLivesInTheConfigurationFolder()
    {
        if (!qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
            QSKIP("run through ctest, which sets the configuration folder");
        const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME")
                                 + "/Postrider Lindel.key";
        // Without an argument the constructor picks the path itself, from XDG_CONFIG_HOME. Only
        // the name is compared; no key is made.
        QCOMPARE(ProtectedData().keyFile(), expected);
    }

    void protectedSettingReadsThroughTheSeams()
    {
        QTemporaryDir dir;
        MemorySettingsStore settings;
        ProtectedData data(dir.filePath("user.key"));
        Platform::setSettings(&settings);
        Platform::setProtectedData(&data);

        // Nothing is stored under this name yet, so the default comes back without being unsealed.
        QCOMPARE(Platform::protectedSetting("Database", "Password", "fallback"),
                 QString("fallback"));
        Platform::saveProtectedSetting("Account", "Password", "s3cret");
        // Read from the store directly, the value is the sealed text; only protectedSetting gives
        // the secret back.
        QVERIFY(ProtectedData::isProtected(settings.GetSetting("Account", "Password")));
        QCOMPARE(Platform::protectedSetting("Account", "Password"), QString("s3cret"));
        // A value written by an older version in plain text.
        settings.SaveSetting("Account", "Password", "old plain");
        QCOMPARE(Platform::protectedSetting("Account", "Password"), QString("old plain"));
        // A present but empty value is the value, not the default.
        settings.SaveSetting("Database", "Password", "");
        // QString compares a null and an empty string as equal, so this holds for either; what
        // matters is that "fallback" is not returned.
        QCOMPARE(Platform::protectedSetting("Database", "Password", "fallback"), QString());

        Platform::setSettings(nullptr);
        Platform::setProtectedData(nullptr);
    }
};

QTEST_GUILESS_MAIN(ProtectedDataTest)
#include "tst_protecteddata.moc"
