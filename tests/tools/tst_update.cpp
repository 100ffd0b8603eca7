/*
 * Tests the update check, from comparing versions and reading the reply to the two dialogs, with a
 * local HTTP server in place of the update host. MakerHost::updateHost() chooses the folder asked
 * on that server, and the folder decides how it behaves: a served file, silence, or a reply
 * without end. UpdateMainForm shows its outcome in three labels, which lines() joins for
 * comparison with the expected texts. Proxy mode, address, port and time-out pass through the
 * Options section of the settings, which UpdateProxyForm writes and UpdateClient reads. init()
 * empties that store and resets the host before a test runs.
 */
#include "servers/TestHttpServer.h"

#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "tools/MakerHost.h"
#include "tools/UpdateCheck.h"
#include "tools/UpdateClient.h"
#include "tools/UpdateMainForm.h"
#include "tools/UpdateProxyForm.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Joins the texts of Label1 to Label3 with a bar. An empty label keeps its place, so a text that
// uses two labels ends in a bar, as Same does.
QString lines(QDialog &form)
{
    QStringList out;
    for (int i = 1; i <= 3; ++i)
        out << form.findChild<QLabel *>(QStringLiteral("Label%1").arg(i))->text();
    return out.join(u'|');
}

// %1 is the version and %2 the size. Both go in with one arg() call, so a percent sign inside the
// first is not taken for a place to fill.
const QString Newer = QStringLiteral(
    "There is a newer version of Postrider available than the one currently installed on "
    "your system.|Version %1 is %2 MB in size.|Click Download to proceed with the update or "
    "Cancel to quit.");
const QString Same = QStringLiteral(
    "You already have the most recent version of Postrider on your system.|Please click Cancel "
    "to quit.|");
const QString Failed = QStringLiteral(
    "Postrider update failed.|Please contact Brisvane if you need help.|Please click Cancel to "
    "quit.");

} // namespace

class TestUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // If this fails, QtTest runs none of the tests, so they need not ask for the server again.
        QVERIFY2(m_server.isRunning(), "the HTTP test server did not start");
        // The system-settings mode reads these; each test sets what it needs.
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }
    void init()
    {
        m_store = MemorySettingsStore();
        m_prompts.clear();
        Platform::setSettings(&m_store);
        Platform::setPrompts(&m_prompts);
        // Tests point the host at folders of their own, so it is set back here before the next
        // one.
        MakerHost::updateHost() = m_server.base() + QStringLiteral("/site");
    }
    // proxyModes() sets this variable. It is removed here because cleanup() also runs after a test
    // that failed half-way, and a leftover would send later checks through the proxy.
    void cleanup() { qunsetenv("http_proxy"); }
    void cleanupTestCase()
    {
        Platform::setSettings(nullptr);
        Platform::setPrompts(nullptr);
    }

    void compareVersions_data();
    void compareVersions();
    void replies_data();
    void replies();
    void clientSettings();
    void checkAgainstTheServer_data();
    void checkAgainstTheServer();
    void endlessRepliesEndTheCheck_data();
    void endlessRepliesEndTheCheck();
    void cancelEndsTheWait();
    void textsFromTheHostArePlain();
    void downloadOnlyOpensTheAddress();
    void proxyModes_data();
    void proxyModes();
    void proxyDialogChecks_data();
    void proxyDialogChecks();
    void proxyDialogModes();

private:
    // One server for the whole run. Its sent() and proxied() lists keep growing, so tests compare
    // them with the count taken beforehand.
    TestHttpServer m_server;
    MemorySettingsStore m_store;
    ScriptedPrompts m_prompts;
};

// The result names the side with the higher version: SiteVersion for the published one, MyVersion
// for the running one.
void TestUpdate::compareVersions_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("result");
    QTest::newRow("newer") << "9.9.7" << "9.9.8" << "SiteVersion";
    QTest::newRow("same") << "9.9.7" << "9.9.7" << "SameVersion";
    QTest::newRow("older") << "9.9.7" << "9.9.6" << "MyVersion";
    QTest::newRow("minor 10") << "9.9.7" << "9.10.0" << "SiteVersion";
    // The second number decides: 10 is more than 9, whatever follows. Compared as text, "10" would
    // come before "9" and turn the result round.
    QTest::newRow("number by number") << "9.10.1" << "9.9.10" << "MyVersion";
    QTest::newRow("number by number, newer") << "9.9.10" << "9.10.1" << "SiteVersion";
    // Three numbers are compared. The fourth is left out, and one that is missing counts as 0, so
    // 9.9 equals 9.9.0.
    QTest::newRow("fourth number ignored") << "9.9.7" << "9.9.7.3" << "SameVersion";
    QTest::newRow("missing number is 0") << "9.9.0" << "9.9" << "SameVersion";
    QTest::newRow("two numbers, newer major") << "9.9.7" << "10.1" << "SiteVersion";
    // Leading zeros do not change a number, and 09 is read as decimal: 09.09.007 is 9.9.7.
    QTest::newRow("leading zeros") << "9.9.7" << "09.09.007" << "SameVersion";
}

