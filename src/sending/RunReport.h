#pragma once

#include "platform/StreamedFile.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringEncoder>

#include <functional>
#include <memory>

// Where a sending run's report is kept: in its history file, written as the run
// goes, so that a run killed half-way still leaves the record of every recipient
// handled, and so that the report of a million recipients never sits in memory.
// Only the text added since the last hand-over waits here (one recipient's lines);
// the window keeps what it shows itself.
//
// The file ends as the whole report in UTF-8 followed by one CR LF.
class RunReport
{
public:
    RunReport();
    ~RunReport();
    RunReport(const RunReport &) = delete;
    RunReport &operator=(const RunReport &) = delete;

    // The start of a run: forgets the last run's file; text added before `open`
    // waits for it.
    void clear();
    // Text of the report, CR LF line ends; kept until the next hand-over.
    void append(const QString &text);
    // Creates the report file (replacing one of that name) and hands over what
    // waits. Without a file the text is dropped at each hand-over: the run goes on.
    bool open(const QString &path);
    // Hands what waits to the file; has it synced when a second has passed since
    // the last sync, so that a power cut loses at most about a second. The sync
    // runs beside the caller: on a busy disk it takes long enough to freeze a window.
    void handOver();
    // Hands over what waits, ends the file with CR LF, syncs and closes it. False
    // when the file could not be written whole. `turn`, when given, is called every
    // few dozen milliseconds while the sync waits for the disk.
    bool finish(const std::function<void()> &turn = {});

    QString path() const { return m_path; }
    // Whether the file has missed anything so far (it did not open, a write or a
    // sync failed), and the system's reason for the first such failure.
    bool failed() const { return !failure().isEmpty(); }
    QString failure() const;
    // The report as handed to the file so far (without the closing CR LF), read
    // back from it; a text of the size of the file.
    QString readBack() const;

    static constexpr qint64 SyncIntervalMs = 1000;

private:
    enum class State { Waiting, Open, Dropping };

    class Syncer;

    State m_state = State::Waiting;
    std::unique_ptr<Syncer> m_syncer;
    QString m_pending;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    StreamedFile m_file;
    QString m_path;
    qint64 m_written = 0;
    QString m_syncFailure;
    QElapsedTimer m_sinceSync;
};
