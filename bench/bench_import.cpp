// Imports one file of recipients (18 comma-separated fields; 5 % without an address;
// 10 % repeats of an earlier record, half of them in another letter case) through the
// real import window, offscreen, in both modes, into an empty group and into a group
// already holding 1,000,000 recipients. Beside each, the floor of the same run: bare
// prepared inserts, in one transaction on the same engine, schema and group, of the
// rows the import stores (not the records without an address nor the repeats it
// leaves out). Each floor and its import run interleaved, round by round (each round
// starting with the other), and the figures are medians with their spread. Each
// import and each floor runs in a process of its own, so that the peak
// resident size is that of the one operation; a run on a tenth of the file shows
// whether memory grows with the file. The window's stalls are the gaps between two
// turns of its event loop, from the press of Import to the summary.
//   postrider_bench_import [records = 1000000] [group size = 1000000] [rounds = 3]

#include "BenchSupport.h"

#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "platform/ScriptedPrompts.h"
#include "recipients/GroupDatabase.h"
#include "recipients/RecipientColumns.h"
#include "transfer/RecipientImportForm.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char GroupName[] = "Bench";

// Record i of the file, its eighteen fields in record order.
std::vector<std::string> record(long long i)
{
    std::string email;
    if (i % 20 == 7) {
        email = "user" + std::to_string(i) + ".example.com";  // no address
    } else if (i % 10 == 3 && i >= 100) {
        const long long earlier = i - 10 * (1 + i % 7) - 1;  // ends in 2: a unique record
        email = "first" + std::to_string(earlier) + ".last@example"
                + std::to_string(earlier % 97) + ".com";
        if ((i / 10) % 2 == 0)
            std::transform(email.begin(), email.end(), email.begin(), ::toupper);
    } else {
        email = "first" + std::to_string(i) + ".last@example" + std::to_string(i % 97) + ".com";
    }
    const std::string n = std::to_string(i);
    return {email,
            "Mx",
            "First" + n,
            "Last" + std::to_string(i % 5000),
            "Country",
            "State",
            "City " + std::to_string(i % 1000),
            std::to_string(i % 500) + " Long Street",
            "Suite " + std::to_string(i % 40),
            std::to_string(10000 + i % 89999),
            "+1 555 " + n,
            "+1 556 " + n,
            "Company " + std::to_string(i % 3000),
            "Engineer",
            "https://www.example.com/~" + n,
            "A" + n,
            "B",
            "C"};
}

// Whether the import stores record i: it leaves out the records without an address
// and the repeats of an earlier one.
bool stored(long long i)
{
    return i % 20 != 7 && !(i % 10 == 3 && i >= 100);
}

// A recipient of the group before the import: no address the file holds.
std::vector<std::string> member(long long i)
{
    std::vector<std::string> fields = record(i);
    fields[0] = "member" + std::to_string(i) + "@prefill" + std::to_string(i % 89) + ".org";
    return fields;
}

QByteArray insertSql(bool addressOnly)
{
    QByteArray sql = "INSERT INTO [Emails] ([G-ID]";
    for (const RecipientColumn &column : RecipientColumns) {
        sql += QByteArray(", [") + column.name + ']';
        if (addressOnly)
            break;
    }
    sql += ") VALUES (?" + QByteArray(", ?").repeated(addressOnly ? 1 : RecipientColumnCount)
           + ')';
    return sql;
}

