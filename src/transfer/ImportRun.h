#pragma once

#include "recipients/GroupDatabase.h"
#include "recipients/RecipientColumns.h"
#include "recipients/RecipientInserter.h"
#include "transfer/ImportReport.h"

#include <QByteArrayView>
#include <QChar>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class WalCheckpointer;

// The two kinds of import: every address found anywhere in the file, or one
// recipient per line with its fields mapped onto the record.
enum class ImportMode { OnlyEmailAddress, SelectFields };

// What the import window hands to a run.
struct ImportRequest
{
    QString fileName;
    QString groupName;
    ImportMode mode = ImportMode::OnlyEmailAddress;
    QChar delimiter = u'\t';
    bool quoted = false;
    // Per record column, the field of a line that fills it (from 1); 0 for none.
    std::array<int, RecipientColumnCount> fieldNumbers{};
};

// One import of recipients from a text file into a group: the file is read twice,
// once to count for the progress bar and once to import, each time as a stream, so
// memory does not grow with the file. Each record is looked up in the group and
// added when new; "ReportButton.txt" tells what became of every record.
//
// The run holds the caller's thread. Between records it hands the event loop a turn
// through the yield callback whenever a time slice has passed, so the window stays
// responsive; a cancel requested during a turn stops it before the next record, and
// everything imported until then is kept.
class ImportRun : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        Completed,
        Cancelled,
        // The file could not be opened or read to its end; the report ends normally.
        FileUnreadable,
        // Nothing was done and no report was written.
        NoDatabase,
        NoGroup,
    };

    explicit ImportRun(ImportRequest request, QObject *parent = nullptr);
    ~ImportRun() override;

    void setYield(std::function<void()> yield) { m_yield = std::move(yield); }
    // How long the run may work between two turns of the event loop; 0 gives a turn
    // after every record.
    void setTimeSlice(int milliseconds) { m_timeSliceMs = milliseconds; }
    // Records stored per transaction; a cancel or the end commits the rest. A commit
    // holds the thread, so a batch is kept small enough not to freeze the window.
    void setRecordsPerCommit(int records) { m_recordsPerCommit = qMax(1, records); }
    // How many pages the write-ahead log may hold before the run lets the copy into
    // the database file catch up (about 16 MB by default).
    void setMaxLogFrames(int frames) { m_maxLogFrames = qMax(1, frames); }
    // A connection opened beforehand (the window opens one when it loads, so that the
    // key derivation does not freeze a running import); without one the run opens its own.
    void setConnection(const GroupDatabase &db) { m_db = db; }
    // After NoDatabase: the message that names the file and the system's reason.
    QString databaseFailure() const { return m_databaseFailure; }

    // CancelRequested: the run stops before its next record.
    void requestCancel() { m_cancelRequested = true; }
    bool cancelRequested() const { return m_cancelRequested; }

    Result run();

    const ImportCounts &counts() const { return m_counts; }
    // "Only Email Address": the file held no address at all.
    bool noAddressFound() const { return m_noAddressFound; }
    // The file ended before the size it had when it was counted: it shrank (or was
    // replaced) during the run, and the records of its lost part were not imported.
    bool fileEndedShort() const { return m_bytesRead < m_bytesCounted; }
    qint64 bytesCounted() const { return m_bytesCounted; }
    qint64 bytesRead() const { return m_bytesRead; }
    qint64 progressValue() const { return m_progressValue; }
    // Why records could not be stored (the system's reason where there is one), empty
    // when every one was.
    QString storeFailure() const { return m_storeFailure; }
    qint64 progressMaximum() const { return m_progressMaximum; }

signals:
    void progressChanged(qint64 value, qint64 maximum);

private:
    enum class Outcome { Added, Duplicated, Ignored, NotAdded };
    struct HeldLine
    {
        Outcome outcome;
        // Where its value ends in m_heldValues (it starts where the one before ends).
        size_t end;
    };

    bool importAddresses();
    bool importFields();
    void addRecipient(const QString &email, const QStringList &fields);
    void importUtf8Line(QByteArrayView line, char delimiter);
    // The value as UTF-8, as the report writes it.
    void recordStored(RecipientInserter::Result result, QByteArrayView email);
    void recordOutcome(Outcome outcome, QByteArrayView value);
    bool recordDone();
    void turn();
    void setMaximum(qint64 maximum);
    void beginBatch();
    void commitBatch();
    void batchLost();
    void writeHeldLines();

    ImportRequest m_request;
    std::function<void()> m_yield;
    int m_timeSliceMs = 10;
    int m_recordsPerCommit = 2000;
    bool m_cancelRequested = false;

    GroupDatabase m_db;
    QString m_databaseFailure;
    qint64 m_groupId = 0;
    ImportReport m_report;
    ImportCounts m_counts;
    qint64 m_progressValue = 0;
    qint64 m_progressMaximum = 1;
    QElapsedTimer m_slice;

    // The lines of the records in the open transaction: they reach the report once it
    // is committed, so a record is never reported added unless it was stored.
    bool m_inBatch = false;
    int m_batchRecords = 0;
    std::vector<HeldLine> m_held;
    std::string m_heldValues;
    std::string m_lines;

    std::unique_ptr<RecipientInserter> m_inserter;
    std::vector<QByteArrayView> m_lineFields;
    bool m_noAddressFound = false;
    qint64 m_bytesCounted = 0;
    qint64 m_bytesRead = 0;
    QString m_storeFailure;
    // The database was held by another connection past the one wait: the run stopped.
    bool m_databaseHeld = false;

    std::unique_ptr<WalCheckpointer> m_checkpointer;
    int m_logFrames = 0;
    // Each catch-up waits for the copy's last pass and its two disk syncs (50 ms and
    // more on a busy disk), so the log is let grow to about 16 MB of 1 KB pages first.
    int m_maxLogFrames = 16000;
};
