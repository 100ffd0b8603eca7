#include "AccountDialogFixture.h"

#include "sending/ThreadForm.h"

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// The chosen button of each group: "No", "Single", "Second" or "-".
QString chosen(ThreadForm &form)
{
    QStringList out;
    for (int g = 0; g < 3; ++g) {
        QString mode = QStringLiteral("-");
        for (int m = 0; m < 3; ++m) {
            const auto *b = form.findChild<QRadioButton *>(
                QStringLiteral("RadioButton%1").arg(3 * g + m + 1));
            if (b->isChecked())
                mode = ThreadForm::modes().at(m);
        }
        out << mode;
    }
    return out.join(u' ');
}

} // namespace

class TestThreadForm : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_fixture.reset(); }
    void roundTrip_data();
    void roundTrip();
    void failedSaveKeepsTheDialog();

private:
    AccountDialogFixture m_fixture;
};

void TestThreadForm::roundTrip_data()
{
    QTest::addColumn<QStringList>("stored");   // SMTP, POP3, IMAP4; null: nothing stored
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("click");            // button number, 0: none
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("nothing stored") << QStringList{{}, {}, {}} << "Second Second Second" << 0
                                    << true << QStringList{"Second", "Second", "Second"};
    QTest::newRow("wrong letter case kept") << QStringList{"No", "single", "Single"}
                                            << "No - Single" << 0 << true
                                            << QStringList{"No", "single", "Single"};
    QTest::newRow("no thread for SMTP") << QStringList{{}, "Single", {}} << "Second Single Second"
                                        << 1 << true << QStringList{"No", "Single", "Second"};
    QTest::newRow("choosing in a group without choice") << QStringList{"x", "single", "Second"}
                                                        << "- - Second" << 5 << true
                                                        << QStringList{"x", "Single", "Second"};
    QTest::newRow("cancel stores nothing") << QStringList{{}, {}, {}} << "Second Second Second"
                                           << 7 << false << QStringList{{}, {}, {}};
}

void TestThreadForm::roundTrip()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, shown);
    QFETCH(int, click);
    QFETCH(bool, ok);
    QFETCH(QStringList, after);
    for (int g = 0; g < 3; ++g) {
        if (!stored.at(g).isNull())
            m_fixture.store->SaveSetting(ThreadForm::sections().at(g), "Mode", stored.at(g));
    }
    ThreadForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Thread Options"));
    QCOMPARE(chosen(form), shown);
    if (click > 0)
        form.findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(click))->click();
    form.findChild<QPushButton *>(ok ? "OKButton" : "CancelButton")->click();
    for (int g = 0; g < 3; ++g) {
        const QString section = ThreadForm::sections().at(g);
        QCOMPARE(m_fixture.store->HasSetting(section, "Mode"), !after.at(g).isNull());
        QCOMPARE(m_fixture.store->GetSetting(section, "Mode"), after.at(g).isNull() ? QString()
                                                                                    : after.at(g));
    }
}

// A store that cannot be written: said once, with the reason; the dialog stays open
// with the user's choice.
void TestThreadForm::failedSaveKeepsTheDialog()
{
    ThreadForm form;
    form.show();
    form.findChild<QRadioButton *>(QStringLiteral("RadioButton1"))->click();
    m_fixture.store->failWrites(QStringLiteral("No space left on device"));
    form.findChild<QPushButton *>("OKButton")->click();
    QCOMPARE(m_fixture.prompts->messages().size(), 1);
    QVERIFY(m_fixture.prompts->messages().at(0).startsWith(
        "The settings could not be saved (No space left on device)."));
    QVERIFY(form.isVisible());
    QCOMPARE(chosen(form), QStringLiteral("No Second Second"));
    QVERIFY(!m_fixture.store->HasSetting("SMTP-Thread", "Mode"));
}

QTEST_MAIN(TestThreadForm)
#include "tst_threadform.moc"
