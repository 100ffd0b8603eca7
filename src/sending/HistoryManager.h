#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the history window decides: the reports of past runs in the History
// folder, the row text of each, opening a run's report or first message with the
// desktop's program for it, and deleting the whole history.
class HistoryManager
{
public:
    // The History folder under DataFolder unless a folder is given.
    explicit HistoryManager(const QString &folder = QString());

    // Lists the folder's reports ("*.txt", hidden ones left out), the newest run
    // first by the date and time in its name; each becomes writable for its owner
    // again.
    void load();

    // HistoryFiles: the report file names; row n shows entry n - 1.
    const QStringList &files() const { return m_files; }
    int rowCount() const { return int(m_files.size()); }

    // Whether row n's report stops before the run's closing lines (the run was
    // killed, or its disk filled up).
    bool isIncomplete(int row) const { return m_incomplete.value(row - 1); }

    // "Date = mm-dd-yyyy  -  Time = hh-mm-ss - Subject = ..." from a report's name;
    // empty for a name without three "_"-separated pieces. A run's report that stops
    // short says so at the end.
    static QString rowText(const QString &fileName, bool incomplete = false);
    // The date and time a run's report is named after; invalid for another name.
    static QDateTime runTime(const QString &fileName);

    // Row numbers count from 1, as the grid's first column shows them. Without
    // rows nothing happens; a missing file gets its message.
    void openLog(int row) const;
    void openMessage(int row) const;
    // Asks first; true when the history was deleted and the window is to close.
    bool clearHistory() const;

    static constexpr char LogMissing[] = "Server Log is not available.";
    static constexpr char MessageMissing[] = "Original Message is not available.";
    static constexpr char IncompleteMark[] = "  -  Report incomplete";
    static constexpr char IncompleteTip[] =
        "The run did not finish writing this report (it was stopped, or the disk was full): "
        "recipients it reached after the report stops are not in it.";
    static constexpr char ClearQuestion[] = "Are you sure you want to delete your history?";

private:
    void open(int row, const QString &extension, const char *missing) const;

    QString m_folder;
    QStringList m_files;
    QList<bool> m_incomplete;
};
