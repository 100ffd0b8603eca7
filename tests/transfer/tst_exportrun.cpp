/*
 * Runs ExportRun without a window and checks the written bytes, the returned outcome, the progress
 * signal and the message that reportOutcome makes of it. A typical test fills a fresh database,
 * describes the export in an ExportChoice, calls run() and then reads the file back. Cancelling is
 * done from the yield callback, which run() calls while it is still working. The failure tests put
 * an earlier export in place first, because a run that fails or is cancelled before writing must
 * leave that file as it was.
 */
#include "ExportFiles.h"
#include "support/DamagedGroup.h"
#include "recipients/GroupDatabaseFixture.h"

#include "platform/ScriptedPrompts.h"
#include "recipients/RecipientColumns.h"
#include "support/FullDisk.h"
#include "support/ReadOnlyFolder.h"
#include "transfer/ExportRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>

// Nothing is shared between the tests: each builds its own Fixture, with its own folder, database
// and prompts, inside the test function.
class ExportRunTest : public QObject
{
    Q_OBJECT

    struct Fixture : GroupDatabaseFixture
    {
        // The prompts are set for the whole program. The member already exists when this body
        // runs, and the destructor's body clears the pointer before the member is destroyed.
        Fixture() { Platform::setPrompts(&prompts); }
        ~Fixture() { Platform::setPrompts(nullptr); }

        // Lies in the fixture's own folder, so the tests can also list that folder and look for
        // leftovers.
        QString output() const { return dir.filePath(QStringLiteral("out.txt")); }

        // "Friends", sorted by last name: Cole, Abbot (no first name), Baker, with the
        // values the byte tests need in the fields they read.
        qint64 friends()
        {
            GroupDatabase db = OpenGroupDatabase();
            const qint64 id =
                addGroup(db, QStringLiteral("Friends"), QStringLiteral("[G-LastName]"));
            // The values fill the columns from 0: address, title, first name, last name and one
            // more. The last value here holds all five delimiters, so it needs quotation marks
            // whichever one is chosen. Insertion runs Cole, Abbot, Baker, while the stored order
            // gives Abbot, Baker, Cole, so a file in order of insertion would fail.
            add(db, id, {"c@example.com", "Ms", "Carol", "Cole", "a,b;c:d e\tf"});
            add(db, id, {"a@example.com", "Mr", "", "Abbot", "line\r\nbreak"});
            add(db, id, {"b@example.com", "Dr", "Bé", "Baker", ""});
            return id;
        }

        static void add(GroupDatabase &db, qint64 id, const QStringList &first)
        {
            // Columns not given become empty strings, not null ones; valuelessColumnsWriteNothing
            // covers rows without values. `first` may hold at most RecipientColumnCount entries,
            // because the list is not enlarged.
            QStringList fields(RecipientColumnCount, QString(QLatin1String("")));
            for (int i = 0; i < first.size(); ++i)
                fields[i] = first.at(i);
            db.InsertRecipient(id, fields);
        }

        // No columns means the addresses-only mode. The field mode with nothing marked cannot be
        // made this way, so refusals() fills in its choice by hand.
        ExportChoice choice(const QList<int> &columns = {}, QChar delimiter = u'\t') const
        {
            ExportChoice c;
            c.groupEntries = 1;
            c.groupName = QStringLiteral("Friends");
            c.outputPath = output();
            c.selectFields = !columns.isEmpty();
            c.columns = columns;
            c.delimiter = delimiter;
            return c;
        }

        ScriptedPrompts prompts;
    };

    // An earlier export of `lines` lines that a failed run must leave whole.
    static QByteArray earlierExport(int lines)
    {
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += "earlier" + QByteArray::number(i) + "@example.com\r\n";
        return bytes;
    }

