// Exports one group of many recipients to a file in both modes, each beside the bare
// query of the same rows in the same run: the same statement walked, the same columns'
// stored text read without a copy, nothing written. First in the database's order, then
// sorted by last name. Memory: how far the resident size peaks above where each bare
// query and each export started, and what an export leaves behind.
//   postrider_bench_export [rows = 1000000] [runs = 3]

#include "BenchSupport.h"

#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "recipients/GroupDatabase.h"
#include "recipients/RecipientColumns.h"
#include "transfer/ExportRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <fstream>
#include <vector>

namespace {

// Recipients filled the way a full import leaves them: most fields set, some empty,
// a few names beyond ASCII.
QStringList benchFields(int i)
{
    static const char *const last[] = {"Smith", "Müller", "O'Neil", "García", "Nguyen",
                                       "Kowalski", "Andersson", "Rossi"};
    QStringList f(RecipientColumnCount, QString(QLatin1String("")));
    f[0] = QStringLiteral("user%1@example%2.com").arg(i).arg(i % 97);
    f[1] = QStringLiteral("Mx");
    f[2] = QStringLiteral("First%1").arg(i);
    f[3] = QString::fromUtf8(last[i % 8]);
    f[4] = QStringLiteral("Country");
    f[6] = QStringLiteral("City %1").arg(i % 1000);
    f[7] = QStringLiteral("%1 Long Street").arg(i % 500);
    f[9] = QString::number(10000 + i % 89999);
    f[10] = QStringLiteral("+1 555 %1").arg(i);
    f[12] = QStringLiteral("Company %1").arg(i % 3000);
    f[13] = QStringLiteral("Engineer");
    f[14] = QStringLiteral("https://example.com/%1").arg(i);
    return f;
}

// From here on VmHWM is the peak of what follows. Memory freed before is handed back
// first, so that it cannot hide what follows.
void resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double rate(qint64 rows, qint64 ns)
{
    return ns > 0 ? double(rows) * 1e9 / double(ns) : 0.0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The bare query: the export's statement, the mode's columns' stored text touched.
// `first`: the nanoseconds until its first row was there (a sorted group's sort).
// `enginesSort`: the same rows sorted by the engine itself, in memory, as the program
// did before it sorted on disk, for the figures beside.
qint64 bareQuery(const QString &group, const QStringList &names, qint64 *rows, qint64 *first,
                 bool enginesSort = false)
{
    QElapsedTimer timer;
    timer.start();
    GroupDatabase db = OpenGroupDatabase();
    const GroupLookup found = db.FindGroupId(group);
    qint64 chars = 0;
    *rows = 0;
    RecordSet r;
    if (enginesSort) {
        QByteArray columns;
        for (const RecipientColumn &column : RecipientColumns)
            columns += QByteArray(columns.isEmpty() ? "[" : ", [") + column.name + ']';
        r = db.connection().query("SELECT " + columns + " FROM [Emails] WHERE [G-ID] = ?"
                                      + db.GroupOrderClause(found.sortSql).toUtf8(),
                                  {found.id});
    } else {
        r = db.SelectGroupRecipients(found.id, found.sortSql);
        // A sort stopped for its time would make the sorted figures those of no sort.
        if (const QString dropped = db.DroppedOrderMessage(group); !dropped.isEmpty())
            std::printf("ORDER NOT USED: %s\n", qPrintable(dropped));
    }
    *first = timer.nsecsElapsed();
    QList<int> columns;
    for (const QString &name : names)
        columns << r.ColumnIndex(name);
    for (; !r.Eof(); r.MoveNext()) {
        for (int column : columns)
            chars += r.TextBytes(column).size();
        ++*rows;
    }
    if (chars == 0)
        std::printf("no text read\n");
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args[1].toInt() : 1000000;
    const int runs = args.size() > 2 ? args[2].toInt() : 3;

    QTemporaryDir dir;
    MemorySettingsStore settings;
    Platform::setSettings(&settings);
    Folders::setDataFolder(dir.path());
    copyShippedDatabase(GroupDatabase::fileName());
    {
        GroupDatabase db = OpenGroupDatabase();
        db.InsertGroup(QStringLiteral("Plain"));
        db.InsertGroup(QStringLiteral("Sorted"));
        db.connection().execute(
            "UPDATE [Groups] SET [SortSQL] = '[G-LastName], [ID]' WHERE [GroupName] = 'Sorted'");
        for (const char *group : {"Plain", "Sorted"}) {
            const qint64 id = db.FindGroupId(QString::fromLatin1(group)).id;
            db.BeginTransaction();
            for (int i = 0; i < rows; ++i)
                db.InsertRecipient(id, benchFields(i));
            db.CommitTransaction();
        }
    }
    std::printf("groups of %d recipients, %d runs each, VmHWM after filling %ld kB\n", rows,
                runs, statusKb("VmHWM"));

    // "Select Fields" with twelve fields the generator fills, in an order of the user's.
    const QList<int> fields = {3, 2, 0, 1, 12, 13, 4, 6, 7, 9, 10, 14};
    const QString out = dir.filePath(QStringLiteral("export.txt"));
    for (const char *group : {"Plain", "Sorted"}) {
        for (const bool selectFields : {false, true}) {
            ExportChoice choice;
            choice.groupEntries = 2;
            choice.groupName = QString::fromLatin1(group);
            choice.outputPath = out;
            choice.selectFields = selectFields;
            choice.delimiter = u',';
            QStringList names;
            if (selectFields) {
                choice.columns = fields;
                for (int c : fields)
                    names << QString::fromLatin1(RecipientColumns[size_t(c)].name);
            } else {
                names << QStringLiteral("G-Email");
            }
            std::vector<double> bareRates, exportRates, ratios, firstRows, engineFirst,
                engineAll;
            long enginePeak = 0;
            const bool sorted = QByteArray(group) == "Sorted" && !selectFields;
            long growth = 0, barePeak = 0, exportPeak = 0;
            qint64 bytes = 0;
            for (int run = 0; run < runs; ++run) {
                qint64 bareRows = 0, firstNs = 0;
                resetPeak();
                const long base = statusKb("VmRSS");
                const qint64 bareNs = bareQuery(choice.groupName, names, &bareRows, &firstNs);
                firstRows.push_back(firstNs / 1e6);
                barePeak = std::max(barePeak, statusKb("VmHWM") - base);
                if (sorted) {
                    qint64 engineRows = 0, engineFirstNs = 0;
                    resetPeak();
                    const long engineBase = statusKb("VmRSS");
                    const qint64 engineNs =
                        bareQuery(choice.groupName, names, &engineRows, &engineFirstNs, true);
                    enginePeak = std::max(enginePeak, statusKb("VmHWM") - engineBase);
                    engineFirst.push_back(engineFirstNs / 1e6);
                    engineAll.push_back(engineNs / 1e6);
                    std::printf("  the engine's own sort in memory, run %d: first row %.0f ms, "
                                "all %.0f ms, %lld rows, load %.2f\n",
                                run + 1, engineFirstNs / 1e6, engineNs / 1e6,
                                static_cast<long long>(engineRows), loadAverage());
                }
                ExportRun exporter;
                qint64 turns = 0;
                exporter.setYield([&] {
                    ++turns;
                    QCoreApplication::processEvents();
                });
                resetPeak();
                const long before = statusKb("VmRSS");
                QElapsedTimer timer;
                timer.start();
                const ExportOutcome outcome = exporter.run(choice);
                const qint64 exportNs = timer.nsecsElapsed();
                growth = std::max(growth, statusKb("VmRSS") - before);
                exportPeak = std::max(exportPeak, statusKb("VmHWM") - before);
                bytes = QFileInfo(out).size();
                if (outcome.count != rows || bareRows != rows)
                    std::printf("exported %lld, bare query %lld rows!\n",
                                static_cast<long long>(outcome.count),
                                static_cast<long long>(bareRows));
                bareRates.push_back(rate(bareRows, bareNs));
                exportRates.push_back(rate(outcome.count, exportNs));
                ratios.push_back(double(bareNs) / double(exportNs));
                std::printf("  %s, %s, run %d: bare query %.0f ms (first row %.0f ms), export "
                            "%.0f ms, %lld turns, load %.2f\n",
                            group, selectFields ? "fields" : "addresses", run + 1, bareNs / 1e6,
                            firstNs / 1e6, exportNs / 1e6, static_cast<long long>(turns),
                            loadAverage());
            }
            std::printf("%-6s %-9s bare %7.0f rows/s  export %7.0f rows/s  export/bare %.2f  "
                        "file %lld MB  peak above start: bare %ld kB, export %ld kB; "
                        "resident growth %ld kB; first row %.0f ms\n",
                        group, selectFields ? "fields" : "addresses", median(bareRates),
                        median(exportRates), median(ratios),
                        static_cast<long long>(bytes >> 20), barePeak, exportPeak, growth,
                        median(firstRows));
            if (sorted)
                std::printf("       the engine's own sort in memory: first row %.0f ms [%.0f-%.0f], "
                            "all %.0f ms, peak above start %ld kB\n",
                            median(engineFirst),
                            *std::min_element(engineFirst.begin(), engineFirst.end()),
                            *std::max_element(engineFirst.begin(), engineFirst.end()),
                            median(engineAll), enginePeak);
        }
    }
    Platform::setSettings(nullptr);
    return 0;
}
