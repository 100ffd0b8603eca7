// Exports one group of many recipients to a file in both modes, each beside the bare
// query of the same rows in the same run: the same statement walked, the same columns'
// stored text read without a copy, nothing written. First in the database's order, then
// sorted by last name. Memory: how far the resident size peaks above where each bare
// query and each export started, and what an export leaves behind.
//   postrider_bench_export [rows = 1000000] [runs = 3]
// With "order" first: a group of each size in a stored order, listed (the grid's
// query), read whole (the run's query) and exported, each beside the command-line
// shell's own ORDER BY of the same rows on the same file (the sqlcipher package).
//   postrider_bench_export order [runs = 3] [sizes = 300000 1000000]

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
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

namespace {

// A name of two to four syllables drawn from `draw`, capitalised: names that are
// mostly distinct over a million recipients and compare the way real ones do (long
// shared beginnings, a few letters beyond ASCII), not a handful repeated.
QString realisticName(std::mt19937 &draw, int minSyllables)
{
    static const char *const syllables[] = {
        "an",  "ber", "cha", "dal", "el",  "fen", "gar", "hol", "is",  "jo",  "kar", "lin",
        "mar", "nor", "ost", "pe",  "qui", "ros", "san", "ter", "ul",  "van", "wil", "xe",
        "yo",  "zel", "mü",  "ga",  "ré",  "sø",  "ko",  "wal", "ski", "son", "sen", "ez",
        "ini", "ova", "ton", "ley", "ham", "berg", "ström", "ić", "dó", "li", "ra", "mi"};
    constexpr int count = int(std::size(syllables));
    const int parts = minSyllables + int(draw() % 3);
    QString name;
    for (int p = 0; p < parts; ++p)
        name += QString::fromUtf8(syllables[draw() % count]);
    name[0] = name[0].toUpper();
    return name;
}

// Recipients filled the way a full import leaves them: most fields set, some empty,
// realistic names, a few beyond ASCII.
QStringList benchFields(int i)
{
    std::mt19937 draw(quint32(i) * 2654435761u + 1);
    QStringList f(RecipientColumnCount, QString(QLatin1String("")));
    f[0] = QStringLiteral("user%1@example%2.com").arg(i).arg(i % 97);
    f[1] = QStringLiteral("Mx");
    f[2] = realisticName(draw, 2);
    f[3] = realisticName(draw, 3);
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
// `enginesSort`: the same rows sorted by the engine through a statement written here,
// apart from the program's own query, for the figures beside.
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

// The command-line shell's own run of `select` on the file, its output thrown away, in
// milliseconds from its start to its end (its key derivation included); -1 when the
// shell is missing or failed.
double shellMs(const QString &file, const QByteArray &select)
{
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlcipher"), {file});
    if (!shell.waitForStarted()) {
        std::printf("no sqlcipher shell (Debian package sqlcipher)\n");
        return -1;
    }
    shell.write("PRAGMA key = '" + GroupDatabase::password().toUtf8() + "';\n" + select
                + ";\n");
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const double ms = timer.nsecsElapsed() / 1e6;
    const QByteArray errors = shell.readAllStandardError();
    if (shell.exitCode() != 0 || !errors.isEmpty()) {
        std::printf("shell failed: %s\n", errors.constData());
        return -1;
    }
    return ms;
}

// Walks `rows` to the end touching every column's stored text; the rows walked.
qint64 walkAll(RecordSet rows)
{
    qint64 count = 0, chars = 0;
    for (; !rows.Eof(); rows.MoveNext()) {
        for (int c = 0; c < RecipientColumnCount; ++c)
            chars += rows.TextBytes(c).size();
        ++count;
    }
    if (rows.failed())
        std::printf("walk failed: %s\n", qPrintable(rows.failure()));
    return chars > 0 ? count : -count;
}

// A group of `rows` recipients in each stored order: the grid's list, the run's read and
// the export (all eighteen fields), beside the shell's ORDER BY of the same columns.
// The shell has none of the program's collations, so the order it is compared on names
// the engine's NOCASE; the columns' own collation is timed too, beside the same figure.
void orderBench(int rows, int runs, const QString &folder)
{
    const QString file = GroupDatabase::fileName();
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    copyShippedDatabase(file);
    const QString sameAsShell =
        QStringLiteral("[G-LastName] COLLATE NOCASE, [G-FirstName] COLLATE NOCASE");
    const QString ownCollation = QStringLiteral("[G-LastName], [G-FirstName]");
    qint64 id = 0;
    {
        GroupDatabase db = OpenGroupDatabase();
        db.InsertGroup(QStringLiteral("Sorted"));
        id = db.FindGroupId(QStringLiteral("Sorted")).id;
        db.BeginTransaction();
        for (int i = 0; i < rows; ++i)
            db.InsertRecipient(id, benchFields(i));
        db.CommitTransaction();
    }
    QByteArray all;
    for (const RecipientColumn &column : RecipientColumns)
        all += QByteArray(all.isEmpty() ? "[" : ", [") + column.name + ']';
    // The shell cannot use the group's index, which compares addresses with the
    // program's collation; it reads the table through.
    const QByteArray from = " FROM [Emails] NOT INDEXED WHERE [G-ID] = " + QByteArray::number(id)
                            + " ORDER BY " + sameAsShell.toUtf8();
    const QList<int> fields = [] {
        QList<int> list;
        for (int c = 0; c < RecipientColumnCount; ++c)
            list << c;
        return list;
    }();
    const auto setOrder = [](const QString &order) {
        GroupDatabase db = OpenGroupDatabase();
        db.connection().execute("UPDATE [Groups] SET [SortSQL] = ?", {order});
    };
    const auto timed = [](const std::function<qint64()> &work, qint64 expected) {
        QElapsedTimer timer;
        timer.start();
        const qint64 done = work();
        if (done != expected)
            std::printf("  %lld rows instead of %lld!\n", static_cast<long long>(done),
                        static_cast<long long>(expected));
        return timer.nsecsElapsed() / 1e6;
    };
    const auto list = [&] {
        GroupDatabase db = OpenGroupDatabase();
        const GroupLookup group = db.FindGroupId(QStringLiteral("Sorted"));
        RecordSet r = db.SelectGroupGridRows(group.id, group.sortSql);
        if (const QString dropped = db.DroppedOrderMessage(QStringLiteral("Sorted"));
            !dropped.isEmpty())
            std::printf("ORDER NOT USED: %s\n", qPrintable(dropped));
        qint64 count = 0, chars = 0;
        for (; !r.Eof(); r.MoveNext()) {
            chars += r.TextBytes(0).size() + r.TextBytes(1).size() + r.TextBytes(2).size();
            ++count;
        }
        return chars > 0 ? count : -count;
    };
    const auto read = [&] {
        GroupDatabase db = OpenGroupDatabase();
        const GroupLookup group = db.FindGroupId(QStringLiteral("Sorted"));
        return walkAll(db.SelectGroupRecipients(group.id, group.sortSql));
    };
    const auto exported = [&] {
        ExportChoice choice;
        choice.groupEntries = 1;
        choice.groupName = QStringLiteral("Sorted");
        choice.outputPath = folder + QStringLiteral("/order-export.txt");
        choice.selectFields = true;
        choice.delimiter = u',';
        choice.columns = fields;
        ExportRun exporter;
        exporter.setYield([] { QCoreApplication::processEvents(); });
        const ExportOutcome outcome = exporter.run(choice);
        if (!outcome.droppedOrder.isEmpty())
            std::printf("ORDER NOT USED: %s\n", qPrintable(outcome.droppedOrder));
        return outcome.count;
    };

    std::printf("group of %d recipients in a stored order, %d runs, load %.2f\n", rows, runs,
                loadAverage());
    Samples shell3, shell18, ownList, ownRead, ownExport, colList, colRead, colExport;
    for (int run = 0; run < runs; ++run) {
        shell3.add(shellMs(file, "SELECT [G-Email], [G-FirstName], [G-LastName]" + from));
        shell18.add(shellMs(file, "SELECT " + all + from));
        setOrder(sameAsShell);
        ownList.add(timed(list, rows));
        ownRead.add(timed(read, rows));
        ownExport.add(timed(exported, rows));
        setOrder(ownCollation);
        colList.add(timed(list, rows));
        colRead.add(timed(read, rows));
        colExport.add(timed(exported, rows));
        std::printf("  run %d: shell %.0f / %.0f ms (3 / 18 columns); %s: list %.0f, read %.0f, "
                    "export %.0f ms; %s: list %.0f, read %.0f, export %.0f ms; load %.2f\n",
                    run + 1, shell3.values.back(), shell18.values.back(), qPrintable(sameAsShell),
                    ownList.values.back(), ownRead.values.back(), ownExport.values.back(),
                    qPrintable(ownCollation), colList.values.back(), colRead.values.back(),
                    colExport.values.back(), loadAverage());
    }
    const auto ratio = [](const Samples &ours, const Samples &shell) {
        return shell.median() > 0 ? ours.median() / shell.median() : 0.0;
    };
    std::printf("%d recipients, medians: shell's ORDER BY %.0f ms (3 columns), %.0f ms "
                "(18 columns)\n",
                rows, shell3.median(), shell18.median());
    std::printf("  %s: list %.0f ms (%.2fx the shell), run's read %.0f ms (%.2fx), export "
                "%.0f ms (%.2fx) (goal <= 1.5)\n",
                qPrintable(sameAsShell), ownList.median(), ratio(ownList, shell3),
                ownRead.median(), ratio(ownRead, shell18), ownExport.median(),
                ratio(ownExport, shell18));
    std::printf("  %s: list %.0f ms (%.2fx), run's read %.0f ms (%.2fx), export %.0f ms "
                "(%.2fx); peak resident %ld kB\n",
                qPrintable(ownCollation), colList.median(), ratio(colList, shell3),
                colRead.median(), ratio(colRead, shell18), colExport.median(),
                ratio(colExport, shell18), statusKb("VmHWM"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir dir;
    MemorySettingsStore settings;
    Platform::setSettings(&settings);
    Folders::setDataFolder(dir.path());
    if (args.size() > 1 && args[1] == QLatin1String("order")) {
        const int runs = args.size() > 2 ? args[2].toInt() : 3;
        QList<int> sizes;
        for (qsizetype i = 3; i < args.size(); ++i)
            sizes << args[i].toInt();
        if (sizes.isEmpty())
            sizes = {300000, 1000000};
        for (const int size : sizes)
            orderBench(size, runs, dir.path());
        Platform::setSettings(nullptr);
        return 0;
    }
    const int rows = args.size() > 1 ? args[1].toInt() : 1000000;
    const int runs = args.size() > 2 ? args[2].toInt() : 3;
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
