/*
 * Prepares the global state a sending run reads and takes it down again afterwards. The
 * constructor registers settings, key and prompts with Platform, points Folders at a temporary
 * folder and stores an account that matches the local test server. Tests then add recipient
 * groups, hand factory() to the run and look at the History folder. The registered objects are
 * members of the fixture, so a run must not outlive it.
 */
#pragma once

#include "FixtureComposer.h"
#include "servers/TestSmtpServer.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ProtectedData.h"
#include "platform/ScriptedPrompts.h"
#include "recipients/GroupDatabase.h"
#include "recipients/RecipientColumns.h"
#include "sending/SendingRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// What start-up leaves for a sending run: a data folder with a fresh Group.mdb and
// its History folder, settings in memory, scripted prompts; and an account on the
// SMTP test server, reached with the EHLO name `ehloName`.
class RunFixture
{
public:
    RunFixture()
        : protectedData(dir.filePath(QStringLiteral("key")))
    {
        Platform::setSettings(&settings);
        Platform::setProtectedData(&protectedData);
        Platform::setPrompts(&prompts);
        Folders::setDataFolder(dir.path());
        Folders::setTempFolder(dir.filePath(QStringLiteral("temp")));
        QDir(dir.path()).mkpath(QStringLiteral("History"));
        QFile::copy(QStringLiteral(POSTRIDER_PROGRAM_DIR "/Group.mdb"), GroupDatabase::fileName());
        // The copy takes over the permissions of its source, which may be read-only, while the
        // tests have to write to it.
        QFile::setPermissions(GroupDatabase::fileName(), QFile::ReadOwner | QFile::WriteOwner);

        account(QStringLiteral("Name"), QStringLiteral("Run Test"));
        account(QStringLiteral("Email"), QStringLiteral("sender@postrider.test"));
        account(QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        account(QStringLiteral("Port"), QString::number(server.port()));
        account(QStringLiteral("Auth"), QStringLiteral("1"));
        account(QStringLiteral("AuthMode"), QStringLiteral("CRAM MD5"));
        account(QStringLiteral("Username"), server.user());
        // Must come after the settings and the protected data are registered above, since it works
        // through both.
        Platform::saveProtectedSetting(QStringLiteral("Account"), QStringLiteral("Password"),
                                       server.password());
    }
    ~RunFixture()
    {
        // The destructor body runs before the members are destroyed, so the global pointers are
        // cleared while their targets still exist.
        Platform::setSettings(nullptr);
        Platform::setProtectedData(nullptr);
        Platform::setPrompts(nullptr);
        Folders::setDataFolder(QString());
    }

    void account(const QString &key, const QString &value)
    {
        settings.SaveSetting(QStringLiteral("Account"), key, value);
    }

    // A group and its recipients; each row is up to eighteen values in record order,
    // an invalid QVariant for Null.
    void addGroup(const QString &name, const QList<QVariantList> &rows)
    {
        GroupDatabase db = OpenGroupDatabase();
        db.InsertGroup(name);
        const qint64 id = db.FindGroupId(name).id;
        for (const QVariantList &row : rows) {
            QStringList fields;
            for (const QVariant &v : row)
                fields << v.toString();
            db.InsertRecipient(id, fields);
            // An invalid QVariant turns into an empty text in the insert above, so Null needs an
            // update of its own. The record is found by its address alone, so rows that use Null
            // should have addresses that occur once in the database.
            for (int i = 0; i < row.size(); ++i) {
                if (!row[i].isValid())
                    db.connection().execute(
                        QStringLiteral("UPDATE [Emails] SET %1 = NULL WHERE [G-Email] = ?")
                            .arg(RecipientColumnSql(i))
                            .toUtf8(),
                        {row[0]});
            }
        }
    }

    // Components of the run reach the test server under this fixture's EHLO name.
    SendingRun::ComponentFactory factory() const
    {
        // The function returned holds copies, not the fixture. A test that wants another EHLO name
        // must therefore change `ehloName` before it calls factory().
        const QString name = ehloName;
        const QString certificate = server.certificate();
        return [name, certificate] {
            auto smtp = std::make_unique<SmtpComponent>();
            smtp->setLocalHostName(name);
            smtp->setTrustedCertificateFile(certificate);
            return smtp;
        };
    }

    QStringList historyFiles() const
    {
        // Sorted by name, so that tests can rely on the order of the list.
        return QDir(dir.filePath(QStringLiteral("History"))).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir dir;
    MemorySettingsStore settings;
    ProtectedData protectedData;
    ScriptedPrompts prompts;
    TestSmtpServer server;
    FixtureComposer composer;
    QString ehloName = TestSmtpServer::ehloName();
};
