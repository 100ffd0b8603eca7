/*
 * Checks how stored settings texts turn into properties of the SMTP component for a sending run.
 * Settings go into an in-memory store, SessionConfiguration reads them and sets the component, and
 * the component's properties are flattened into one line that is compared with an expected one.
 * That expected line starts as the defaults, and a row names just the fields that differ. Store
 * and protected data reach the code through Platform, so both are set there before a run and taken
 * away at the end. Priority, mailer, boundary and read receipt are tested separately, partly on
 * the bytes of the message.
 */
#include "ComponentProperties.h"

#include "components/smtp/SmtpComponent.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ProtectedData.h"
#include "sending/SessionConfiguration.h"

#include "FixtureComposer.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every property the configuration steps touch, "-" when unset.
QString describe(const SmtpComponent &s)
{
    // Fields are joined by single spaces and steps() splits its lines on spaces again, so a value
    // containing a space cannot be compared here. "from" holds two quoted texts side by side, so
    // two empty ones give from="""".
    return QStringList{
        "thread=" + shown(s.threadMode()), "flags=" + shown(s.optionFlags()),
        "from=" + shown(s.fromName()) + shown(s.fromAddress()),
        "server=" + shown(s.mailServer()), "port=" + shown(s.port()),
        "user=" + shown(s.userName()), "password=" + shown(s.password()),
        "auth=" + shown(s.authMode()), "pipe=" + shown(s.pipelining()),
        "notify=" + shown(s.dsnNotify()), "return=" + shown(s.dsnReturn()),
        "timeout=" + shown(s.timeout()),
        "enc=" + shown(s.contentEncoding()) + "/" + shown(s.contentEncoding2()),
        "charset=" + shown(s.charSet()), "wrap=" + shown(s.wrapLength()),
    }.join(u' ');
}

// The sending run's whole configuration, as the run takes it.
void configure(SmtpComponent &smtp)
{
    FixtureComposer composer;
    bool historyBaseFixed = false;
    SessionConfiguration::configureRun(smtp, composer, [&] { historyBaseFixed = true; });
    // A failing QVERIFY leaves just this helper; steps() still goes on to compare the properties.
    QVERIFY(historyBaseFixed);
}
// Names and order must match describe(), since steps() compares whole lines.
const QString Defaults = QStringLiteral(
    "thread=1 flags=- from=\"\"\"\" server=\"\" port=25 user=- password=- auth=- pipe=- notify=- "
    "return=- timeout=60 enc=1/1 charset=\"Windows-1252\" wrap=0");

} // namespace

class TestSessionConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void steps_data();
    void steps();
    void headersAndPriority();

private:
    // Platform is given plain pointers to the store and the protected data. They stay owned here,
    // and cleanupTestCase() unhooks them before they are destroyed.
    MemorySettingsStore m_store;
    QTemporaryDir m_dir;
    std::unique_ptr<ProtectedData> m_protected;
};

void TestSessionConfiguration::initTestCase()
{
    m_protected = std::make_unique<ProtectedData>(m_dir.filePath(QStringLiteral("key")));
    Platform::setProtectedData(m_protected.get());
}

void TestSessionConfiguration::init()
{
    // Qt Test calls init() before each data row too, so no setting stored here carries over to the
    // next row. Assigning to the member keeps its address.
    m_store = MemorySettingsStore();
    Platform::setSettings(&m_store);
}

void TestSessionConfiguration::cleanupTestCase()
{
    Platform::setSettings(nullptr);
    Platform::setProtectedData(nullptr);
}

