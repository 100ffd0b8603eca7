/*
 * Checks how a recipient row shapes a message and how a run gets its history files: tokens merged
 * into subject and body, the recipient read from the row, and file names built from a time and a
 * subject. Subject and body share one table of cases, because both must give the result of
 * replacing the tokens one after the other in table order. A randomised test then compares the
 * merged body with exactly that step-by-step replacement. Throughout, a Null column leaves its
 * token standing, while an empty one removes it.
 */
#include "components/smtp/SmtpComponent.h"
#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "sending/MergeTokens.h"
#include "sending/MessageAssembly.h"
#include "sending/RecipientRow.h"
#include "sending/RunHistory.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A row from "column=value" texts; "column" alone leaves it Null.
RecipientRow rowOf(const QStringList &values)
{
    RecipientRow row;
    for (const QString &v : values) {
        // Only the first "=" separates, so a value may contain more of them. "G-Title" stores a
        // Null value, while "G-Title=" stores an empty text; the merge treats the two differently.
        const qsizetype eq = v.indexOf(u'=');
        if (eq < 0)
            row.set(v, QVariant());
        else
            row.set(v.left(eq), v.mid(eq + 1));
    }
    return row;
}

} // namespace

class TestMerge : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A ToField saved by one row of rowRecipient must not reach the next, whose result may
        // depend on the key being absent.
        m_store = MemorySettingsStore();
        Platform::setSettings(&m_store);
    }
    void cleanupTestCase() { Platform::setSettings(nullptr); }

    void mergeSubject_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("merged");

        QTest::newRow("token twice") << "$*MergeFirstName*$ and $*MergeFirstName*$"
                                     << QStringList{"G-FirstName=Ann"} << "Ann and Ann";
        QTest::newRow("other letter case stays") << "$*mergefirstname*$"
                                                 << QStringList{"G-FirstName=Ann"}
                                                 << "$*mergefirstname*$";
        QTest::newRow("empty title removes") << "A$*MergeTitle*$B" << QStringList{"G-Title="} << "AB";
        QTest::newRow("Null title stays") << "A$*MergeTitle*$B" << QStringList{"G-Title"}
                                          << "A$*MergeTitle*$B";
        // Email comes before Title in the table. Its value brings in the Title token, which is
        // replaced when its own turn comes: x$*MergeTitle*$y becomes xDry.
        QTest::newRow("later token brought in is replaced")
            << "$*MergeEmail*$" << QStringList{"G-Email=x$*MergeTitle*$y", "G-Title=Dr"} << "xDry";
        // The reverse case: Title brings in the Email token after Email has had its turn, so that
        // token stays.
        QTest::newRow("earlier token brought in stays")
            << "$*MergeTitle*$" << QStringList{"G-Email=a@b", "G-Title=x$*MergeEmail*$"}
            << "x$*MergeEmail*$";
        // A value holding its own token is left as it went in; searching it again would never come
        // to an end.
        QTest::newRow("value not searched again")
            << "$*MergeCity*$" << QStringList{"G-City=$*MergeCity*$"} << "$*MergeCity*$";
        // Token and column names do not always match: MergeField1 is filled from G-Add1 and
        // MergeField3 from G-Add3.
        QTest::newRow("every column")
            << "$*MergeZIPCode*$ $*MergeWebSite*$ $*MergeField1*$ $*MergeField3*$"
            << QStringList{"G-ZIPCode=12", "G-WebSite=w", "G-Add1=f1", "G-Add3=f3"} << "12 w f1 f3";
    }

    void mergeSubject()
    {
        QFETCH(QString, subject);
        QFETCH(QStringList, row);
        QFETCH(QString, merged);
        QCOMPARE(MergeTokens::MergeSubject(subject, rowOf(row)), merged);
    }

    // Body tokens go through the component; a Null column leaves its token.
    void bodyTokens()
    {
        SmtpComponent smtp;
        smtp.setBodyFormat(0);
        smtp.setBodyText(QStringLiteral("Dear $*MergeTitle*$ $*MergeFirstName*$ of $*MergeCity*$"));
        // Three states at once: a Null title, a first name with a value and an empty city. Only
        // the title's token may still be in the message.
        MergeTokens::ReplaceBodyTokens(smtp, rowOf({"G-Title", "G-FirstName=Zoë", "G-City="}));
        // The finished message is examined, not just the body text. Only the tokens are looked
        // for, because the bytes that stand for ë depend on the encoding.
        const QByteArray bytes = smtp.messageBytes();
        QVERIFY2(bytes.contains("$*MergeTitle*$"), bytes.constData());
        QVERIFY(!bytes.contains("$*MergeFirstName*$"));
        QVERIFY(!bytes.contains("$*MergeCity*$"));
    }

    // The body's tokens are replaced as the subject's are: in table order over
    // the whole text, each value left as it went in.
    void bodyTokensInTurn_data()
    {
        // Called from here, it adds its columns and rows to the table of this test, so each
        // subject case is also a body case. The column named subject then holds the body.
        mergeSubject_data();
        QTest::newRow("adjacent tokens")
            << "$*MergeFirstName*$$*MergeLastName*$" << QStringList{"G-FirstName=Ann", "G-LastName=Lee"}
            << "AnnLee";
        QTest::newRow("letter before a token")
            << "Mr$*MergeLastName*$, <b>$*MergeCity*$</b>"
            << QStringList{"G-LastName=Lee", "G-City=Leeds"} << "MrLee, <b>Leeds</b>";
        // Title goes first and is empty, which closes the gap: $*Merge and City*$ become
        // $*MergeCity*$, and that is then replaced by Leeds.
        QTest::newRow("empty value joins a later token")
            << "$*Merge$*MergeTitle*$City*$" << QStringList{"G-Title=", "G-City=Leeds"} << "Leeds";
        // Email turns the text into $*MergeCi$*MergeTitle*$*$, Title completes it to
        // $*MergeCity*$, and City gives Leeds.
        QTest::newRow("two values join a later token")
            << "$*Merge$*MergeEmail*$$*MergeTitle*$*$"
            << QStringList{"G-Email=Ci", "G-Title=ty", "G-City=Leeds"} << "Leeds";
        QTest::newRow("value joins the text to a later token")
            << "$*MergeEmail*$City*$" << QStringList{"G-Email=$*Merge", "G-City=Leeds"} << "Leeds";
        // The two tokens share the middle $. Email is earlier in the table and takes it, so the
        // Title token loses its end and stays as plain text.
        QTest::newRow("overlapping tokens, the earlier row first")
            << "$*MergeTitle*$*MergeEmail*$" << QStringList{"G-Email=e", "G-Title=t"}
            << "$*MergeTitle*e";
    }

    void bodyTokensInTurn()
    {
        QFETCH(QString, subject);
        QFETCH(QStringList, row);
        QFETCH(QString, merged);
        SmtpComponent smtp;
        smtp.setBodyText(subject);
        MergeTokens::ReplaceBodyTokens(smtp, rowOf(row));
        QCOMPARE(smtp.bodyText(), merged);
    }

    // Texts and values made of tokens, parts of tokens and their characters: the
    // body merged at once equals the body merged one token after the other.
    void bodyTokensAsOneAfterTheOther()
    {
        // Besides whole tokens there are halves that form a token only when they meet, and single
        // $ and * characters that can make tokens overlap.
        const QStringList pieces = {"$*MergeEmail*$", "$*MergeTitle*$", "$*MergeCity*$",
                                    "$*MergeField1*$", "$*Merge", "City*$", "Title*$", "$", "*",
                                    "*$", "$*", "e", " ", "<p>", "Field1"};
        const QStringList columns = {"G-Email", "G-Title", "G-City", "G-Add1"};
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(28);
        const auto text = [&](int most) {
            QString t;
            // Joins between 0 and most pieces, picked at random; the upper bound of bounded is not
            // included, hence the added 1.
            for (int n = int(random.bounded(most + 1)); n > 0; --n)
                t += pieces[random.bounded(int(pieces.size()))];
            return t;
        };
        for (int i = 0; i < 5000; ++i) {
            RecipientRow row;
            for (const QString &column : columns) {
                // About one column in four is never set, so that tokens without a value occur too.
                // The others get up to three pieces, which may form tokens themselves.
                if (random.bounded(4) != 0)
                    row.set(column, text(3));
            }
            const QString body = text(10);
            SmtpComponent once;
            once.setBodyText(body);
            MergeTokens::ReplaceBodyTokens(once, row);
            SmtpComponent inTurn;
            inTurn.setBodyText(body);
            // This is the reference: each token in table order is replaced over the whole text
            // before the next one is looked at. A column without a valid value is skipped, which
            // leaves its token.
            for (const auto &[token, column] : MergeTokens::tokens()) {
                const QVariant value = row.value(column);
                if (value.isValid())
                    inTurn.ReplaceToken(token, value.toString(), 1);
            }
            QCOMPARE(once.bodyText(), inTurn.bodyText());
        }
    }

    void rowRecipient_data()
    {
        QTest::addColumn<QString>("toField");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("recipient");   // "name|address", empty for none

        const QStringList full{"G-Email=a@example.org", "G-FirstName=Ann", "G-Add2=Two"};
        // A null label means that the setting is not saved, so this row tests the default, where
        // the address also serves as the display name.
        QTest::newRow("default: the address twice") << QString() << full << "a@example.org|a@example.org";
        QTest::newRow("First Name") << "First Name" << full << "Ann|a@example.org";
        QTest::newRow("Additional Field 2") << "Additional Field 2" << full << "Two|a@example.org";
        // A Null display name drops the recipient altogether, while the empty one in the next row
        // keeps it with an empty name.
        QTest::newRow("Null first name: none") << "First Name"
                                               << QStringList{"G-Email=a@example.org", "G-FirstName"}
                                               << "";
        QTest::newRow("empty first name: empty display name")
            << "First Name" << QStringList{"G-Email=a@example.org", "G-FirstName="} << "|a@example.org";
        QTest::newRow("Null address: none") << "First Name" << QStringList{"G-Email", "G-FirstName=A"}
                                            << "";
        // Labels are compared in their exact letter case, and a label that is not known gives no
        // recipient instead of the default.
        QTest::newRow("label outside the list") << "first name" << full << "";
        QTest::newRow("Email is no label") << "Email" << full << "";
    }

    void rowRecipient()
    {
        QFETCH(QString, toField);
        QFETCH(QStringList, row);
        QFETCH(QString, recipient);
        // Testing for null and not for empty lets a row save an empty label, if one is ever
        // needed, without it being taken for the default.
        if (!toField.isNull())
            m_store.SaveSetting("Account", "ToField", toField);
        SmtpComponent smtp;
        MessageAssembly::AddRowRecipient(smtp, rowOf(row));
        QStringList added;
        for (const SmtpComponent::Recipient &r : smtp.recipients())
            added << r.name + u'|' + r.address;
        QCOMPARE(added, recipient.isEmpty() ? QStringList{} : QStringList{recipient});
    }

    void subjectToFileName_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("kept");
        QTest::newRow("punctuation only") << "!?_.*" << "No Subject";
        QTest::newRow("empty") << "" << "No Subject";
        // The blank stays while $, * and _ are dropped, so an unmerged token leaves its bare name
        // in the file name.
        QTest::newRow("token") << "Hi $*MergeFirstName*$_x" << "Hi MergeFirstNamex";
        // The hyphen and the digits are kept; ü and ß are left out without a replacement, so Grüße
        // becomes Gre.
        QTest::newRow("letters beyond ASCII dropped") << "Grüße-2024" << "Gre-2024";
    }

    void subjectToFileName()
    {
        QFETCH(QString, subject);
        QFETCH(QString, kept);
        QCOMPARE(RunHistory::SubjectToFileName(subject), kept);
    }

    void historyBase()
    {
        QTemporaryDir dir;
        const QDateTime when(QDate(2024, 3, 7), QTime(14, 5, 9));
        // The subject is 72 characters long, and the file name keeps the first 64, all of them
        // "a".
        const QString longSubject = QString(70, u'a') + QStringLiteral("_b");
        const QString base = RunHistory::HistoryBase(dir.path(), when, longSubject);
        QCOMPARE(QFileInfo(base).fileName(), "03-07-2024_14-05-09_" + QString(64, u'a'));

        // Either file of an earlier pair keeps its name from being taken again.
        QVERIFY(RunHistory::WriteReport(base, QStringLiteral("one\r\ntwo")));
        // The .txt of the first pair now exists, so the same second and subject get the suffix -2.
        const QString second = RunHistory::HistoryBase(dir.path(), when, longSubject);
        QCOMPARE(second, base + "-2");
        // This time only the .eml exists. It alone must be enough to move the next name on to -3.
        QFile eml(second + ".eml");
        QVERIFY(eml.open(QIODevice::WriteOnly));
        eml.close();
        const QString third = RunHistory::HistoryBase(dir.path(), when, longSubject);
        QCOMPARE(third, base + "-3");
        // The two underscores separate date, time and subject. Subjects lose theirs and the suffix
        // uses a hyphen, so the count stays at two.
        QCOMPARE(QFileInfo(third).fileName().count(u'_'), 2);

        QFile report(base + ".txt");
        QVERIFY(report.open(QIODevice::ReadOnly));
        // WriteReport adds one CR LF after the text and leaves the line ends inside it unchanged.
        QCOMPARE(report.readAll(), QByteArray("one\r\ntwo\r\n"));
    }

private:
    MemorySettingsStore m_store;
};

QTEST_MAIN(TestMerge)
#include "tst_merge.moc"