    // Spells out the full text, so that the tests compare the exact wording. The count tells how
    // far the run got; none of those recipients are in the file that remains.
    static QString failureMessage(const QString &reason, qint64 count)
    {
        return QStringLiteral("Writing the output file failed: %1. %2 recipients were written "
                              "before the failure; the output file was left as it was before "
                              "the export.")
            .arg(reason)
            .arg(count);
    }

private slots:
    // Each row is one run of lines() over the same three recipients; only the columns and the
    // delimiter differ.
    void lines_data()
    {
        QTest::addColumn<QList<int>>("columns");   // empty: "Only Email Address"
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("addresses in the group's order")
            << QList<int>{} << "Tab" << QByteArray("a@example.com\r\nb@example.com\r\n"
                                                   "c@example.com\r\n");
        // The columns go out in the order chosen, not by number. Abbot has no first name but keeps
        // the comma, and the é is written as the two UTF-8 bytes c3 a9.
        QTest::newRow("last name, comma, first name")
            << QList<int>{3, 2} << "Comma"
            << QByteArray("Abbot,\r\nBaker,B\xc3\xa9\r\nCole,Carol\r\n");
        // Abbot, Baker and Cole give Mr, Dr and Ms. With a single field there is nothing to
        // separate, so Semicolon leaves no trace.
        QTest::newRow("one field holds no delimiter")
            << QList<int>{1} << "Semicolon" << QByteArray("Mr\r\nDr\r\nMs\r\n");
        QTest::newRow("tab, empty first name between its delimiters")
            << QList<int>{0, 2, 1} << "Tab"
            << QByteArray("a@example.com\t\tMr\r\nb@example.com\tB\xc3\xa9\tDr\r\n"
                          "c@example.com\tCarol\tMs\r\n");
        // Values holding the delimiter or a line break go out in quotation marks, as
        // RFC 4180 has them; the others as stored.
        QTest::newRow("space, last value empty")
            << QList<int>{1, 4} << "Space"
            << QByteArray("Mr \"line\r\nbreak\"\r\nDr \r\nMs \"a,b;c:d e\tf\"\r\n");
        // Baker's value in column 4 is empty, so that line begins with the colon. An empty value
        // gets no quotation marks.
        QTest::newRow("colon, values holding delimiters quoted")
            << QList<int>{4, 0} << "Colon"
            << QByteArray("\"line\r\nbreak\":a@example.com\r\n:b@example.com\r\n"
                          "\"a,b;c:d e\tf\":c@example.com\r\n");
        // An empty value as the only field leaves an empty line, so there are still three records
        // for three recipients.
        QTest::newRow("tab: the tab value quoted")
            << QList<int>{4} << "Tab"
            << QByteArray("\"line\r\nbreak\"\r\n\r\n\"a,b;c:d e\tf\"\r\n");
    }

    void lines()
    {
        QFETCH(QList<int>, columns);
        QFETCH(QString, delimiter);
        Fixture fx;
        fx.friends();
        ExportRun run;
        // The table holds the delimiter's name as the user sees it; delimiterCharacter turns it
        // into the character that the choice needs.
        const ExportOutcome outcome =
            run.run(fx.choice(columns, ExportRun::delimiterCharacter(delimiter)));
        QCOMPARE(outcome.failure, ExportOutcome::Failure::None);
        QCOMPARE(outcome.count, 3);
        // QTEST compares with the current row's column of that name.
        QTEST(fileBytes(fx.output()), "bytes");
    }

    void delimiterNames()
    {
        // The order of the names counts too, since the lists are compared entry by entry.
        QCOMPARE(ExportRun::delimiterNames(),
                 QStringList({"Tab", "Colon", "Space", "Comma", "Semicolon"}));
        QCOMPARE(ExportRun::delimiterCharacter(QStringLiteral("Space")), QChar(u' '));
    }

    void valuelessColumnsWriteNothing()
    {
        // Rows that hold the address alone, as the address-only import writes them.
        Fixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 id = fx.addGroup(db, QStringLiteral("Friends"));
        // Stores an address and gives no value for the other columns, unlike Fixture::add, which
        // passes an empty string for each.
        db.InsertRecipientAddress(id, QStringLiteral("x@example.com"));
        db.InsertRecipientAddress(id, QStringLiteral("y@example.com"));
        db.Close();
        ExportRun run;
        // The address stands between two columns without values, so each line must be a comma, the
        // address and another comma.
        QCOMPARE(run.run(fx.choice({2, 0, 3}, u',')).count, 2);
        QCOMPARE(fileBytes(fx.output()), QByteArray(",x@example.com,\r\n,y@example.com,\r\n"));
    }