// Bare prepared inserts of those of rows 0 to count - 1 that `keep` takes, in one
// transaction; milliseconds.
template<typename Rows, typename Keep>
qint64 bareInserts(const QString &file, long long count, bool addressOnly, Rows rows, Keep keep)
{
    SqlCipherConnection db = SqlCipherConnection::open(file, GroupDatabase::password());
    GroupDatabase group(db);
    const qint64 id = group.FindGroupId(QString::fromLatin1(GroupName)).id;
    sqlite3_stmt *insert = nullptr;
    const QByteArray sql = insertSql(addressOnly);
    sqlite3_prepare_v2(db.db(), sql.constData(), -1, &insert, nullptr);
    QElapsedTimer timer;
    timer.start();
    db.beginTransaction();
    for (long long i = 0; i < count; ++i) {
        if (!keep(i))
            continue;
        const std::vector<std::string> fields = rows(i);
        sqlite3_bind_int64(insert, 1, id);
        const int columns = addressOnly ? 1 : RecipientColumnCount;
        for (int c = 0; c < columns; ++c)
            sqlite3_bind_text(insert, c + 2, fields[size_t(c)].data(),
                              int(fields[size_t(c)].size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    db.commitTransaction();
    const qint64 ms = timer.elapsed();
    sqlite3_finalize(insert);
    return ms;
}

QString databaseCopy(const QString &from, const QString &folder)
{
    Folders::setDataFolder(folder);
    QFile::remove(GroupDatabase::fileName());
    QFile::copy(from, GroupDatabase::fileName());
    QFile::setPermissions(GroupDatabase::fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return GroupDatabase::fileName();
}

// One import through the window; prints its line.
int importCase(const QString &file, const QString &database, bool fields, long long records)
{
    QTemporaryDir folder;
    databaseCopy(database, folder.path());
    Folders::setTempFolder(folder.filePath(QStringLiteral("temp")));
    ScriptedPrompts prompts;
    Platform::setPrompts(&prompts);

    RecipientImportForm form;
    form.show();
    QCoreApplication::processEvents();
    form.findChild<QLineEdit *>(QStringLiteral("BrowseTextBox"))->setText(file);
    auto *groups = form.findChild<QComboBox *>(QStringLiteral("DataComboBox"));
    groups->setCurrentIndex(groups->findText(QString::fromLatin1(GroupName)));
    if (fields) {
        form.findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->click();
        auto *delimiters = form.findChild<QComboBox *>(QStringLiteral("DelimitComboBox"));
        delimiters->setCurrentIndex(delimiters->findText(QStringLiteral("Comma")));
        form.findChild<QPushButton *>(QStringLiteral("GetDataButton"))->click();
        for (int k = 0; k < RecipientColumnCount; ++k)
            form.mappingList(k)->setCurrentIndex(k + 1);
    }

    QElapsedTimer clock;
    std::vector<qint64> turns;
    std::vector<int> done;
    auto *progress = form.findChild<QProgressBar *>(QStringLiteral("ProgressBar"));
    form.import().setYield([&] {
        turns.push_back(clock.nsecsElapsed());
        done.push_back(progress->value());
        QCoreApplication::processEvents();
    });
    const long rssBefore = statusKb("VmRSS");
    clock.start();
    form.findChild<QPushButton *>(QStringLiteral("ImportButton"))->click();
    const qint64 total = clock.nsecsElapsed();

    qint64 longest = 0;
    qint64 last = 0;
    const char *where = "start";
    for (size_t i = 0; i < turns.size(); ++i) {
        if (turns[i] - last > longest) {
            longest = turns[i] - last;
            where = i == 0 ? "start" : "run";
        }
        last = turns[i];
    }
    if (qEnvironmentVariableIsSet("BENCH_TRACE")) {
        qint64 previous = 0;
        for (size_t i = 0; i < turns.size(); ++i) {
            if (turns[i] - previous > 30000000)
                std::printf("  gap %.1f ms before turn %zu at record %d\n",
                            double(turns[i] - previous) / 1e6, i, done[i]);
            previous = turns[i];
        }
        std::printf("  last gap %.1f ms\n", double(total - previous) / 1e6);
    }
    if (total - last > longest) {
        longest = total - last;
        where = "end";
    }
    const QString summary = prompts.messages().value(1).replace(QStringLiteral("\r\n"),
                                                                QStringLiteral(" | "));
    std::printf("RESULT import %s records=%lld ms=%lld turns=%zu longest_ms=%.1f at=%s "
                "rss_before_kb=%ld peak_kb=%ld summary=\"%s\"\n",
                fields ? "fields" : "addresses", records, total / 1000000, turns.size(),
                double(longest) / 1e6, where, rssBefore, statusKb("VmHWM"),
                qPrintable(summary));
    Platform::setPrompts(nullptr);
    return 0;
}

int floorCase(const QString &database, bool fields, long long records)
{
    QTemporaryDir folder;
    const QString copy = databaseCopy(database, folder.path());
    const qint64 ms = bareInserts(copy, records, !fields, record, stored);
    long long rows = 0;
    for (long long i = 0; i < records; ++i)
        rows += stored(i);
    std::printf("RESULT floor %s records=%lld ms=%lld rows=%lld peak_kb=%ld\n",
                fields ? "fields" : "addresses", records, ms, rows, statusKb("VmHWM"));
    return 0;
}

struct CaseResult
{
    QString line;
    qint64 ms = 0;
};

CaseResult runChild(const QStringList &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    CaseResult result;
    for (const QString &line : out.split(u'\n'))
        if (line.startsWith(QLatin1String("RESULT ")))
            result.line = line.mid(7);
    const qsizetype at = result.line.indexOf(QLatin1String(" ms="));
    if (at >= 0)
        result.ms = result.line.mid(at + 4).section(u' ', 0, 0).toLongLong();
    std::printf("  %s\n", qPrintable(result.line));
    std::fflush(stdout);
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MemorySettingsStore settings;
    Platform::setSettings(&settings);
    const QStringList args = app.arguments();

    // A child: one case. import|floor fields|addresses <file> <database> <records>
    if (args.size() == 7 && args[1] == QLatin1String("--case")) {
        const bool fields = args[3] == QLatin1String("fields");
        const long long records = args[6].toLongLong();
        return args[2] == QLatin1String("import")
                   ? importCase(args[4], args[5], fields, records)
                   : floorCase(args[5], fields, records);
    }

    const long long records = args.size() > 1 ? args[1].toLongLong() : 1000000;
    const long long groupSize = args.size() > 2 ? args[2].toLongLong() : 1000000;
    const int rounds = args.size() > 3 ? std::max(1, args[3].toInt()) : 3;
    QTemporaryDir dir;
    dir.setAutoRemove(!qEnvironmentVariableIsSet("BENCH_KEEP"));
    std::printf("records %lld, group size %lld, %d rounds, folder %s\n", records, groupSize,
                rounds, qPrintable(dir.path()));

    // The files: the whole one and its first tenth.
    const auto writeFile = [&](const QString &name, long long count) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        std::string line;
        for (long long i = 0; i < count; ++i) {
            line.clear();
            for (const std::string &field : record(i)) {
                if (!line.empty())
                    line += ',';
                line += field;
            }
            line += "\r\n";
            file.write(line.data(), qint64(line.size()));
        }
        return file.fileName();
    };
    const QString file = writeFile(QStringLiteral("recipients.txt"), records);
    const QString tenth = writeFile(QStringLiteral("tenth.txt"), records / 10);
    std::printf("file %lld bytes\n", static_cast<long long>(QFileInfo(file).size()));

    // The databases: the shipped file with the empty group, and with the full one.
    const QString empty = copyShippedDatabase(dir.filePath(QStringLiteral("empty.mdb")));
    {
        SqlCipherConnection db = SqlCipherConnection::open(empty, GroupDatabase::password());
        GroupDatabase(db).InsertGroup(QString::fromLatin1(GroupName));
    }
    const QString full = dir.filePath(QStringLiteral("full.mdb"));
    QFile::copy(empty, full);
    QFile::setPermissions(full, QFile::ReadOwner | QFile::WriteOwner);
    QElapsedTimer fill;
    fill.start();
    bareInserts(full, groupSize, false, member, [](long long) { return true; });
    {
        SqlCipherConnection db = SqlCipherConnection::open(full, GroupDatabase::password());
        db.executeScript("PRAGMA wal_checkpoint(TRUNCATE);");
    }
    std::printf("group of %lld filled in %.1f s\n", groupSize, fill.elapsed() / 1000.0);
    std::fflush(stdout);

    const QString recordText = QString::number(records);
    for (const char *mode : {"addresses", "fields"}) {
        for (const auto &[groupLabel, database] :
             {std::pair{"empty group", empty}, std::pair{"full group", full}}) {
            std::printf("%s, %s:\n", mode, groupLabel);
            Samples floorMs, importMs, ratio, load;
            for (int round = 0; round < rounds; ++round) {
                CaseResult floor, import;
                for (int k = 0; k < 2; ++k) {
                    load.add(loadAverage());
                    const bool floorTurn = (k + round) % 2 == 0;
                    (floorTurn ? floor : import) = runChild(
                        {"--case", floorTurn ? "floor" : "import", mode, file, database,
                         recordText});
                }
                floorMs.add(double(floor.ms));
                importMs.add(double(import.ms));
                ratio.add(import.ms > 0 ? double(floor.ms) / double(import.ms) : 0.0);
            }
            std::printf("  floor %.0f ms [%.0f-%.0f], import %.0f ms [%.0f-%.0f], "
                        "import / floor speed: %.2f [%.2f-%.2f] (goal >= 0.8), load %.1f-%.1f\n",
                        floorMs.median(), floorMs.min(), floorMs.max(), importMs.median(),
                        importMs.min(), importMs.max(), ratio.median(), ratio.min(), ratio.max(),
                        load.min(), load.max());
        }
        std::printf("%s, empty group, a tenth of the file:\n", mode);
        runChild({"--case", "import", mode, tenth, empty, QString::number(records / 10)});
    }
    Platform::setSettings(nullptr);
    return 0;
}