void TestUpdate::compareVersions()
{
    QFETCH(QString, running);
    QFETCH(QString, published);
    QFETCH(QString, result);
    QCOMPARE(UpdateCheck::CompareVersions(running, published), result);
}

// A reply is fields parted by plus signs: the version, the size, and further ones that are
// ignored. The size is passed on as it came, without trimming, and may be empty.
void TestUpdate::replies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");      // "" for a failure
    QTest::addColumn<QString>("size");
    QTest::newRow("newer") << QByteArray("9.9.8+12") << "SiteVersion" << "12";
    QTest::newRow("further fields") << QByteArray("9.9.8+12+beta") << "SiteVersion" << "12";
    QTest::newRow("empty size") << QByteArray("9.9.8+") << "SiteVersion" << "";
    QTest::newRow("line break kept") << QByteArray("9.9.8+12\r\n") << "SiteVersion" << "12\r\n";
    QTest::newRow("same") << QByteArray("9.9.7+12") << "SameVersion" << "12";
    QTest::newRow("no plus") << QByteArray("9.9.8") << "" << "";
    QTest::newRow("empty") << QByteArray() << "" << "";
    // This page contains a plus sign, so finding one is not enough: the part before it must also
    // be a version.
    QTest::newRow("error page") << QByteArray("<html><body>Not found: a+b</body></html>") << ""
                                << "";
    // The text is 7 bytes long and 32760 blanks fill it up to 32767, the longest reply accepted.
    // mid(6) skips "9.9.8+" and leaves the expected size field. One more byte makes the next row a
    // failure.
    QByteArray largest = "9.9.8+1";
    largest.append(32767 - largest.size(), ' ');
    QTest::newRow("32767 bytes") << largest << "SiteVersion" << QString::fromLatin1(largest.mid(6));
    QTest::newRow("32768 bytes") << largest + ' ' << "" << "";
}

void TestUpdate::replies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    QFETCH(QString, size);
    // The running version is passed in, so these rows do not depend on the version of the program.
    const auto outcome = UpdateCheck::interpret(body, QStringLiteral("9.9.7"));
    QCOMPARE(bool(outcome), !result.isEmpty());
    if (outcome) {
        QCOMPARE(outcome->result, result);
        QCOMPARE(outcome->size, size);
    }
    // No reply at all, as opposed to an empty one, is a failure too.
    QVERIFY(!UpdateCheck::interpret(std::nullopt, QStringLiteral("9.9.7")));
}

void TestUpdate::clientSettings()
{
    // Halves go to the even neighbour: 10.5 gives 10, but 11.5 gives 12. Blanks around the number
    // are accepted. A text that is no number gives no value, which is different from 0.
    const QList<QPair<const char *, std::optional<int>>> seconds = {
        {"10", 10}, {" 12 ", 12}, {"10.5", 10}, {"11.5", 12}, {"0.4", 0}, {"x", std::nullopt},
        {"", std::nullopt}};
    for (const auto &[text, expected] : seconds)
        QCOMPARE(UpdateClient::wholeSeconds(QLatin1String(text)), expected);

    UpdateClient client;
    // The store is empty here, so this shows the defaults: system settings and 10 seconds.
    client.loadSettings();
    QCOMPARE(client.accessType, int(UpdateClient::SystemSettings));
    QCOMPARE(client.requestTimeout, 10);
    m_store.SaveSetting("Options", "Proxy", "3");
    m_store.SaveSetting("Options", "Address", "10.1.2.3");
    m_store.SaveSetting("Options", "Port", "8080");
    m_store.SaveSetting("Options", "Timeout", "x");
    client.loadSettings();
    QCOMPARE(client.accessType, int(UpdateClient::NamedProxy));
    // The proxy is the stored address and port joined by a colon.
    QCOMPARE(client.proxy, QStringLiteral("10.1.2.3:8080"));
    QCOMPARE(client.requestTimeout, 10);   // "x" leaves what the client had
    m_store.SaveSetting("Options", "Proxy", "4");
    m_store.SaveSetting("Options", "Timeout", "0");
    client.loadSettings();
    // 4 is no known mode, so the client keeps the access type it got from the earlier 3.
    QCOMPARE(client.accessType, int(UpdateClient::NamedProxy));
    QCOMPARE(client.requestTimeout, 0);    // the request itself then takes the default
}

