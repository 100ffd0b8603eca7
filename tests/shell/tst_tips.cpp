/*
 * Checks which tip the dialog shows and what it stores in the Options settings. FirstTip counts
 * the runs that began with the first-run tip, up to three; after that the tips are drawn at random
 * from a list of 31. TipState is one object for the whole process, so init() resets it before each
 * test, and calling reset() within a test stands for a new run of the program.
 */
#include "ShellFixture.h"

#include "shell/ProgramState.h"
#include "shell/TipForm.h"
#include "shell/TipState.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TipsTest : public QObject
{
    Q_OBJECT

private:
    static QString firstTip(const ShellFixture &f)
    {
        return f.settings.GetSetting(QStringLiteral("Options"), QStringLiteral("FirstTip"));
    }

    static void setOption(ShellFixture &f, const char *key, const QString &value)
    {
        f.settings.SaveSetting(QStringLiteral("Options"), QString::fromLatin1(key), value);
    }

private slots:
    void init()
    {
        TipState::instance().reset();
        // An empty function takes away the fixed number set by the random tip rows, which would
        // otherwise keep nextTipDrawsEveryTip() from reaching the whole list.
        TipState::instance().setRandom({});
        TipsFromMenu = false;
    }

    void firstRunTipInTheFirstThreeRuns()
    {
        ShellFixture f;
        TipState &state = TipState::instance();
        for (int run = 1; run <= 3; ++run) {
            state.reset();   // a new run of the program
            TipForm dialog;
            QVERIFY(dialog.opened());
            QCOMPARE(dialog.TipText()->text(), TipState::FirstRunTip);
            // The count is stored as soon as the dialog is built, and the later tips of the same
            // run must leave it alone.
            QCOMPARE(firstTip(f), QString::number(run));
            // Next Tip and a second opening in the same run give random tips.
            QTest::mouseClick(dialog.NextTipButton(), Qt::LeftButton);
            QVERIFY(dialog.TipText()->text() != TipState::FirstRunTip);
            TipsFromMenu = true;
            TipForm again;
            TipsFromMenu = false;
            QVERIFY(again.TipText()->text() != TipState::FirstRunTip);
            QCOMPARE(firstTip(f), QString::number(run));
        }
        state.reset();
        TipForm fourth;
        QVERIFY(fourth.TipText()->text() != TipState::FirstRunTip);
        QVERIFY(state.TipList().contains(fourth.TipText()->text()));
        // The count stops at 3 and does not go on with later runs.
        QCOMPARE(firstTip(f), QStringLiteral("3"));
    }

    void wordInFirstTipCountsAsZero()
    {
        ShellFixture f;
        setOption(f, "FirstTip", QStringLiteral("many"));
        TipForm dialog;
        QCOMPARE(dialog.TipText()->text(), TipState::FirstRunTip);
        QCOMPARE(firstTip(f), QStringLiteral("1"));
    }

    void tipsSwitchedOff()
    {
        ShellFixture f;
        setOption(f, "Tips", QStringLiteral("0"));
        TipForm atStartup;
        QVERIFY(!atStartup.opened());
        QCOMPARE(atStartup.exec(), int(QDialog::Rejected));
        // A tip that did not open must not use up one of the three first runs.
        QVERIFY(firstTip(f).isEmpty());

        // The Help menu still shows it, checked, and checking by the program stores nothing.
        TipsFromMenu = true;
        TipForm fromMenu;
        QVERIFY(fromMenu.opened());
        QVERIFY(fromMenu.TipCheckBox()->isChecked());
        QCOMPARE(f.settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Tips")),
                 QStringLiteral("0"));
    }

    void checkBoxStoresAtOnce()
    {
        ShellFixture f;
        TipForm dialog;
        dialog.TipCheckBox()->click();
        QCOMPARE(f.settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Tips")),
                 QStringLiteral("0"));
        dialog.TipCheckBox()->click();
        QCOMPARE(f.settings.GetSetting(QStringLiteral("Options"), QStringLiteral("Tips")),
                 QStringLiteral("1"));
    }

    // The expected index is the whole part of r * 31, plus 1: 0.999 / 31 gives 0 + 1 = 1, and
    // 0.99999 gives 30 + 1 = 31. The 1e-9 keeps rounding from dropping the third row below its
    // border.
    void randomTipsCoverTheWholeList_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("index");
        QTest::newRow("lowest") << 0.0 << 1;
        QTest::newRow("just below 1/31") << 0.999 / 31 << 1;
        QTest::newRow("at 1/31") << 1.0 / 31 + 1e-9 << 2;
        QTest::newRow("highest") << 0.99999 << 31;
    }

    void randomTipsCoverTheWholeList()
    {
        QFETCH(double, r);
        QFETCH(int, index);
        ShellFixture f;
        // Puts the first-run tip behind, so that loading draws at random.
        setOption(f, "FirstTip", QStringLiteral("3"));
        TipState &state = TipState::instance();
        // Captured by value, because the state keeps the function after this test has returned.
        state.setRandom([r] { return r; });
        state.LoadTips(f.settings);
        QCOMPARE(state.TipList().size(), 31);
        QCOMPARE(state.CurrentTip(), index);
        // CurrentTip() counts from 1, the list from 0.
        QCOMPARE(state.text(), state.TipList().at(index - 1));
        QVERIFY(state.TipList().first().startsWith(QLatin1String("The Tip of the Day dialog")));
        QVERIFY(state.TipList().last().startsWith(QLatin1String("Email marketing is immediate")));
    }

    void nextTipDrawsEveryTip()
    {
        ShellFixture f;
        setOption(f, "FirstTip", QStringLiteral("3"));
        TipState &state = TipState::instance();
        state.LoadTips(f.settings);
        QSet<int> drawn;
        // With even draws the chance of missing a given tip 3000 times is (30/31)^3000, far too
        // small to matter.
        for (int i = 0; i < 3000; ++i) {
            state.DoNextTip(f.settings);
            drawn.insert(state.CurrentTip());
        }
        QCOMPARE(drawn.size(), 31);
    }
};

QTEST_MAIN(TipsTest)
#include "tst_tips.moc"
