/*
 * Tests the WHOIS, address conversion and MX windows and the saving and printing of reports,
 * against DNS and WHOIS test servers that initTestCase starts. The windows reach those servers
 * through two process-wide settings, DomainTools::whoisHosts() and DomainTools::componentSetUp().
 * PdfPrompts stands in for the user: a test queues answers before an action and reads the messages
 * after it. Tests that change the resolver path or the set-up function put them back, since later
 * tests share them.
 */
#include "support/FullDisk.h"
#include "components/dns/DnsComponent.h"
#include "messages/ReportLog.h"
#include "platform/FormRegistry.h"
#include "platform/NetworkParams.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "platform/TextBoxHook.h"
#include "tools/AddressConverterForm.h"
#include "tools/DomainTools.h"
#include "tools/DomainToolsForm.h"
#include "tools/MXLookupForm.h"
#include "tools/ToolForms.h"

#include "servers/LocalServerProcess.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// Prints go to a PDF file instead of a printer.
class PdfPrompts : public ScriptedPrompts
{
public:
    // Where printDialog sends the output; it must be set before a print, which initTestCase does.
    QString pdf;
    bool printDialog(QPrinter *printer) override
    {
        // The base class supplies the scripted answer. The printer is redirected whatever that
        // answer is, so an accepted print goes to the file and never to a device.
        const bool accepted = ScriptedPrompts::printDialog(printer);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return accepted;
    }
};