// The expected texts take the program's own version to be 9.9.7. A new version of the program
// needs new rows here.
void TestUpdate::checkAgainstTheServer_data()
{
    QTest::addColumn<QString>("site");         // the update host's folder on the server
    QTest::addColumn<QByteArray>("body");      // null: no file there
    QTest::addColumn<QString>("texts");
    // 32767 blanks, of which the first nine are replaced by the nine characters of "9.9.8+12 ", so
    // the length stays at the limit.
    QByteArray large(32767, ' ');
    large.replace(0, 9, "9.9.8+12 ");
    QTest::newRow("newer") << "newer" << QByteArray("9.9.8+12") << Newer.arg("9.9.8", "12");
    QTest::newRow("same") << "same" << QByteArray("9.9.7+12") << Same;
    // An older version on the site is no failure of the check.
    QTest::newRow("older") << "older" << QByteArray("9.9.6+12")
                           << QStringLiteral("You already have the most recent version of "
                                             "Postrider on your system.|The version published "
                                             "(9.9.6) is older than the one installed (9.9.7).|"
                                             "Please click Cancel to quit.");
    // The size is shown untrimmed: "12 " and the remaining 32758 blanks, which is the reply
    // without its first six bytes.
    QTest::newRow("32767 bytes") << "large" << large
                                 << Newer.arg("9.9.8", "12 " + QString(32767 - 9, u' '));
    QTest::newRow("32768 bytes") << "larger" << large + ' ' << Failed;
    QTest::newRow("no plus") << "noplus" << QByteArray("9.9.8") << Failed;
    // Nothing is served in this folder, so the request ends in the server's error reply.
    QTest::newRow("error page") << "missing" << QByteArray() << Failed;
    // The server leaves this request unanswered, and the time-out of one second ends it.
    QTest::newRow("no answer") << "silent" << QByteArray() << Failed;
}

void TestUpdate::checkAgainstTheServer()
{
    QFETCH(QString, site);
    QFETCH(QByteArray, body);
    QFETCH(QString, texts);
    // Null and empty differ here: a null body means that no file is put on the server.
    if (!body.isNull())
        m_server.serve(site + QStringLiteral("/download-lnd/setup.upd"), body);
    MakerHost::updateHost() = m_server.base() + QLatin1Char('/') + site;
    m_store.SaveSetting("Options", "Timeout", "1");   // the silent server's case ends soon
    UpdateMainForm form;
    QCOMPARE(lines(form), QStringLiteral("Would you like to check the Internet to see if a newer "
                                         "version of Postrider is available?|Click Check to "
                                         "continue.|"));
    auto *check = form.findChild<QPushButton *>("CheckButton");
    // The handler waits for the reply before click() returns, so the labels already show the
    // outcome.
    check->click();
    QCOMPARE(lines(form), texts);
    QVERIFY(!form.findChild<QPushButton *>("ProxyButton")->isEnabled());
    // Only a newer version leaves the button enabled, and its text then changes to Download. In
    // the other cases it keeps the text Check and is disabled.
    const bool newer = texts.startsWith(QLatin1String("There is a newer"));
    QCOMPARE(check->isEnabled(), newer);
    QCOMPARE(check->text(), newer ? QStringLiteral("Download") : QStringLiteral("Check"));
    // Failures are told in the labels and raise no message box.
    QVERIFY(m_prompts.asked().isEmpty());
}

