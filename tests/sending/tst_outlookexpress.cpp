/*
 * Checks how mail accounts are read from a registry tree and how a chosen one is imported into the
 * account settings. Each test fills an in-memory registry with account keys, then either calls
 * findAccounts on it directly or builds the form, which picks the registry up through Platform.
 * Import results are read back from the fixture's settings store, prompts and composer. The
 * registry and fixture are shared members, so init renews both before every test and cleanup takes
 * the registry out of Platform again.
 */
#include "AccountDialogFixture.h"

#include "platform/FormRegistry.h"
#include "platform/MemoryRegistry.h"
#include "sending/OutlookExpressForm.h"
#include "sending/OutlookExpressImport.h"
#include "sending/SendingForms.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

using Root = RegistryReader::Root;
const QString Accounts = QLatin1String(OutlookExpressImport::AccountsKey);

QString keyOf(const QString &subKey)
{
    return Accounts + QLatin1Char('\\') + subKey;
}

// An account key with the given values; a null text leaves the value out.
void addAccount(MemoryRegistry &registry, const QString &subKey, const QString &accountName,
                const QString &displayName, const QString &address, const QString &server)
{
    // The key is created even when all the texts are null, so an account without values can still
    // be met by the walk.
    registry.addKey(Root::CurrentUser, keyOf(subKey));
    const QList<QPair<const char *, QString>> values = {
        {"Account Name", accountName}, {"SMTP Display Name", displayName},
        {"SMTP Email Address", address}, {"SMTP Server", server}};
    for (const auto &[name, text] : values) {
        // Null and empty differ here: {} stores nothing, while "" stores a value with empty text.
        // The walk test uses both for the server.
        if (!text.isNull())
            registry.setString(Root::CurrentUser, keyOf(subKey), QLatin1String(name), text);
    }
}

QStringList listed(const QList<OutlookExpressAccount> &accounts)
{
    QStringList out;
    for (const OutlookExpressAccount &a : accounts)
        out << QStringList{a.accountName, a.displayName, a.emailAddress, a.server}.join(u'|');
    return out;
}

} // namespace

class TestOutlookExpress : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture.reset();
        // A fresh registry also drops the refusals and failures an earlier test has set.
        m_registry = MemoryRegistry();
        Platform::setRegistry(&m_registry);
    }
    void cleanup() { Platform::setRegistry(nullptr); }

    void walk();
    void entriesThatDoNotFitArePassedOver();
    void noKeyNoWindow();
    void okImportsTheChosenAccount();
    void okWithoutChoiceAndSkip();
    void doubleClickImports();

private:
    AccountDialogFixture m_fixture;
    MemoryRegistry m_registry;
};

void TestOutlookExpress::walk()
{
    // News and directory accounts first, the mail account last.
    addAccount(m_registry, "00000001", "news.example.org", {}, {}, {});
    addAccount(m_registry, "00000002", "Directory", "Someone", {}, {});
    addAccount(m_registry, "00000003", "Work", "Ann Lee", "ann@example.org", "smtp.example.org");
    // The first two accounts have no server value, so only Work is listed, and accounts without
    // one do not stop the walk.
    QCOMPARE(listed(OutlookExpressImport::findAccounts(m_registry)),
             QStringList{"Work|Ann Lee|ann@example.org|smtp.example.org"});

    // No account name lists an empty entry; an empty or missing server is not listed;
    // value names count in their exact letter case.
    addAccount(m_registry, "00000004", {}, "Bob", "bob@example.org", "smtp.example.org");
    addAccount(m_registry, "00000005", "Empty server", "Cy", "cy@example.org", "");
    addAccount(m_registry, "00000006", "Lower case", "Di", "di@example.org", {});
    m_registry.setString(Root::CurrentUser, keyOf("00000006"), "smtp server", "smtp.example.org");
    QCOMPARE(listed(OutlookExpressImport::findAccounts(m_registry)),
             (QStringList{"Work|Ann Lee|ann@example.org|smtp.example.org",
                          "|Bob|bob@example.org|smtp.example.org"}));
    // Every key the walk opened has been closed again, including those of accounts it did not
    // list.
    QCOMPARE(m_registry.openKeys(), 0);
}

void TestOutlookExpress::entriesThatDoNotFitArePassedOver()
{
    // All four values are good; the 255-character key name alone keeps this account out of the
    // list.
    addAccount(m_registry, QString(255, u'k'), "Long key", "Al", "al@example.org", "smtp.a.org");
    addAccount(m_registry, "00000002", "Short", "Bo", "bo@example.org", "smtp.b.org");
    // Data of 255 bytes with its NUL fits; 256 does not and the value is passed over.
    addAccount(m_registry, "00000003", "Fits", QString(254, u'c'), "c@example.org", "smtp.c.org");
    // One character more than Fits, so 256 bytes with the NUL. The expected list has no entry for
    // this account, though its server text is short.
    addAccount(m_registry, "00000004", "Too long", QString(255, u'd'), "d@example.org",
               "smtp.d.org");
    // A key listed but not opened is passed over; so is a value of no data, which
    // leaves its account without a server.
    addAccount(m_registry, "00000005", "Locked", "Ed", "ed@example.org", "smtp.e.org");
    m_registry.refuseOpen(Root::CurrentUser, keyOf("00000005"));
    addAccount(m_registry, "00000006", "No data", "Fa", "fa@example.org", "smtp.f.org");
    m_registry.setValue(Root::CurrentUser, keyOf("00000006"),
                        {"SMTP Server", RegistryReader::Type::String, QByteArray()});
    // Placed after the refused key and the empty value to show that the walk goes on past both.
    addAccount(m_registry, "00000007", "Last", "Gi", "gi@example.org", "smtp.g.org");
    QCOMPARE(listed(OutlookExpressImport::findAccounts(m_registry)),
             (QStringList{"Short|Bo|bo@example.org|smtp.b.org",
                          "Fits|" + QString(254, u'c') + "|c@example.org|smtp.c.org",
                          "Last|Gi|gi@example.org|smtp.g.org"}));

    // Any other failure ends that enumeration.
    m_registry.failSubKeyAt(Root::CurrentUser, Accounts, 3);
    // Short and Fits come before the failing index and are still returned; Last is no longer
    // reached.
    QCOMPARE(OutlookExpressImport::findAccounts(m_registry).size(), 2);
    // The subkey failure stays in force. Short now loses its values from the first one on, so it
    // has no server and drops out, which leaves Fits.
    m_registry.failValueAt(Root::CurrentUser, keyOf("00000002"), 0);
    QCOMPARE(OutlookExpressImport::findAccounts(m_registry).size(), 1);
    QCOMPARE(m_registry.openKeys(), 0);
}