void TestSessionConfiguration::steps_data()
{
    QTest::addColumn<QStringList>("settings");   // "Section\\Key=value"
    QTest::addColumn<QString>("expected");        // Defaults with these fields replaced

    QTest::newRow("nothing stored") << QStringList{} << QString();
    QTest::newRow("thread modes") << QStringList{"SMTP-Thread\\Mode=No"} << "thread=2";
    // Texts are matched exactly. "second" matches nothing and leaves the property unset, which is
    // not the same as the 1 given for a missing setting.
    QTest::newRow("thread mode outside the list") << QStringList{"SMTP-Thread\\Mode=second"} << "thread=-";
    QTest::newRow("sender and server")
        << QStringList{"Account\\Name=Ann", "Account\\Email=ann@example.org",
                       "Account\\Server=mail.example.org", "Account\\Port=0025"}
        << "from=\"Ann\"\"ann@example.org\" server=\"mail.example.org\" port=25";
    QTest::newRow("port that is no number") << QStringList{"Account\\Port=25x"} << "port=-";
    // Out of range, given as it is: the component refuses it when the session opens.
    QTest::newRow("port 91139") << QStringList{"Account\\Port=91139"} << "port=91139";
    QTest::newRow("port -1") << QStringList{"Account\\Port=-1"} << "port=-1";
    // A number too large for 32 bits is held at the largest int and does not wrap round.
    QTest::newRow("port past 32 bits")
        << QStringList{"Account\\Port=99999999999"} << "port=2147483647";
    QTest::newRow("no auth: log-in keys ignored")
        << QStringList{"Account\\Auth=0", "Account\\Pipeline=1", "Account\\Username=u",
                       "Account\\DSNNotify=Notify me in all conditions"}
        << QString();
    QTest::newRow("auth with defaults")
        << QStringList{"Account\\Auth=1", "Account\\Username=u", "Account\\Password=pw"}
        << "user=\"u\" password=\"pw\" auth=1 pipe=0";
    QTest::newRow("auth, CRAM, pipelining, DSN")
        << QStringList{"Account\\Auth=1", "Account\\AuthMode=CRAM MD5", "Account\\Pipeline=1",
                       "Account\\DSNNotify=Do whatever the server default is",
                       "Account\\DSNReturn=Return the full message"}
        << "user=\"\" password=\"\" auth=2 pipe=1 notify=0 return=2";
    // "Do not send command" leaves notify unset, so the row lists no notify field, while the
    // server default in the row above is a real value, 0. A Pipeline of "x" leaves pipelining
    // unset; a missing one gives 0.
    QTest::newRow("auth, NTLM, no DSN command")
        << QStringList{"Account\\Auth=1", "Account\\AuthMode=NTLM", "Account\\Pipeline=x",
                       "Account\\DSNNotify=Do not send command to server",
                       "Account\\DSNReturn=Return only the header of the message"}
        << "user=\"\" password=\"\" auth=4 pipe=- return=1";
    QTest::newRow("DSN notify values")
        << QStringList{"Account\\Auth=1", "Account\\DSNNotify=Do not notify me"}
        << "user=\"\" password=\"\" auth=1 pipe=0 notify=8";
    // The flags add up: 256 for NoAuth and 16 for Extended make 272.
    QTest::newRow("NoAuth and Extended") << QStringList{"Account\\NoAuth=1", "Account\\Extended=1"}
                                         << "flags=272";
    QTest::newRow("NoAuth only") << QStringList{"Account\\NoAuth=1"} << "flags=256";
    QTest::newRow("Extended only") << QStringList{"Account\\Extended=1"} << "flags=16";
    // Stored but empty differs from missing: here even the 256 for NoAuth is not given.
    QTest::newRow("NoAuth with an empty Extended") << QStringList{"Account\\NoAuth=1", "Account\\Extended="}
                                                   << "flags=-";
    // The stored number is multiplied by 60, so 10 gives 600. The texts 11, 05 and 0 are not
    // accepted and leave the timeout unset, whereas a missing setting gives 60.
    QTest::newRow("timeout 10") << QStringList{"Account\\Timeout=10"} << "timeout=600";
    QTest::newRow("timeout 11") << QStringList{"Account\\Timeout=11"} << "timeout=-";
    QTest::newRow("timeout 05") << QStringList{"Account\\Timeout=05"} << "timeout=-";
    QTest::newRow("timeout 0") << QStringList{"Account\\Timeout=0"} << "timeout=-";
    QTest::newRow("base 64 with autowrap")
        << QStringList{"Account\\Encoding=Base 64", "Account\\AutoWrap=1"} << "enc=2/2 wrap=0";
    QTest::newRow("none, autowrap, 72")
        << QStringList{"Account\\Encoding=None", "Account\\AutoWrap=1", "Account\\Wrap=72"}
        << "enc=0/0 wrap=72";
    // With AutoWrap at 0 the stored 72 is ignored and the wrap length stays unset, which is not
    // the same as 0.
    QTest::newRow("none without autowrap")
        << QStringList{"Account\\Encoding=None", "Account\\AutoWrap=0", "Account\\Wrap=72"}
        << "enc=0/0 wrap=-";
    QTest::newRow("plain, base 64, autowrap 64")
        << QStringList{"Advanced\\Encoding=Plain", "Account\\Encoding=Base 64", "Account\\AutoWrap=1",
                       "Account\\Wrap=64"}
        << "enc=2/2 wrap=64";
    QTest::newRow("wrap outside the dialog's range")
        << QStringList{"Account\\Encoding=None", "Account\\AutoWrap=1", "Account\\Wrap=200"}
        << "enc=0/0 wrap=200";
    QTest::newRow("encoding outside the list") << QStringList{"Account\\Encoding=base 64"} << "enc=-/- wrap=-";
    // An unknown Advanced text unsets the wrap length alone and the encodings keep 1/1; an unknown
    // Account text, as in the row above, unsets the encodings as well.
    QTest::newRow("advanced encoding outside the list") << QStringList{"Advanced\\Encoding=mime"} << "wrap=-";
    QTest::newRow("charset outside the table") << QStringList{"Account\\CharSet=Klingon"} << "charset=\"\"";
}