namespace {

// The peak of the process's resident memory, in kB.
qint64 peakMemory()
{
    // Linux keeps this file for the running process. If it cannot be opened the result is 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line reads like "VmHWM:   51200 kB". Without the six characters of the label and the
        // blanks around it, its first word is the number.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

// The time-out is stored as text, in seconds, while the two bounds are in milliseconds. For the
// trickle row they lie around its 2 seconds, so ending early fails as well as ending late.
void TestUpdate::endlessRepliesEndTheCheck_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<int>("atLeastMs");    // how long the check may not end before
    QTest::addColumn<int>("atMostMs");
    // A body past the limit ends the check at once, long before its time-out.
    QTest::newRow("body without end") << "endless" << "30" << 0 << 10000;
    QTest::newRow("3 GB announced") << "huge" << "30" << 0 << 10000;
    // A byte a second never falls silent: the time-out is for the whole request.
    QTest::newRow("a byte a second") << "trickle" << "2" << 1500 << 6000;
}

void TestUpdate::endlessRepliesEndTheCheck()
{
    QFETCH(QString, site);
    QFETCH(QString, timeout);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    MakerHost::updateHost() = m_server.base() + QLatin1Char('/') + site;
    m_store.SaveSetting("Options", "Timeout", timeout);
    // The peak never falls, so the difference at the end is what the check added to it, not the
    // memory in use at that moment.
    const qint64 peakBefore = peakMemory();
    const qsizetype answered = m_server.sent().size();
    UpdateMainForm form;
    QElapsedTimer timer;
    timer.start();
    form.findChild<QPushButton *>("CheckButton")->click();
    const qint64 took = timer.elapsed();
    QCOMPARE(lines(form), Failed);
    QVERIFY2(took >= atLeastMs && took <= atMostMs, qPrintable(QString::number(took)));
    // peakMemory() counts in kB, so the bound is 64 MB: far below the 3 GB announced, which must
    // not be reserved or collected.
    QVERIFY(peakMemory() - peakBefore < 64 * 1024);
    // The server saw the client hang up before it got far.
    QTRY_COMPARE(m_server.sent().size(), answered + 1);
    // The second word of the entry is the number of bytes sent. It may be well above 32767,
    // because socket buffers take in data the client never reads.
    const qint64 sent = m_server.sent().constLast().section(u' ', 1).toLongLong();
    QVERIFY2(sent < 32 * 1024 * 1024, qPrintable(QString::number(sent)));
}

void TestUpdate::cancelEndsTheWait()
{
    MakerHost::updateHost() = m_server.base() + QStringLiteral("/trickle");
    // With a minute as time-out, an end within 10 seconds must come from the cancel.
    m_store.SaveSetting("Options", "Timeout", "60");
    UpdateMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *cancel = form.findChild<QPushButton *>("CancelButton");
    // Has to be started before the click on CheckButton, which does not return until the wait is
    // over. It fires inside that wait.
    QTimer::singleShot(500, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    QElapsedTimer timer;
    timer.start();
    form.findChild<QPushButton *>("CheckButton")->click();
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    // A cancelled check leaves the labels as a failed one does, but the form is also rejected and
    // hidden.
    QCOMPARE(lines(form), Failed);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
}

void TestUpdate::textsFromTheHostArePlain()
{
    // The markup stands in the size field, which reaches a label unchanged. A label that guesses
    // its format would render the tags and could load the image from the local file.
    m_server.serve(QStringLiteral("markup/download-lnd/setup.upd"),
                   "9.9.8+<h1>12</h1><img src=\"file:///etc/hostname\"><a href=\"x\">y</a>");
    MakerHost::updateHost() = m_server.base() + QStringLiteral("/markup");
    UpdateMainForm form;
    form.findChild<QPushButton *>("CheckButton")->click();
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label%1").arg(i))->textFormat(),
                 Qt::PlainText);
    // The tags appear as characters, which shows that they were neither removed nor escaped on the
    // way.
    QVERIFY(lines(form).contains(QLatin1String("Version 9.9.8 is <h1>12</h1><img src=")));
}

// The same button is clicked twice: the first click runs the check, the second is the download.
void TestUpdate::downloadOnlyOpensTheAddress()
{
    m_server.serve(QStringLiteral("site/download-lnd/setup.upd"), "9.9.8+3");
    UpdateMainForm form;
    auto *check = form.findChild<QPushButton *>("CheckButton");
    check->click();
    // A desktop without a browser names the address instead of leaving the user waiting.
    m_prompts.setOpenResult(false);
    check->click();
    QCOMPARE(m_prompts.messages().size(), 1);
    QVERIFY(m_prompts.messages().first().contains(
        m_server.base() + QStringLiteral("/site/download-lnd/setup.exe")));
    QCOMPARE(lines(form), QStringLiteral("Download in progress.|Please click Cancel to quit.|"));
    // The address is recorded although opening it failed. It lies in the same folder as the file
    // with the version.
    QCOMPARE(m_prompts.opened(),
             QStringList{m_server.base() + QStringLiteral("/site/download-lnd/setup.exe")});
    QVERIFY(!check->isEnabled());
}

// Mode 1 follows the system settings, 2 goes direct, and 3 uses the stored address and port. The
// last column says whether the request must arrive through the proxy.
void TestUpdate::proxyModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("environmentProxy");
    QTest::addColumn<bool>("proxied");
    QTest::newRow("system settings, proxy in the environment") << "1" << true << true;
    QTest::newRow("system settings, none set") << "1" << false << false;
    QTest::newRow("direct, despite the environment") << "2" << true << false;
    QTest::newRow("named proxy") << "3" << false << true;
}