void TestOutlookExpress::noKeyNoWindow()
{
    RegisterSendingForms();
    QStringList shown;
    // The runner stands in for running the dialog: it notes the name and returns at once, so an
    // empty list means the form never got as far as being shown.
    FormRegistry::setRunner([&shown](const QString &name, QDialog *) {
        shown << name;
        return int(QDialog::Accepted);
    });
    FormRegistry::showModal(QStringLiteral("OutlookExpressForm"));
    QVERIFY(shown.isEmpty());

    // The system's own reader finds no Outlook Express on Linux.
    Platform::setRegistry(nullptr);
    QVERIFY(OutlookExpressImport::findAccounts(Platform::registry()).isEmpty());
    Platform::setRegistry(&m_registry);
    addAccount(m_registry, "00000001", "Work", "Ann", "ann@example.org", "smtp.example.org");
    FormRegistry::showModal(QStringLiteral("OutlookExpressForm"));
    QCOMPARE(shown, QStringList{"OutlookExpressForm"});
    // The runner refers to the local list, so it must not stay installed after this function.
    FormRegistry::setRunner(nullptr);
}

void TestOutlookExpress::okImportsTheChosenAccount()
{
    addAccount(m_registry, "00000001", "Work", "Ann Lee", "ann@example.org", "smtp.work.org");
    addAccount(m_registry, "00000002", "Home", "Ann at home", "ann@home.org", "smtp.home.org");
    m_fixture.store->SaveSetting("Account", "Port", "2525");
    m_fixture.store->SaveSetting("Account", "Timeout", "7");
    // Forgets the two saves above, so that the comparison below sees only what the import writes.
    m_fixture.store->writes.clear();
    // The form fills its list while it is constructed, so the accounts have to be in the registry
    // before this line.
    OutlookExpressForm form;
    auto *list = form.findChild<QListWidget *>("AccountListBox");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), QStringLiteral("Home"));
    list->setCurrentRow(1);
    form.findChild<QPushButton *>("OKButton")->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The exact list shows that Timeout is not written. Port is: the stored 2525 becomes 25. Name
    // takes the display name, "Ann at home", not the account name "Home".
    QCOMPARE(m_fixture.store->writes, (QStringList{"Account\\Name", "Account\\Email",
                                                   "Account\\Server", "Account\\Port"}));
    QCOMPARE(m_fixture.account("Name"), QStringLiteral("Ann at home"));
    QCOMPARE(m_fixture.account("Email"), QStringLiteral("ann@home.org"));
    QCOMPARE(m_fixture.account("Server"), QStringLiteral("smtp.home.org"));
    QCOMPARE(m_fixture.account("Port"), QStringLiteral("25"));
    QCOMPARE(m_fixture.account("Timeout"), QStringLiteral("7"));
    QCOMPARE(m_fixture.composer->from, QStringLiteral("Ann at home <ann@home.org>"));
}

void TestOutlookExpress::okWithoutChoiceAndSkip()
{
    addAccount(m_registry, "00000001", "Work", "Ann Lee", "ann@example.org", "smtp.work.org");
    OutlookExpressForm form;
    form.show();
    // Even a single account is not preselected, so OK asks for a choice and leaves the form open.
    form.findChild<QPushButton *>("OKButton")->click();
    QCOMPARE(m_fixture.prompts->messages(), QStringList{"Please select an account."});
    QCOMPARE(m_fixture.prompts->asked().first().icon, MessageIcon::Exclamation);
    QVERIFY(form.isVisible());
    form.findChild<QPushButton *>("CancelButton")->click();
    QVERIFY(!form.isVisible());
    QVERIFY(m_fixture.store->writes.isEmpty());
    QCOMPARE(m_fixture.composer->from, QString());
}

void TestOutlookExpress::doubleClickImports()
{
    addAccount(m_registry, "00000001", "Work", "Ann Lee", "ann@example.org", "smtp.work.org");
    OutlookExpressForm form;
    form.show();
    // The item's rectangle is only dependable once the window is laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *list = form.findChild<QListWidget *>("AccountListBox");
    const QRect rect = list->visualItemRect(list->item(0));
    // visualItemRect gives viewport coordinates, so the events go to the viewport and not to the
    // list itself. The single click comes first, as with a real mouse, and selects the row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(!form.isVisible());
    QCOMPARE(m_fixture.account("Server"), QStringLiteral("smtp.work.org"));
    QCOMPARE(m_fixture.composer->from, QStringLiteral("Ann Lee <ann@example.org>"));
}

QTEST_MAIN(TestOutlookExpress)
#include "tst_outlookexpress.moc"
