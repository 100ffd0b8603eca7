// Fills one group of the recipient database the way an import by fields does (look
// the address up in the group, insert when absent, commit every few thousand
// statements), reads it back in order, and sets both beside a floor measured in the
// same run: bare prepared inserts in one transaction on the same engine and schema.
//   postrider_bench_recipients [rows = 1000000] [statements per commit = 2000]

#include "BenchSupport.h"

#include "platform/Folders.h"
#include "platform/MemorySettingsStore.h"
#include "platform/Platform.h"
#include "recipients/GroupDatabase.h"
#include "recipients/RecipientColumns.h"
#include "recipients/TransactionBatch.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <string>

namespace {

QStringList recipient(qint64 i)
{
    static const char *const last[] = {"Smith", "Müller", "O'Neil", "García", "Nguyen",
                                       "Kowalski", "Andersson", "Rossi"};
    QStringList fields;
    fields.reserve(RecipientColumnCount);
    fields << QStringLiteral("user%1@example%2.com").arg(i).arg(i % 97)
           << QStringLiteral("Mx") << QStringLiteral("First%1").arg(i)
           << QString::fromUtf8(last[i % 8]) << QStringLiteral("Country")
           << QStringLiteral("State") << QStringLiteral("City %1").arg(i % 1000)
           << QStringLiteral("%1 Long Street").arg(i % 500) << QString()
           << QStringLiteral("%1").arg(10000 + i % 89999) << QStringLiteral("+1 555 %1").arg(i)
           << QString() << QStringLiteral("Company %1").arg(i % 3000)
           << QStringLiteral("Engineer") << QStringLiteral("https://example.com/%1").arg(i)
           << QString() << QString() << QString();
    return fields;
}

double rate(qint64 rows, qint64 ms)
{
    return ms > 0 ? double(rows) * 1000.0 / double(ms) : 0.0;
}

} // namespace

int main(int argc, char *argv[])
{
    const qint64 rows = argc > 1 ? std::stoll(argv[1]) : 1000000;
    const int perCommit = argc > 2 ? std::stoi(argv[2]) : 2000;

    QTemporaryDir dir;
    MemorySettingsStore settings;
    Platform::setSettings(&settings);
    Folders::setDataFolder(dir.path());
    copyShippedDatabase(dir.filePath(QStringLiteral("Group.mdb")));

    std::printf("rows %lld, statements per commit %d, start VmHWM %ld kB\n",
                static_cast<long long>(rows), perCommit, statusKb("VmHWM"));

    // Every operation opens its own connection; the key derivation is its main cost.
    {
        QElapsedTimer timer;
        timer.start();
        constexpr int opens = 20;
        for (int i = 0; i < opens; ++i)
            OpenGroupDatabase().FindGroupId(QStringLiteral("none"));
        std::printf("open + one look-up: %.1f ms per connection\n",
                    double(timer.elapsed()) / opens);
    }

    // The catalogue path: look-up, then insert, in bounded transactions.
    qint64 importMs = 0;
    qint64 groupId = 0;
    {
        GroupDatabase db = OpenGroupDatabase();
        if (!db.isOpen()) {
            std::fprintf(stderr, "cannot open the database copy\n");
            return 1;
        }
        db.InsertGroup(QStringLiteral("Bench"));
        groupId = db.FindGroupId(QStringLiteral("bench")).id;
        QElapsedTimer timer;
        timer.start();
        qint64 added = 0;
        TransactionBatch batch(db.connection(), perCommit);
        for (qint64 i = 0; i < rows; ++i) {
            const QStringList fields = recipient(i);
            RecordSet found = db.FindRecipientByEmail(groupId, fields.first());
            const bool duplicate = !found.Eof();
            found.Close();
            batch.counted();
            if (!duplicate && db.InsertRecipient(groupId, fields))
                ++added;
            batch.counted();
            const qint64 done = i + 1;
            if (done == rows / 10 || done == rows / 4 || done == rows / 2 || done == rows)
                std::printf("  import %8lld rows: %9.0f rows/s  VmRSS %6ld kB  VmHWM %6ld kB\n",
                            static_cast<long long>(done), rate(done, timer.elapsed()),
                            statusKb("VmRSS"), statusKb("VmHWM"));
        }
        batch.finish();
        importMs = timer.elapsed();
        if (added != rows)
            std::fprintf(stderr, "only %lld rows added\n", static_cast<long long>(added));
    }

    // Read back the sending run's way: first a group without a stored ordering (the
    // look-up index gives the order, nothing is sorted), then one ordered by last
    // name, which the engine sorts in memory: temporary files are kept off the disk so
    // that no recipient data lands there unencrypted.
    const QVariant orders[] = {QVariant(), QStringLiteral("[G-LastName], [ID]")};
    for (const QVariant &order : orders) {
        GroupDatabase db = OpenGroupDatabase();
        QElapsedTimer timer;
        timer.start();
        RecordSet all = db.SelectGroupRecipients(groupId, order);
        qint64 read = 0;
        qint64 bytes = 0;
        while (!all.Eof()) {
            for (const RecipientColumn &column : RecipientColumns)
                bytes += all.Fields(QLatin1String(column.name)).toString().size();
            ++read;
            all.MoveNext();
        }
        all.Close();
        std::printf("  read back %lld rows ordered by %s: %9.0f rows/s  VmHWM %ld kB\n",
                    static_cast<long long>(read), order.isNull() ? "nothing (index order)" : qPrintable(order.toString()),
                    rate(read, timer.elapsed()), statusKb("VmHWM"));
        if (read != rows)
            std::fprintf(stderr, "read %lld rows, %lld characters\n",
                         static_cast<long long>(read), static_cast<long long>(bytes));
    }

    // The floor: one prepared insert, one transaction, same engine and schema.
    qint64 floorMs = 0;
    {
        SqlCipherConnection floor =
            SqlCipherConnection::open(copyShippedDatabase(dir.filePath(QStringLiteral("Floor.mdb"))),
                                      GroupDatabase::password());
        floor.execute("INSERT INTO [Groups] ([GroupName]) VALUES ('Bench')");
        QByteArray sql = "INSERT INTO [Emails] ([G-ID]";
        for (const RecipientColumn &column : RecipientColumns)
            sql += QByteArray(", [") + column.name + ']';
        sql += ") VALUES (?" + QByteArray(", ?").repeated(RecipientColumnCount) + ')';
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(floor.db(), sql.constData(), -1, &insert, nullptr);
        QElapsedTimer timer;
        timer.start();
        floor.beginTransaction();
        for (qint64 i = 0; i < rows; ++i) {
            const QStringList fields = recipient(i);
            sqlite3_bind_int64(insert, 1, 1);
            for (int c = 0; c < RecipientColumnCount; ++c) {
                const QByteArray text = fields.at(c).toUtf8();
                sqlite3_bind_text(insert, c + 2, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        floor.commitTransaction();
        floorMs = timer.elapsed();
        sqlite3_finalize(insert);
    }

    const double importRate = rate(rows, importMs);
    const double floorRate = rate(rows, floorMs);
    std::printf("import (look-up + insert, batches of %d): %9.0f rows/s in %.1f s\n", perCommit,
                importRate, importMs / 1000.0);
    std::printf("floor (bare prepared inserts, one transaction): %9.0f rows/s in %.1f s\n",
                floorRate, floorMs / 1000.0);
    std::printf("import / floor: %.2f   peak VmHWM %ld kB\n",
                floorRate > 0 ? importRate / floorRate : 0.0, statusKb("VmHWM"));
    Platform::setSettings(nullptr);
    return 0;
}