void TestUpdate::proxyModes()
{
    QFETCH(QString, mode);
    QFETCH(bool, environmentProxy);
    QFETCH(bool, proxied);
    // The file says 9.9.7, but by way of the proxy the server answers with version 9.9.99 and the
    // size "proxied". The labels therefore tell which way the request took.
    m_server.serve(QStringLiteral("site/download-lnd/setup.upd"), "9.9.7+1");
    const QString proxy = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
    // The test server is also the proxy. The variable has to be set before the check starts.
    if (environmentProxy)
        qputenv("http_proxy", ("http://" + proxy).toLatin1());
    m_store.SaveSetting("Options", "Proxy", mode);
    // Stored in all modes, so the rows for 1 and 2 also show that a leftover address is not used
    // there.
    m_store.SaveSetting("Options", "Address", "127.0.0.1");
    m_store.SaveSetting("Options", "Port", QString::number(m_server.port()));
    // Through a proxy the host need not resolve; directly it must be the server.
    if (proxied)
        MakerHost::updateHost() = QStringLiteral("http://updates.postrider.test");
    const int before = int(m_server.proxied().size());
    UpdateMainForm form;
    form.findChild<QPushButton *>("CheckButton")->click();
    QCOMPARE(int(m_server.proxied().size()) - before, proxied ? 1 : 0);
    QCOMPARE(lines(form), proxied ? Newer.arg("9.9.99", "proxied") : Same);
}

// An empty message marks input that must be accepted. Otherwise the last column names the box that
// gets the focus.
void TestUpdate::proxyDialogChecks_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The address is checked first, so with both boxes empty it is the one asked for.
    QTest::newRow("both empty") << "" << "" << "Please enter your address." << "AddressTextBox";
    QTest::newRow("no port") << "10.0.0.1" << "" << "Please enter your port." << "PortTextBox";
    // The accepted range is 1 to 65535, tried on both sides of its ends: 0 and 65536 are refused,
    // 65535 passes.
    QTest::newRow("port 0") << "10.0.0.1" << "0" << "Please enter a valid port." << "PortTextBox";
    QTest::newRow("port 65536") << "10.0.0.1" << "65536" << "Please enter a valid port."
                                << "PortTextBox";
    QTest::newRow("port 65535") << "10.0.0.1" << "65535" << "" << "";
    QTest::newRow("port 00080") << "10.0.0.1" << "00080" << "" << "";
}

void TestUpdate::proxyDialogChecks()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    UpdateClient client;
    UpdateProxyForm form(client);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The checks on address and port are tried in mode 3, the one that uses them.
    form.findChild<QRadioButton *>("RadioButton3")->click();
    form.findChild<QLineEdit *>("AddressTextBox")->setText(address);
    form.findChild<QLineEdit *>("PortTextBox")->setText(port);
    form.findChild<QLineEdit *>("TimeoutTextBox")->setText("25");
    form.findChild<QPushButton *>("OKButton")->click();
    if (!message.isEmpty()) {
        // A refusal stops before anything is stored: Proxy does not exist in the settings and the
        // client keeps its mode.
        QCOMPARE(m_prompts.messages(), QStringList{message});
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(!m_store.HasSetting("Options", "Proxy"));
        QCOMPARE(client.accessType, int(UpdateClient::SystemSettings));
        return;
    }
    QVERIFY(m_prompts.messages().isEmpty());
    QCOMPARE(m_store.GetSetting("Options", "Proxy"), QStringLiteral("3"));
    // The port is stored as typed. For 00080 the settings hold 00080 and the client's proxy ends
    // in :00080.
    QCOMPARE(m_store.GetSetting("Options", "Port"), port);
    QCOMPARE(m_store.GetSetting("Options", "Timeout"), QStringLiteral("25"));
    QCOMPARE(client.accessType, int(UpdateClient::NamedProxy));
    // OK updates the client as well as the settings, so the next check uses the new proxy without
    // loading them again.
    QCOMPARE(client.proxy, address + u':' + port);
    QCOMPARE(client.requestTimeout, 25);
}