// Gives the text of a PDF through the pdftotext program: "-" sends it to standard output and
// -layout keeps the lines as they stand on the page. If the program cannot be started the result
// is empty, which the caller's line count then reports.
QString pdfText(const QString &path)
{
    QProcess reader;
    reader.start("pdftotext", {"-layout", path, "-"});
    reader.waitForFinished(30000);
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// Searches all levels below w and gives null when the type or the object name does not match. The
// object names used in these tests are therefore names the forms have to keep.
template <typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

// Qt Test calls initTestCase once, then init before every test function and data row, and
// cleanupTestCase at the end.
class DomainToolsTest : public QObject
{
    Q_OBJECT

    PdfPrompts m_prompts;
    // Holds the PDF, the saved log and the made-up resolver files; the folder is removed together
    // with the test object.
    QTemporaryDir m_dir;
    // Both servers are owned here: created in initTestCase, deleted in cleanupTestCase, and null
    // until then, which delete accepts.
    DnsTestServer *m_dns = nullptr;
    WhoisTestServer *m_whois = nullptr;

private slots:
    void initTestCase()
    {
        Platform::setPrompts(&m_prompts);
        m_prompts.pdf = m_dir.filePath("report.pdf");
        RegisterToolForms();
        // The mail hosts are given in the order 20, 10, 30, so a report that lists mx1, mx2, mx3
        // must come from their preferences. nomx.test has an address but no mail host, and names
        // such as missing.test are left out to serve as unknown ones.
        m_dns = new DnsTestServer({"--local=/test/", "--mx-host=mail.test,mx2.mail.test,20",
                                   "--mx-host=mail.test,mx1.mail.test,10",
                                   "--mx-host=mail.test,mx3.mail.test,30",
                                   "--host-record=host.test,10.1.2.3",
                                   "--host-record=nomx.test,10.9.9.9"});
        QVERIFY2(m_dns->port() != 0, m_dns->log().constData());
        // Six WHOIS hosts, one per host of the table (".com" and ".net" share one).
        m_whois = new WhoisTestServer(6);
        QCOMPARE(m_whois->ports().size(), 6);
        // The position in this list is the host number the WHOIS server puts in its reply: ".com"
        // gives "Host: 0", ".org" "Host: 1" and ".name" "Host: 5". whoisWindow relies on this
        // order.
        const QStringList order{".com", ".org", ".info", ".biz", ".us", ".name"};
        for (int i = 0; i < order.size(); ++i)
            DomainTools::whoisHosts()[order[i]] = m_whois->address(i);
        DomainTools::whoisHosts()[".net"] = m_whois->address(0);
        // The function looks m_dns up each time it is called. mxWindow copies it, runs the copy
        // first and then changes only the port.
        DomainTools::componentSetUp() = [this](DnsComponent &dns) {
            dns.setDnsServers({m_dns->server()});
            dns.setDnsPort(m_dns->port());
            dns.setDnsTimeout(1000);
        };
    }
    void cleanupTestCase()
    {
        // Reset before the servers are deleted, because the function captures this object and
        // reads m_dns.
        DomainTools::componentSetUp() = nullptr;
        delete m_dns;
        delete m_whois;
    }
    // Runs before each data row too, so a comparison of messages() sees only what the current row
    // caused. Tests with several stages call clear() between them.
    void init() { m_prompts.clear(); }

    // Rows with mx true go through the stricter MX check, which adds the rules on the extension
    // and on dots. An empty message means the name is accepted.
    void domainChecks_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("mx");
        QTest::addColumn<QString>("message");
        const QString empty = "Please specify your domain.";
        const QString shortName = "Domain name must be at least 2 characters.";
        const QString beginsDash = "Domain name can not begin with dash.";
        const QString endsDash = "Domain name can not end with dash.";
        QTest::newRow("empty") << "" << false << empty;
        QTest::newRow("one character") << "a" << false << shortName;
        QTest::newRow("dash alone") << "-" << false << shortName;
        // Shows the order of the checks: a single dot also breaks the dot rules, but the length is
        // judged first.
        QTest::newRow("dot alone, MX") << "." << true << shortName;
        QTest::newRow("begins with dash") << "-ab" << false << beginsDash;
        QTest::newRow("ends with dash") << "ab-" << false << endsDash;
        QTest::newRow("inner dash") << "a-b" << false << "";
        QTest::newRow("MX without dot") << "examplecom" << true
                                        << "Domain name must have the extension.";
        QTest::newRow("MX begins with dot") << ".example" << true
                                            << "Domain name can not begin with dot.";
        // The dot at the end is enough to pass the check for an extension, so the name gets as far
        // as the rule about its last character.
        QTest::newRow("MX ends with dot") << "example." << true
                                          << "Domain name can not end with dot.";
        QTest::newRow("MX dash before dot") << "-a.com" << true << beginsDash;
        QTest::newRow("MX accepted") << "mail.test" << true << "";
    }
    void domainChecks()
    {
        QFETCH(QString, domain);
        QFETCH(bool, mx);
        QFETCH(QString, message);
        QCOMPARE(DomainTools::checkDomain(domain, mx), message);
    }

    // The two functions work in opposite directions. withCrLf puts a CR before every LF without
    // looking at what precedes it; displayText reduces CR CR LF, CR LF and a lone LF each to one
    // LF, so doubled CRs add no blank lines on the screen.
    void lineEnds()
    {
        QCOMPARE(DomainTools::withCrLf("a\nb\n"), QString("a\r\nb\r\n"));
        // A CR already in place stays: CR LF becomes CR CR LF.
        QCOMPARE(DomainTools::withCrLf("a\r\nb"), QString("a\r\r\nb"));
        QCOMPARE(ReportLog::displayText("a\r\r\nb\r\nc\nd"), QString("a\nb\nc\nd"));
    }

    void whoisWindow()
    {
        DomainToolsForm form;
        auto *domain = child<QLineEdit>(&form, "DomainTextBox");
        auto *extension = child<QComboBox>(&form, "ExtensionComboBox");
        QCOMPARE(extension->currentText(), QString(".com"));
        // Seven is the six extensions listed in initTestCase plus ".net". An extension added to
        // the box needs a test host there too.
        QCOMPARE(extension->count(), 7);
        QVERIFY(IsTextBoxHooked(domain));
        QVERIFY(IsTextBoxHooked(child<QPlainTextEdit>(&form, "ResultTextBox")));

        // Only letters, digits and the hyphen get in.
        form.show();
        domain->setFocus();
        // The dot, the underscore and the space are dropped one by one as they are typed, leaving
        // "example-1".
        QTest::keyClicks(domain, "ex.am_ple- 1");
        QCOMPARE(domain->text(), QString("example-1"));

        // A failed check says so and leaves the last reply alone.
        domain->setText("-x");
        child<QPushButton>(&form, "WhoisButton")->click();
        QCOMPARE(m_prompts.messages(), QStringList{"Domain name can not begin with dash."});
        QVERIFY(form.reply().isEmpty());

        // ".net" asks the host of ".com"; each extension its own host.
        domain->setText("crlf-Site");
        extension->setCurrentText(".net");
        child<QPushButton>(&form, "WhoisButton")->click();
        // The server repeats the query with its line end spelled out, which proves that the name
        // is sent with its case kept and closed by CR LF. The doubled CR in the reply is what
        // withCrLf makes of lines that already end in CR LF; the text box below shows plain line
        // ends.
        QCOMPARE(form.reply(), QString("Host: 0\r\r\nQuery: 'crlf-Site.net\\r\\n'\r\r\n"
                                       "Domain Name: CRLF-SITE.NET\r\r\n"));
        QCOMPARE(child<QPlainTextEdit>(&form, "ResultTextBox")->toPlainText(),
                 QString("Host: 0\nQuery: 'crlf-Site.net\\r\\n'\nDomain Name: CRLF-SITE.NET\n"));
        extension->setCurrentText(".name");
        child<QPushButton>(&form, "WhoisButton")->click();
        QVERIFY(form.reply().startsWith("Host: 5\r\r\nQuery: 'crlf-Site.name"));
        QVERIFY(!form.reply().contains("cut short"));

        // A reply that a reset cut off is shown with what came, and says so under it.
        domain->setText("reset-Site");
        extension->setCurrentText(".org");
        child<QPushButton>(&form, "WhoisButton")->click();
        QVERIFY2(form.reply().startsWith("Host: 1\r\nQuery: 'reset-Site.org\\r\\n'\r\n"),
                 qPrintable(form.reply()));
        // The reason and number are built from ECONNRESET at run time, so the expected text
        // follows the system's own wording. An empty line must separate the note from the part of
        // the reply that arrived.
        QVERIFY2(form.reply().endsWith(
                     QStringLiteral("Domain Name: RESET-SITE.ORG\r\n\r\n[The reply was cut short: "
                                    "the connection broke off: %1 (socket error %2).]\r\n")
                         .arg(QString::fromLocal8Bit(std::strerror(ECONNRESET)))
                         .arg(ECONNRESET)),
                 qPrintable(form.reply()));
        // The controls must be usable again after a broken connection too, not only after a
        // complete reply.
        for (const char *name : {"DomainTextBox", "ExtensionComboBox", "WhoisButton",
                                 "SaveButton", "PrintButton", "MXLookupButton"})
            QVERIFY2(child<QWidget>(&form, name)->isEnabled(), name);

        // The hook must be released when the dialog finishes, while the text box still exists; the
        // form itself is destroyed only at the end of the test.
        form.done(QDialog::Accepted);
        QVERIFY(!IsTextBoxHooked(domain));
    }

    // The stages build on each other: the log saved first is the file copied to the full disk
    // later, and its content is what must survive there.
    void saveAndPrint()
    {
        // Nothing to save or print yet.
        QVERIFY(!ReportLog::save(QString()));
        QVERIFY(!ReportLog::print(QString()));
        QCOMPARE(m_prompts.messages(),
                 (QStringList{"There is no data to save.", "There is no data to print."}));

        const QString path = m_dir.filePath("whois.txt");
        m_prompts.answerFile(path);
        QVERIFY(ReportLog::save("Host: 0\r\nDomain\nEnd"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Both kinds of line end in the input come out as a single CR LF, and the last line,
        // "End", gains one.
        QCOMPARE(file.readAll(), QByteArray("Host: 0\r\nDomain\r\nEnd\r\n"));
        QCOMPARE(m_prompts.asked().last().request.title, QString("Save"));

        // A folder in place of the file: the failure is said, not swallowed.
        m_prompts.clear();
        // A folder cannot be opened as a file even by root, whom file permissions would not stop.
        m_prompts.answerFile(m_dir.path());
        QVERIFY(!ReportLog::save("x"));
        QVERIFY(m_prompts.messages().value(0).startsWith("The log could not be saved"));

        // A full disk: the log saved before stays whole, and the reason is said.
        FullDisk disk;
        // Where no file system can be mounted only this stage is left out; a QSKIP would also drop
        // the printing checks below.
        if (disk.isMounted()) {
            const QString full = disk.filePath("whois.txt");
            // The copy must come before fill, which leaves no room for it.
            QVERIFY(QFile::copy(path, full));
            QVERIFY(disk.fill());
            m_prompts.clear();
            m_prompts.answerFile(full);
            // With 4096-byte pages, the 22-byte old log occupies one page. 5000 characters do not
            // fit in it, so the save needs new space even if it wrote over the old file.
            QVERIFY(!ReportLog::save(QString(5000, 'w')));
            QCOMPARE(m_prompts.messages(),
                     QStringList{QString("The log could not be saved to \"%1\".\r\n%2")
                                     .arg(full, QString::fromLocal8Bit(std::strerror(ENOSPC)))});
            QFile kept(full);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("Host: 0\r\nDomain\r\nEnd\r\n"));
        }

        // Print answered No: no print dialog.
        m_prompts.clear();
        m_prompts.answerMessage(MessageAnswer::No);
        QVERIFY(!ReportLog::print("x"));
        // The one entry is the Yes/No question; a print dialog would have added a second.
        QVERIFY(m_prompts.asked().size() == 1);

        // A print asks two things, the Yes/No message and then the print dialog, so both answers
        // must be queued before the call.
        m_prompts.answerMessage(MessageAnswer::Yes);
        m_prompts.answerPrint(true);
        QVERIFY(ReportLog::print("Domain Name: EXAMPLE.COM\r\nRegistrar: Test"));
        const QString text = pdfText(m_prompts.pdf);
        const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
        // The count guards the indexing below. Empty lines were dropped in the split, so the
        // page's spacing does not shift the numbers: two heading lines that the print adds, then
        // the report itself.
        QVERIFY2(lines.size() >= 4, qPrintable(text));
        QCOMPARE(lines[0].trimmed(), QString("Brisvane Postrider Lindel 9.9"));
        QCOMPARE(lines[1].trimmed(), QString(36, '-'));
        QCOMPARE(lines[2].trimmed(), QString("Domain Name: EXAMPLE.COM"));
        QCOMPARE(lines[3].trimmed(), QString("Registrar: Test"));
    }

    // Both converters are one class in two modes. convert() is called directly, so the windows
    // need not be shown.
    void converters()
    {
        AddressConverterForm toAddress(AddressConverterForm::Mode::NameToAddress);
        QCOMPARE(toAddress.objectName(), QString("DomainIPForm"));
        toAddress.convert();
        QCOMPARE(m_prompts.messages(), QStringList{"Please enter your domain."});
        auto *input = child<QLineEdit>(&toAddress, "InputTextBox");
        auto *output = child<QLineEdit>(&toAddress, "OutputTextBox");
        input->setText("host.test");
        toAddress.convert();
        QCOMPARE(output->text(), QString("10.1.2.3"));
        input->setText("nowhere.test");
        toAddress.convert();
        // A failed look-up is told in the output, marked by "[ERROR]", so result() and the box
        // both have to carry the mark.
        QVERIFY(toAddress.result().startsWith("[ERROR]"));
        QVERIFY(toAddress.result().endsWith("\r\n"));
        QVERIFY(output->text().startsWith("[ERROR]"));

        AddressConverterForm toName(AddressConverterForm::Mode::AddressToName);
        QCOMPARE(toName.windowTitle(), QString("IP to Domain Converter"));
        m_prompts.clear();
        toName.convert();
        QCOMPARE(m_prompts.messages(), QStringList{"Please enter your IP."});
        child<QLineEdit>(&toName, "InputTextBox")->setText("10.1.2.3");
        toName.convert();
        // The host.test record given to the DNS server serves both directions, so the address
        // leads back to the name.
        QCOMPARE(child<QLineEdit>(&toName, "OutputTextBox")->text(), QString("host.test"));
    }

    void resolverList()
    {
        const QString conf = m_dir.filePath("resolv.conf");
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only nameserver lines with a valid address count, in file order: the comments, "search"
        // and "options" are passed over, "fe80::1%eth0" loses its zone and "bogus" is dropped,
        // which leaves three.
        file.write("# written by a test\nsearch example.org\nnameserver 10.0.0.9\n"
                   "options ndots:2\nnameserver 127.0.0.1\n; comment\n"
                   "nameserver fe80::1%eth0\nnameserver bogus\n");
        file.close();
        resolverConfigurationPath() = conf;
        QCOMPARE(GetNetworkParams().dnsServers,
                 (QStringList{"10.0.0.9", "127.0.0.1", "fe80::1"}));

        MXLookupForm form;
        auto *servers = child<QComboBox>(&form, "MXComboBox");
        QCOMPARE(servers->count(), 3);
        // The servers are listed but none is chosen beforehand; the "none chosen" row of mxWindow
        // depends on that.
        QCOMPARE(servers->currentIndex(), -1);

        resolverConfigurationPath() = m_dir.filePath("missing.conf");
        // A missing file gives an empty list, the same as a file that names no server.
        QCOMPARE(GetNetworkParams().dnsServers, QStringList());
        resolverConfigurationPath() = QStringLiteral("/etc/resolv.conf");
    }

    // A row expects either a message or a report, never both. With a message the look-up is
    // refused and focus names the box that must get the cursor; without one, report is the exact
    // text expected. choose tells whether the first server in the list is picked.
    void mxWindow_data()
    {
        QTest::addColumn<QString>("conf");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("report");
        QTest::newRow("no server") << "" << false << "mail.test"
                                   << "There is no DNS server." << "MXComboBox" << "";
        QTest::newRow("none chosen") << "nameserver 127.0.0.1\n" << false << "mail.test"
                                     << "Please select a DNS server." << "MXComboBox" << "";
        QTest::newRow("no extension") << "nameserver 127.0.0.1\n" << true << "mailtest"
                                      << "Domain name must have the extension." << "MXTextBox"
                                      << "";
        // The hosts must come in order of preference, 10, 20, 30, and not as they were given to
        // the server.
        QTest::newRow("three servers")
            << "nameserver 127.0.0.1\n" << true << "mail.test" << "" << ""
            << "mx1.mail.test\r\nmx2.mail.test\r\nmx3.mail.test\r\n";
        // An empty box would read as a look-up that did nothing.
        QTest::newRow("no mail servers") << "nameserver 127.0.0.1\n" << true << "nomx.test"
                                         << "" << ""
                                         << "The domain nomx.test has no mail servers.";
        QTest::newRow("no such domain") << "nameserver 127.0.0.1\n" << true << "missing.test"
                                        << "" << "" << "The domain missing.test was not found.";
        QTest::newRow("closed port") << "nameserver 127.0.0.1\n" << true << "mail.test" << ""
                                     << "" << "No DNS";
        // A broken answer is the server's fault, not the user's.
        QTest::newRow("bad reply: compression loop") << "nameserver 127.0.0.1\n" << true
                                                     << "loop.test" << "" << "" << "Bad DNS";
        QTest::newRow("bad reply: NUL in a label") << "nameserver 127.0.0.1\n" << true
                                                   << "nul.test" << "" << "" << "Bad DNS";
    }
    // Runs one look-up through the window. The resolver file and the set-up function must be in
    // place before the form is built and clicked, and both are put back before the first check of
    // the outcome.
    void mxWindow()
    {
        QFETCH(QString, conf);
        QFETCH(bool, choose);
        QFETCH(QString, domain);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, report);
        const QString path = m_dir.filePath("mx-resolv.conf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(conf.toUtf8());
        file.close();
        resolverConfigurationPath() = path;
        // The row's name also picks the server: "closed port" exactly, or a name that starts with
        // "bad reply". Renaming such a row would send its query to the normal server.
        const QByteArray tag = QTest::currentDataTag();
        std::unique_ptr<BadDnsServer> bad;
        if (tag.startsWith("bad reply")) {
            // Held outside the if block so that the server is still running when the button is
            // clicked.
            bad = std::make_unique<BadDnsServer>();
            QVERIFY(bad->port() != 0);
        }
        // The free port has no server behind it, which is what brings about the "No DNS" report.
        const int port = tag == "closed port" ? DnsTestServer::freeUdpPort()
            : bad ? bad->port() : m_dns->port();
        // Taken as a copy because the new function calls it; reading componentSetUp() inside the
        // lambda would make it call itself. The port is set after setUp, which would otherwise
        // overwrite it.
        const auto setUp = DomainTools::componentSetUp();
        DomainTools::componentSetUp() = [setUp, port](DnsComponent &dns) {
            setUp(dns);
            dns.setDnsPort(port);
        };

        MXLookupForm form;
        form.show();
        // The check on the focused widget further down needs the window to be on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *servers = child<QComboBox>(&form, "MXComboBox");
        if (choose)
            servers->setCurrentIndex(0);
        child<QLineEdit>(&form, "MXTextBox")->setText(domain);
        auto *box = child<QPlainTextEdit>(&form, "ReportTextBox");
        // A marker text: when the look-up is refused, the box must still hold it.
        box->setPlainText("typed by the user");
        child<QPushButton>(&form, "MXButton")->click();
        // Put back before the checks because a failed QCOMPARE returns at once, and the next row
        // would then wrap this row's function.
        DomainTools::componentSetUp() = setUp;
        resolverConfigurationPath() = QStringLiteral("/etc/resolv.conf");

        QCOMPARE(m_prompts.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
            QCOMPARE(box->toPlainText(), QString("typed by the user"));
            return;
        }
        QCOMPARE(form.report(), report);
        // Reached by the failed look-ups as well, so the button must come back after an error too.
        QVERIFY(child<QPushButton>(&form, "MXButton")->isEnabled());
    }

    // Relies on RegisterToolForms in initTestCase. "DomainIPForm" is the name that the
    // name-to-address converter carries in converters().
    void windowsOpenByName()
    {
        for (const char *name : {"DomainToolsForm", "DomainIPForm", "IPDomainForm", "MXLookupForm"})
            QVERIFY2(FormRegistry::isRegistered(QString::fromLatin1(name)), name);
    }
};

// Supplies main with a QApplication, which the widgets need. The class is declared in a .cpp file,
// so the moc output has to be included after it.
QTEST_MAIN(DomainToolsTest)
#include "tst_domaintools.moc"