    // An empty group is a successful export of nothing: the old content goes. Compare
    // cancelWhileCountingLeavesTheFileAlone, where the count is also 0 but the file is kept.
    void emptyGroupEmptiesTheFile()
    {
        Fixture fx;
        GroupDatabase db = OpenGroupDatabase();
        fx.addGroup(db, QStringLiteral("Friends"));
        db.Close();
        QVERIFY(writeFile(fx.output(), "earlier content\r\n"));

        ExportRun run;
        QSignalSpy progress(&run, &ExportRun::progressChanged);
        const ExportOutcome outcome = run.run(fx.choice());
        QCOMPARE(outcome.count, 0);
        QCOMPARE(QFileInfo(fx.output()).size(), 0);
        // The signal carries the value and then the maximum. The maximum is the group's size plus
        // one, so 0 recipients give 1 of 1, a full bar.
        QCOMPARE(progress.last(), QVariantList({qint64(1), qint64(1)}));
        // run() only returns the outcome; the message box appears when the caller passes that
        // outcome on.
        ExportRun::reportOutcome(outcome);
        QCOMPARE(fx.prompts.messages(), QStringList("0 recipients exported successfully."));
        QCOMPARE(fx.prompts.asked().last().icon, MessageIcon::Information);
    }

    // The message has one fixed form, so a count of one also reads "1 recipients".
    void oneRecipientHasNoSingular()
    {
        Fixture fx;
        GroupDatabase db = OpenGroupDatabase();
        Fixture::add(db, fx.addGroup(db, QStringLiteral("Friends")), {"one@example.com"});
        db.Close();
        ExportRun run;
        ExportRun::reportOutcome(run.run(fx.choice()));
        QCOMPARE(fx.prompts.messages(), QStringList("1 recipients exported successfully."));
        QCOMPARE(fileBytes(fx.output()), QByteArray("one@example.com\r\n"));
    }

