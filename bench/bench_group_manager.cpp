// Opens the group manager offscreen on one group of many recipients and times the grid
// load until the window is ready again, beside the bare query of the same rows in the
// same run, read as the grid reads them (each cell's text as the file holds it, copied
// once), the two interleaved round by round (each round starting with the other),
// median and spread printed. Also reports how long the event loop went without a turn (and the window
// without painting) during the load, and the memory the loaded grid holds: the first
// run's growth is the honest figure, later runs reuse memory freed by the one before.
// BENCH_TRACE=1 prints every interval.
//   postrider_bench_group_manager [rows = 100000] [runs = 3]

#include "BenchSupport.h"

#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "recipients/GroupDatabase.h"
#include "recipients/GroupManagerForm.h"
#include "recipients/ModalRecipientDialogs.h"
#include "recipients/RecipientColumns.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// The bare query: the grid's statement walked, its three cells read as the grid
// reads them and copied into one buffer, as the grid's rows hold them; nanoseconds.
qint64 bareQuery()
{
    QElapsedTimer timer;
    timer.start();
    GroupDatabase db = OpenGroupDatabase();
    const GroupLookup group = db.FindGroupId(QStringLiteral("Big"));
    RecordSet r = db.SelectGroupGridRows(group.id, group.sortSql);
    const int first = r.ColumnIndex(QStringLiteral("G-FirstName"));
    const int last = r.ColumnIndex(QStringLiteral("G-LastName"));
    const int email = r.ColumnIndex(QStringLiteral("G-Email"));
    std::vector<char> cells;
    for (; !r.Eof(); r.MoveNext()) {
        for (const QByteArrayView text : {r.TextBytes(first), r.TextBytes(last), r.TextBytes(email)})
            cells.insert(cells.end(), text.begin(), text.end());
    }
    r.Close();
    db.Close();
    if (cells.empty())
        std::printf("no rows read\n");
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    const int runs = args.size() > 2 ? args[2].toInt() : 3;

    QTemporaryDir dir;
    MemorySettingsStore settings;
    ScriptedPrompts prompts;
    Platform::setSettings(&settings);
    Platform::setPrompts(&prompts);
    Folders::setDataFolder(dir.path());
    copyShippedDatabase(GroupDatabase::fileName());
    {
        GroupDatabase db = OpenGroupDatabase();
        db.InsertGroup(QStringLiteral("Big"));
        const qint64 id = db.FindGroupId(QStringLiteral("Big")).id;
        db.BeginTransaction();
        for (int i = 0; i < rows; ++i) {
            QStringList fields(RecipientColumnCount, QString());
            fields[0] = QStringLiteral("user%1@example%2.com").arg(i).arg(i % 97);
            fields[2] = QStringLiteral("First%1").arg(i);
            fields[3] = QStringLiteral("Last%1").arg(i % 5000);
            db.InsertRecipient(id, fields);
        }
        db.CommitTransaction();
    }
    std::printf("group of %d recipients, %d runs\n", rows, runs);

    Samples bare, load, ratio, gaps, blocks, loads;
    long rssGrowthKb = 0;
    for (int run = 0; run < runs; ++run) {
        loads.add(loadAverage());
        // Odd rounds take the bare query first, even ones after the grid.
        const qint64 bareFirst = run % 2 ? bareQuery() : 0;

        GroupManagerForm form(&ModalRecipientDialogs::program());
        form.show();
        app.processEvents();
        QElapsedTimer clock;
        PaintClock painted(clock);
        for (QWidget *w : form.findChildren<QWidget *>())
            w->installEventFilter(&painted);
        form.installEventFilter(&painted);
        const long rssBefore = statusKb("VmRSS");
        std::vector<qint64> turns;
        qint64 inTurns = 0;
        form.manager().setYield([&] {
            const qint64 at = clock.nsecsElapsed();
            turns.push_back(at);
            QCoreApplication::processEvents();
            inTurns += clock.nsecsElapsed() - at;
        });

        clock.start();
        auto *list = form.findChild<QComboBox *>(QStringLiteral("GroupComboBox"));
        emit list->activated(0);
        app.processEvents();  // the window shows the finished grid
        const qint64 loadNs = clock.nsecsElapsed();
        const long rssAfter = statusKb("VmRSS");
        const qint64 bareNs = run % 2 ? bareFirst : bareQuery();

        qint64 longest = painted.paints.empty() ? loadNs : painted.paints.front();
        for (size_t i = 1; i < painted.paints.size(); ++i)
            longest = std::max(longest, painted.paints[i] - painted.paints[i - 1]);
        if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
            qint64 prev = 0;
            for (qint64 p : painted.paints) {
                std::printf(" %.0f", ms(p - prev));
                prev = p;
            }
            std::printf(" | end %.0f\nturns:", ms(loadNs - prev));
            prev = 0;
            for (qint64 t : turns) {
                std::printf(" %.0f", ms(t - prev));
                prev = t;
            }
            std::printf("\n");
        }
        // How long the event loop went without a turn (the window could not repaint).
        qint64 blocked = 0, last = 0;
        for (qint64 t : turns) {
            blocked = std::max(blocked, t - last);
            last = t;
        }
        blocked = std::max(blocked, loadNs - last);
        if (form.manager().grid().recipientRows() != rows)
            std::printf("grid holds %d rows!\n", form.manager().grid().recipientRows());

        bare.add(ms(bareNs));
        load.add(ms(loadNs));
        ratio.add(double(loadNs) / double(bareNs));
        gaps.add(ms(longest));
        blocks.add(ms(blocked));
        rssGrowthKb = rssAfter - rssBefore;
        std::printf("run %d: bare query %.1f ms, grid load %.1f ms (%.2fx), %zu turns, "
                    "%.1f ms in them, longest without a turn %.1f ms, %zu paints, longest without "
                    "paint %.1f ms, resident +%ld kB (%.0f bytes/row)\n",
                    run + 1, ms(bareNs), ms(loadNs), double(loadNs) / double(bareNs),
                    turns.size(), ms(inTurns), ms(blocked), painted.paints.size(), ms(longest),
                    rssGrowthKb, 1024.0 * double(rssGrowthKb) / rows);
    }
    std::printf("median [min-max]: bare query %.1f ms [%.1f-%.1f], grid load %.1f ms "
                "[%.1f-%.1f], ratio %.2fx [%.2f-%.2f] (goal <= 1.3), longest without a turn "
                "%.1f ms, longest without paint %.1f ms; load %.1f-%.1f; peak resident %ld kB\n",
                bare.median(), bare.min(), bare.max(), load.median(), load.min(), load.max(),
                ratio.median(), ratio.min(), ratio.max(), blocks.median(), gaps.median(),
                loads.min(), loads.max(), statusKb("VmHWM"));
    Platform::setPrompts(nullptr);
    Platform::setSettings(nullptr);
    return 0;
}