void TestUpdate::proxyDialogModes()
{
    // Mode 2 with an address left from mode 3: shown in the disabled box, kept by OK.
    m_store.SaveSetting("Options", "Proxy", "2");
    m_store.SaveSetting("Options", "Address", "10.0.0.9");
    m_store.SaveSetting("Options", "Timeout", "x");
    UpdateClient client;
    // Differs from the default of 10, so that a reset by the dialog would be noticed.
    client.requestTimeout = 33;
    {
        UpdateProxyForm form(client);
        auto *address = form.findChild<QLineEdit *>("AddressTextBox");
        QVERIFY(form.findChild<QRadioButton *>("RadioButton2")->isChecked());
        QCOMPARE(address->text(), QStringLiteral("10.0.0.9"));
        QVERIFY(!address->isEnabled());
        // No port is stored, so the box shows 80.
        QCOMPARE(form.findChild<QLineEdit *>("PortTextBox")->text(), QStringLiteral("80"));
        // Letters cannot be typed into the address.
        address->setEnabled(true);
        // The box was enabled because a disabled one takes no keys. Typing 1a.2b leaves 1.2.
        address->clear();
        QTest::keyClicks(address, QStringLiteral("1a.2b"));
        QCOMPARE(address->text(), QStringLiteral("1.2"));
        // OK stores what the box holds, so the address is put back before the click.
        address->setText(QStringLiteral("10.0.0.9"));
        form.findChild<QPushButton *>("OKButton")->click();
    }
    QCOMPARE(m_store.GetSetting("Options", "Address"), QStringLiteral("10.0.0.9"));
    // The text that is no number is still in the store afterwards, while the client below keeps
    // its 33 seconds.
    QCOMPARE(m_store.GetSetting("Options", "Timeout"), QStringLiteral("x"));
    QCOMPARE(client.accessType, int(UpdateClient::Direct));
    QCOMPARE(client.requestTimeout, 33);   // "x" is no number: the client keeps its own

    // Choosing mode 1 empties the address and resets the port at once.
    {
        UpdateProxyForm form(client);
        form.findChild<QRadioButton *>("RadioButton1")->click();
        // Checked before OK: the box changes with the choice, and OK then writes the emptied
        // address over 10.0.0.9.
        QCOMPARE(form.findChild<QLineEdit *>("AddressTextBox")->text(), QString());
        form.findChild<QPushButton *>("OKButton")->click();
    }
    QCOMPARE(m_store.GetSetting("Options", "Proxy"), QStringLiteral("1"));
    QCOMPARE(m_store.GetSetting("Options", "Address"), QString());
    QCOMPARE(m_store.GetSetting("Options", "Port"), QStringLiteral("80"));

    // A stored mode outside the three selects nothing, and OK leaves Proxy alone.
    m_store.SaveSetting("Options", "Proxy", "7");
    // The dialog above left the client at mode 1. Another value is set so that a change by OK
    // would show.
    client.accessType = UpdateClient::NamedProxy;
    {
        UpdateProxyForm form(client);
        for (const char *b : {"RadioButton1", "RadioButton2", "RadioButton3"})
            QVERIFY(!form.findChild<QRadioButton *>(b)->isChecked());
        // The address box is disabled by a chosen mode, as with 2 above. With none chosen it stays
        // enabled.
        QVERIFY(form.findChild<QLineEdit *>("AddressTextBox")->isEnabled());
        form.findChild<QPushButton *>("OKButton")->click();
    }
    QCOMPARE(m_store.GetSetting("Options", "Proxy"), QStringLiteral("7"));
    QCOMPARE(client.accessType, int(UpdateClient::NamedProxy));

    // Cancel stores nothing and leaves the client.
    m_store.SaveSetting("Options", "Proxy", "1");
    {
        UpdateProxyForm form(client);
        // Mode 2 is chosen but not confirmed. Neither the stored 1 nor the client's access type
        // may follow the click.
        form.findChild<QRadioButton *>("RadioButton2")->click();
        form.findChild<QPushButton *>("CancelButton")->click();
    }
    QCOMPARE(m_store.GetSetting("Options", "Proxy"), QStringLiteral("1"));
    QCOMPARE(client.accessType, int(UpdateClient::NamedProxy));
}

// The macro creates the application object the dialogs need. The moc include after it is required
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