    // `lines` is both the expected count and the expected number of line ends in the file. All ten
    // recipients go out when the question is answered with No.
    void cancel_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("lines");
        QTest::newRow("yes after recipient 5: the next one is finished") << true << 6;
        QTest::newRow("no changes nothing") << false << 10;
    }

    void cancel()
    {
        QFETCH(bool, confirm);
        Fixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 id = fx.addGroup(db, QStringLiteral("Friends"));
        for (int i = 0; i < 10; ++i)
            Fixture::add(db, id, {QStringLiteral("r%1@example.com").arg(i)});
        db.Close();

        ExportRun run;
        QSignalSpy progress(&run, &ExportRun::progressChanged);
        // With a slice of 0 the run yields often enough for the callback to catch the moment when
        // exactly five recipients are written.
        run.setTimeSlice(0);
        // progress.last() needs at least one recorded signal, so this relies on the run reporting
        // progress before its first yield.
        run.setYield([&] {
            QVERIFY(run.isRunning());
            // The bar stands at one more than the recipients written.
            if (progress.last().at(0).toLongLong() == 1 + 5 && fx.prompts.asked().isEmpty()) {
                // The answer is queued first, because askToCancel raises the question at once,
                // inside this turn. The test for an empty asked() keeps the question from coming
                // up a second time.
                fx.prompts.answerMessage(confirm ? MessageAnswer::Yes : MessageAnswer::No);
                run.askToCancel();
            }
        });
        const ExportOutcome outcome = run.run(fx.choice());
        QVERIFY(!run.isRunning());
        QFETCH(int, lines);
        QCOMPARE(outcome.count, lines);
        QCOMPARE(fileBytes(fx.output()).count("\r\n"), lines);
        // A single prompt so far: the completion message follows only with reportOutcome below.
        QCOMPARE(fx.prompts.messages(),
                 QStringList("Are you sure you want to cancel the export process?"));
        QCOMPARE(fx.prompts.asked().first().buttons, MessageButtons::YesNo);
        // The bar: the group's size plus one, full at the end of a whole run.
        QCOMPARE(progress.last(), QVariantList({qint64(1 + lines), qint64(11)}));
        // A cancelled run is reported like a finished one, with the number of recipients that did
        // reach the file, here 6.
        ExportRun::reportOutcome(outcome);
        QCOMPARE(fx.prompts.messages().last(),
                 QString::number(lines) + QStringLiteral(" recipients exported successfully."));

        // The next run starts without the earlier cancel.
        QCOMPARE(run.run(fx.choice()).count, 10);
    }

    void cancelWhileCountingLeavesTheFileAlone()
    {
        Fixture fx;
        fx.friends();
        QVERIFY(writeFile(fx.output(), "earlier content\r\n"));
        ExportRun run;
        QSignalSpy progress(&run, &ExportRun::progressChanged);
        run.setTimeSlice(0);
        run.setYield([&] {
            // A maximum of 0 stands for a size not yet known, which QProgressBar shows as a busy
            // bar. The check holds at every turn, so the cancel is sure to fall in the counting.
            QCOMPARE(progress.last().at(1).toLongLong(), 0);  // still counting: busy
            if (fx.prompts.asked().isEmpty()) {
                fx.prompts.answerMessage(MessageAnswer::Yes);
                run.askToCancel();
            }
        });
        const ExportOutcome outcome = run.run(fx.choice());
        QCOMPARE(outcome.count, 0);
        // A cancel is no failure. The outcome alone looks like that of an empty group; only the
        // untouched file tells the two apart.
        QCOMPARE(outcome.failure, ExportOutcome::Failure::None);
        QCOMPARE(fileBytes(fx.output()), QByteArray("earlier content\r\n"));
        QCOMPARE(progress.last().at(0).toLongLong(), 0);
    }

    void cancelWhileSortingLeavesTheFileAlone()
    {
        Fixture fx;
        {
            // Enough rows for the stored order's sort to take several turns' time.
            GroupDatabase db = OpenGroupDatabase();
            // Ordering by two columns, one of them descending, gives the database real sorting to
            // do before it can hand out the first recipient.
            const qint64 id = fx.addGroup(db, QStringLiteral("Friends"),
                                          QStringLiteral("[G-City] DESC, [G-LastName]"));
            // One transaction around all 60000 inserts, so that they are not committed one by one.
            db.BeginTransaction();
            // City and last name repeat, with 13 and 977 different values, so rows of the same
            // city still have to be compared by last name. The address numbers stay unique.
            for (int i = 0; i < 60000; ++i)
                Fixture::add(db, id, {QStringLiteral("r%1@example.com").arg(i), QString(),
                                      QString(), QStringLiteral("Last%1").arg(i % 977),
                                      QString(), QString(),
                                      QStringLiteral("City%1").arg(i % 13)});
            db.CommitTransaction();
        }
        QVERIFY(writeFile(fx.output(), "earlier content\r\n"));
        ExportRun run;
        run.setTimeSlice(1000000);   // no turns between recipients: only the engine's
        int turns = 0;
        run.setYield([&] {
            // The walk that counts the group is quick; the sort gives the turns here.
            if (turns++ == 0) {
                fx.prompts.answerMessage(MessageAnswer::Yes);
                run.askToCancel();
            }
        });
        const ExportOutcome outcome = run.run(fx.choice());
        // Without a single turn nothing would have been cancelled; this check names that cause
        // before the count is looked at.
        QVERIFY(turns >= 1);
        QCOMPARE(outcome.count, 0);
        QCOMPARE(outcome.failure, ExportOutcome::Failure::None);
        // The file may be touched only once the first recipient is at hand. Opening it before the
        // sort would have emptied it.
        QCOMPARE(fileBytes(fx.output()), QByteArray("earlier content\r\n"));
    }

    void unwritableTargetsAreReported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        // The empty path stands for the fixture's folder, whose name is not known until the test
        // runs.
        QTest::newRow("a folder") << QString() << int(ExportOutcome::Failure::Open)
                                  << "The output file could not be opened for writing";
        // A device is no file that an export may replace.
        QTest::newRow("a device") << "/dev/full" << int(ExportOutcome::Failure::Open)
                                  << "The output file could not be opened for writing "
                                     "(Permission denied). No recipient was exported.";
    }

    void unwritableTargetsAreReported()
    {
        QFETCH(QString, path);
        Fixture fx;
        fx.friends();
        ExportChoice c = fx.choice();
        // A folder can be named but not opened as a file, so the run must fail at opening, before
        // any recipient is written.
        c.outputPath = path.isEmpty() ? fx.dir.path() : path;
        ExportRun run;
        const ExportOutcome outcome = run.run(c);
        QTEST(int(outcome.failure), "failure");
        QCOMPARE(outcome.count, 0);
        QVERIFY(!outcome.reason.isEmpty());
        ExportRun::reportOutcome(outcome);
        QFETCH(QString, message);
        QCOMPARE(fx.prompts.asked().size(), 1);
        // The device's row gives the whole message, reason included. The folder's row gives just
        // the beginning, so it is checked with startsWith alone.
        if (path == QLatin1String("/dev/full"))
            QCOMPARE(fx.prompts.messages().first(), message);
        QVERIFY2(fx.prompts.messages().first().startsWith(message),
                 qPrintable(fx.prompts.messages().first()));
        QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);
    }

    // A disk that fills part of the way: the system's reason and the number of whole
    // lines written before it; the earlier file is left whole, and nothing of the new
    // one stays beside it.
    void diskFullPartOfTheWay()
    {
        Fixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 id = fx.addGroup(db, QStringLiteral("Friends"));
        db.BeginTransaction();
        // The lines are 19 to 22 bytes long with their line ends, 218890 bytes in all, so the
        // limit of 100000 is sure to be hit on the way.
        for (int i = 0; i < 10000; ++i)
            db.InsertRecipientAddress(id, QStringLiteral("user%1@example.com").arg(i));
        db.CommitTransaction();
        db.Close();
        // About 24 KB, well below the limit, and written before the limit is set.
        const QByteArray earlier = earlierExport(1000);
        QVERIFY(writeFile(fx.output(), earlier));

        // The file size limit stands in for a full disk: writes past it fail.
        rlimit old{};
        // The limit holds for the whole process, so the old one is kept to be put back after the
        // run.
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write fails
        // with EFBIG instead, which the run can report.
        const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        // Only the soft limit is lowered. The hard limit stays, because an ordinary process could
        // not raise it again afterwards.
        limited.rlim_cur = 100000;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
        ExportRun run;
        const ExportOutcome outcome = run.run(fx.choice());
        // Limit and signal handler are restored before the first check. A failed check returns at
        // once and would otherwise leave the limit on for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, previousHandler);

        // The file could be opened, so this must be Write and not Open; the two lead to different
        // messages.
        QCOMPARE(outcome.failure, ExportOutcome::Failure::Write);
        QCOMPARE(outcome.reason, qt_error_string(EFBIG));
        // Whole lines of about 20 bytes below the limit: the count is what fitted.
        QVERIFY2(outcome.count > 3000 && outcome.count < 100000 / 20,
                 qPrintable(QString::number(outcome.count)));
        QCOMPARE(fileBytes(fx.output()), earlier);
        // The pattern and the Hidden flag also catch a temporary file named after the target, so a
        // half-written copy left in the folder would fail here.
        QCOMPARE(QDir(fx.dir.path()).entryList({QStringLiteral("out.txt*")},
                                               QDir::Files | QDir::Hidden),
                 QStringList{"out.txt"});
        ExportRun::reportOutcome(outcome);
        QCOMPARE(fx.prompts.messages(), QStringList(failureMessage(qt_error_string(EFBIG),
                                                                   outcome.count)));
    }

    // The same on a disk that is really full: the earlier export of 1,000 lines is left
    // whole, and the message gives the number of recipients written.
    void fullDiskKeepsTheEarlierFile()
    {
        FullDisk disk;
        // Mounting a small disk is not possible everywhere. The test is then skipped with the
        // reason and does not fail.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        Fixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 id = fx.addGroup(db, QStringLiteral("Friends"));
        db.BeginTransaction();
        for (int i = 0; i < 1000; ++i)
            db.InsertRecipientAddress(id, QStringLiteral("new%1@example.com").arg(i));
        db.CommitTransaction();
        db.Close();
        const QByteArray earlier = earlierExport(1000);
        ExportChoice c = fx.choice();
        c.outputPath = disk.filePath(QStringLiteral("export.txt"));
        // The earlier file must be in place before the disk is filled, as there is no room for it
        // afterwards.
        QVERIFY(writeFile(c.outputPath, earlier));
        QVERIFY(disk.fill());
        // Room for a few hundred of the new lines, so that the disk fills part of the way.
        const QString filler = disk.filePath(QStringLiteral(".filler"));
        // Shrinking the filler frees 8192 bytes. The new export needs 19890, at 18 to 20 bytes a
        // line, so about 415 of its 1000 lines fit there; the bounds of 300 and 1000 below allow
        // for the disk's own rounding.
        QVERIFY(QFile::resize(filler, QFileInfo(filler).size() - 8192));

        ExportRun run;
        const ExportOutcome outcome = run.run(c);
        QCOMPARE(outcome.failure, ExportOutcome::Failure::Write);
        // ENOSPC is the error of a disk with no space left, where the size limit in the test above
        // gives EFBIG.
        QCOMPARE(outcome.reason, qt_error_string(ENOSPC));
        QVERIFY2(outcome.count > 300 && outcome.count < 1000,
                 qPrintable(QString::number(outcome.count)));
        QCOMPARE(fileBytes(c.outputPath), earlier);
        // entryList sorts by name, so the list can be compared as it stands. A third entry would
        // be a leftover of the failed run.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({".filler", "export.txt"}));
        ExportRun::reportOutcome(outcome);
        QCOMPARE(fx.prompts.messages(),
                 QStringList(failureMessage(qt_error_string(ENOSPC), outcome.count)));
        QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);

        // With room again, the next export replaces the file.
        disk.empty();
        // Uses the same ExportRun again, so this also shows that a failure leaves nothing behind
        // that stops the next run.
        QCOMPARE(run.run(c).count, 1000);
        QVERIFY(fileBytes(c.outputPath).startsWith("new0@example.com\r\n"));
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"export.txt"}));
    }

    // A group whose stored order names a collation is written in that order, and the
    // file reads back as the same fields through Python's csv.
    void storedOrderBeyondColumnLists_data()
    {
        // lastNames is the order in which the rows must come back. The name "beta, Jr" has a small
        // first letter, so that the two collations disagree about it.
        QTest::addColumn<QString>("sortSql");
        QTest::addColumn<QStringList>("lastNames");
        // BINARY compares bytes, and capitals come before small letters: Zeta is ahead of beta.
        QTest::newRow("collate binary")
            << "[G-LastName] COLLATE BINARY" << QStringList{"Alpha", "Zeta", "beta, Jr"};
        // NOCASE ignores the case, so beta falls between Alpha and Zeta, here from the end
        // backwards.
        QTest::newRow("collate nocase desc")
            << "[G-LastName] COLLATE NOCASE DESC" << QStringList{"Zeta", "beta, Jr", "Alpha"};
    }

    void storedOrderBeyondColumnLists()
    {
        QFETCH(QString, sortSql);
        QFETCH(QStringList, lastNames);
        Fixture fx;
        GroupDatabase db = OpenGroupDatabase();
        const qint64 id = fx.addGroup(db, QStringLiteral("Friends"), sortSql);
        // The comma in the last name calls for quotation marks around the value, and the marks
        // inside the first name must be doubled to read back as they were.
        Fixture::add(db, id, {"b@example.com", "", "Bo \"the\" 2nd", "beta, Jr"});
        Fixture::add(db, id, {"a@example.com", "", "Al", "Alpha"});
        Fixture::add(db, id, {"z@example.com", "", "Zed", "Zeta"});
        db.Close();
        ExportRun run;
        const ExportOutcome outcome = run.run(fx.choice({3, 2, 0}, u','));
        QCOMPARE(outcome.failure, ExportOutcome::Failure::None);
        QCOMPARE(outcome.count, 3);

        // Another program's reader checks the quoting, so a mistake shared by the export and a
        // reader of our own could not hide. With newline='' Python leaves the line ends to the csv
        // module, and json.dump writes plain ASCII by default, whatever the output's encoding.
        QProcess python;
        python.start(QStringLiteral(POSTRIDER_PYTHON),
                     {QStringLiteral("-c"),
                      QStringLiteral("import csv, json, sys\n"
                                     "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                     "    json.dump(list(csv.reader(f)), sys.stdout)\n"),
                      fx.output()});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        QList<QStringList> read;
        // Each JSON row is an array of strings, one for each field, and becomes one QStringList.
        for (const QJsonValue &row :
             QJsonDocument::fromJson(python.readAllStandardOutput()).array())
            read << row.toVariant().toStringList();
        // The fields stand in the order of the choice, columns 3, 2 and 0: last name, first name,
        // address.
        const QHash<QString, QStringList> rows{
            {"beta, Jr", {"beta, Jr", "Bo \"the\" 2nd", "b@example.com"}},
            {"Alpha", {"Alpha", "Al", "a@example.com"}},
            {"Zeta", {"Zeta", "Zed", "z@example.com"}}};
        QList<QStringList> expected;
        // value() gives an empty list for a name that is not in the table, so a misspelt row of
        // test data fails the comparison.
        for (const QString &name : lastNames)
            expected << rows.value(name);
        QCOMPARE(read, expected);
    }

    // The rows follow the order of the checks, each one filling in what the row before it lacked.
    // An empty message means that the export may start.
    void refusals_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("selectFields");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QString>("message");
        // Everything is lacking here, yet only the first complaint is expected: one message at a
        // time.
        QTest::newRow("no groups") << 0 << "" << "" << true << QList<int>{}
                                   << "There is no group to export.";
        QTest::newRow("no group chosen") << 2 << "" << "" << true << QList<int>{}
                                         << "Please select a group.";
        QTest::newRow("no file") << 2 << "Friends" << "" << true << QList<int>{}
                                 << "Please specify a file.";
        QTest::newRow("no field marked") << 2 << "Friends" << "/tmp/x.txt" << true
                                         << QList<int>{}
                                         << "Please select at least one field to export.";
        // The same choice as the row above except for the mode: marks count only when fields are
        // to be selected.
        QTest::newRow("addresses need no mark") << 2 << "Friends" << "/tmp/x.txt" << false
                                                << QList<int>{} << "";
        QTest::newRow("fields marked") << 2 << "Friends" << "/tmp/x.txt" << true
                                       << QList<int>{5} << "";
    }

    void refusals()
    {
        ExportChoice c;
        QFETCH(int, entries);
        QFETCH(QString, group);
        QFETCH(QString, path);
        QFETCH(bool, selectFields);
        QFETCH(QList<int>, columns);
        c.groupEntries = entries;
        c.groupName = group;
        c.outputPath = path;
        c.selectFields = selectFields;
        c.columns = columns;
        // Only the choice is judged and no run is started, so this test needs neither a fixture
        // nor a database.
        QTEST(ExportRun::refusal(c), "message");
    }

    // A database that cannot be opened must not pass for a group without recipients, because an
    // empty group empties the output file.
    void unopenedDatabaseIsNoEmptyGroup()
    {
        Fixture fx;
        fx.friends();
        QFile earlier(fx.output());
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("an earlier export\r\n") > 0);
        earlier.close();
        // The group and the earlier export must be written before this, since the folder takes no
        // new files from here on. Declared after fx, the guard is also destroyed before it.
        ReadOnlyFolder readOnly(fx.dir.path());
        if (!readOnly.ok())
            QSKIP("no way to make a folder read-only here");

        ExportRun run;
        const ExportOutcome outcome = run.run(fx.choice());
        // Database and not Open: Open stands for the output file, as in
        // unwritableTargetsAreReported.
        QCOMPARE(outcome.failure, ExportOutcome::Failure::Database);
        QCOMPARE(outcome.count, 0);
        ExportRun::reportOutcome(outcome);
        QCOMPARE(fx.prompts.messages().size(), 1);
        const QString text = fx.prompts.messages().first();
        // The system's reason between the brackets can vary, so the message is checked by its
        // beginning, the database's name and its end.
        QVERIFY2(text.startsWith(QLatin1String("The recipient database could not be opened (")),
                 qPrintable(text));
        QVERIFY(text.contains(QDir::toNativeSeparators(fx.fileName())));
        QVERIFY(text.endsWith(QLatin1String("No recipient was exported.")));
        QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);
        // The earlier export is not emptied as if the group had no one in it.
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("an earlier export\r\n"));
    }

    // A read that fails part-way fails the export with the number read before it: the
    // file is left as it was, not cut short to pass for the whole group.
    void damagedGroupFailsTheExport()
    {
        Fixture fx;
        // The helper also returns how many recipients can be read before the damage, so the test
        // does not depend on a fixed number.
        const DamagedGroup damaged =
            makeDamagedGroup(fx.fileName(), GroupDatabase::password(), "Friends", 305);
        // With nothing readable the failure would come at the very start, and the test would not
        // cover a read that breaks off part-way.
        QVERIFY(damaged.readable > 0);
        const QByteArray earlier = earlierExport(3);
        QVERIFY(writeFile(fx.output(), earlier));
        ExportRun run;
        run.setTimeSlice(0);
        const ExportOutcome outcome = run.run(fx.choice());
        QCOMPARE(outcome.failure, ExportOutcome::Failure::Database);
        // The count is the number of recipients read, although none of them end up in the file.
        QCOMPARE(outcome.count, damaged.readable);
        QCOMPARE(fileBytes(fx.output()), earlier);
        // Lines may already have been written when the read failed; whatever held them must be
        // gone from the folder.
        QCOMPARE(QDir(fx.dir.path()).entryList({"out.txt*"}, QDir::Files | QDir::Hidden),
                 QStringList("out.txt"));
        ExportRun::reportOutcome(outcome);
        QCOMPARE(fx.prompts.messages().size(), 1);
        const QString text = fx.prompts.messages().first();
        QVERIFY2(text.startsWith(QLatin1String("The recipient database could not be read (")),
                 qPrintable(text));
        QVERIFY(text.contains(QDir::toNativeSeparators(fx.fileName())));
        QVERIFY(text.endsWith(QStringLiteral("%1 recipients were read before the failure; the "
                                             "output file was left as it was before the export.")
                                  .arg(damaged.readable)));
        QCOMPARE(fx.prompts.asked().first().icon, MessageIcon::Exclamation);
    }

    // A stored order that is no list of the recipients' columns exports the group in
    // the database's order, and the completion box says why beside the count.
    void costlyOrderExportsUnorderedAndSaysWhy()
    {
        Fixture fx;
        {
            GroupDatabase db = OpenGroupDatabase();
            // A call of a function on two columns is an expression, not a list of columns, so it
            // is refused as an order.
            const qint64 id = fx.addGroup(db, QStringLiteral("Friends"),
                                          QStringLiteral("instr([G-Address1], [G-Address2])"));
            fx.addRecipients(db, id, 3);
        }
        ExportRun run;
        const ExportOutcome outcome = run.run(fx.choice());
        // The refused order is not a failure. The recipients are all written, and the outcome
        // carries the note on to reportOutcome.
        QCOMPARE(outcome.failure, ExportOutcome::Failure::None);
        QCOMPARE(fileBytes(fx.output()),
                 QByteArray("z0000@slow.test\r\nz0001@slow.test\r\nz0002@slow.test\r\n"));
        ExportRun::reportOutcome(outcome);
        // The note follows the count after a blank line, in the same box, so the user has one
        // message to close.
        QCOMPARE(fx.prompts.messages(),
                 QStringList("3 recipients exported successfully.\r\n\r\nThe stored order of "
                             "the group \"Friends\" cannot be used (it is not a list of the "
                             "recipients' columns). Its recipients are taken in the order of the "
                             "database."));
    }

    void missingGroupWritesAnEmptyFile()
    {
        Fixture fx;
        fx.friends();
        ExportChoice c = fx.choice();
        // Such a name can remain in a choice when the group is no longer in the database. Friends
        // has recipients, and none of them may get into the file.
        c.groupName = QStringLiteral("Gone");
        ExportRun run;
        const ExportOutcome outcome = run.run(c);
        QCOMPARE(outcome.failure, ExportOutcome::Failure::None);
        QCOMPARE(outcome.count, 0);
        // Checked apart from the size, because QFileInfo also gives 0 for a file that does not
        // exist.
        QVERIFY(QFileInfo::exists(fx.output()));
        QCOMPARE(QFileInfo(fx.output()).size(), 0);
    }
};

// Makes a QCoreApplication, so these tests run without a display; the scripted prompts take the
// place of message boxes.
QTEST_GUILESS_MAIN(ExportRunTest)
#include "tst_exportrun.moc"