void TestSessionConfiguration::steps()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, expected);
    for (const QString &s : settings) {
        // "Account\\Port=0025" splits into "Account", "Port" and "0025". The value is all that
        // follows the first "=", so "Extended=" stores an empty text.
        const QString section = s.section(u'\\', 0, 0);
        const QString key = s.section(u'\\', 1).section(u'=', 0, 0);
        const QString value = s.section(u'=', 1);
        if (key == QLatin1String("Password"))
            Platform::saveProtectedSetting(section, key, value);
        else
            m_store.SaveSetting(section, key, value);
    }
    // A row's field replaces the default of the same name: "thread=2" takes the place of
    // "thread=1" and the rest stays. A name that is not in Defaults replaces nothing.
    QStringList want = Defaults.split(u' ');
    for (const QString &field : expected.split(u' ', Qt::SkipEmptyParts)) {
        const QString name = field.section(u'=', 0, 0);
        for (QString &w : want) {
            if (w.section(u'=', 0, 0) == name)
                w = field;
        }
    }
    SmtpComponent smtp;
    configure(smtp);
    QCOMPARE(describe(smtp), want.join(u' '));
}

void TestSessionConfiguration::headersAndPriority()
{
    struct Row { QString priority; bool receipt; QString xPriority; };
    // Lower-case "high" and a null text leave the priority unset, which value_or() turns into an
    // empty text for the comparison.
    const QList<Row> rows = {{"Low", false, "5"}, {"Normal", true, "3"}, {"High", false, "1"},
                             {"high", false, QString()}, {QString(), false, QString()}};
    for (const Row &row : rows) {
        SmtpComponent smtp;
        SessionConfiguration::applyMailer(smtp);
        SessionConfiguration::applyBoundary(smtp);
        SessionConfiguration::applyPriority(smtp, row.priority);
        SessionConfiguration::applyReadReceipt(smtp, row.receipt);
        QCOMPARE(smtp.priority().value_or(QString()), row.xPriority);
        // No Boundary setting is stored yet, so the prefix stays unset. The settings saved below
        // must therefore come after this loop.
        QVERIFY(!smtp.boundaryPrefix());
        const QByteArray bytes = smtp.messageBytes();
        // The leading line break ties the header to the start of a line. section(u' ', 3) gives
        // all from the fourth word on, which is the version.
        QVERIFY(bytes.contains("\r\nX-Mailer: Brisvane Postrider Lindel "
                               + SessionConfiguration::mailerName().section(u' ', 3).toLatin1() + "\r\n"));
        // Read receipt with no address stored: the header goes with an empty value.
        QCOMPARE(bytes.contains("\r\nDisposition-Notification-To:"), row.receipt);
    }
    QVERIFY(QRegularExpression(QStringLiteral("^Brisvane Postrider Lindel \\d+\\.\\d+$"))
                .match(SessionConfiguration::mailerName()).hasMatch());

    m_store.SaveSetting(QStringLiteral("Account"), QStringLiteral("Boundary"), QStringLiteral("1"));
    m_store.SaveSetting(QStringLiteral("Account"), QStringLiteral("Email"), QStringLiteral("me@example.org"));
    SmtpComponent smtp;
    SessionConfiguration::applyBoundary(smtp);
    SessionConfiguration::applyReadReceipt(smtp, true);
    // An unset prefix would count as length 0 and fail here.
    QCOMPARE(smtp.boundaryPrefix().value_or(QString()).size(), 10);
    QVERIFY(smtp.messageBytes().contains("\r\nDisposition-Notification-To: me@example.org\r\n"));
}

QTEST_GUILESS_MAIN(TestSessionConfiguration)
#include "tst_configuration.moc"
