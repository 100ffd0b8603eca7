// Opens the group manager offscreen on one group of many recipients and times the grid
// load until the window is ready again, beside the bare query of the same rows in the
// same run. Also reports how long the event loop went without a turn (and the window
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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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

    std::vector<double> bare, load, ratio, gaps, blocks;
    long rssGrowthKb = 0;
    for (int run = 0; run < runs; ++run) {
        // The bare query: the grid's statement walked, its three columns read.
        QElapsedTimer timer;
        timer.start();
        {
            GroupDatabase db = OpenGroupDatabase();
            const GroupLookup group = db.FindGroupId(QStringLiteral("Big"));
            qint64 chars = 0;
            for (RecordSet r = db.SelectGroupGridRows(group.id, group.sortSql); !r.Eof();
                 r.MoveNext()) {
                chars += r.Fields(QStringLiteral("G-FirstName")).toString().size()
                         + r.Fields(QStringLiteral("G-LastName")).toString().size()
                         + r.Fields(QStringLiteral("G-Email")).toString().size();
            }
            if (chars == 0)
                std::printf("no rows read\n");
        }
        const qint64 bareNs = timer.nsecsElapsed();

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

        bare.push_back(ms(bareNs));
        load.push_back(ms(loadNs));
        ratio.push_back(double(loadNs) / double(bareNs));
        gaps.push_back(ms(longest));
        blocks.push_back(ms(blocked));
        rssGrowthKb = rssAfter - rssBefore;
        std::printf("run %d: bare query %.1f ms, grid load %.1f ms (%.2fx), %zu turns, "
                    "%.1f ms in them, longest without a turn %.1f ms, %zu paints, longest without "
                    "paint %.1f ms, resident +%ld kB (%.0f bytes/row)\n",
                    run + 1, ms(bareNs), ms(loadNs), double(loadNs) / double(bareNs),
                    turns.size(), ms(inTurns), ms(blocked), painted.paints.size(), ms(longest),
                    rssGrowthKb, 1024.0 * double(rssGrowthKb) / rows);
    }
    std::printf("median: bare query %.1f ms, grid load %.1f ms, ratio %.2fx, longest "
                "without a turn %.1f ms, longest without paint %.1f ms; peak resident %ld kB\n",
                median(bare), median(load), median(ratio), median(blocks), median(gaps),
                statusKb("VmHWM"));
    Platform::setPrompts(nullptr);
    Platform::setSettings(nullptr);
    return 0;
}
