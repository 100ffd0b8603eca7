#pragma once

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

    // Lists the folder's reports ("*.txt", hidden ones left out) in the order the
    // file system gives them; each becomes writable for its owner again.
    void load();

    // HistoryFiles: the report file names; row n shows entry n - 1.
    const QStringList &files() const { return m_files; }
    int rowCount() const { return int(m_files.size()); }

    // "Date = mm-dd-yyyy  -  Time = hh-mm-ss - Subject = ..." from a report's name;
    // empty for a name without three "_"-separated pieces.
    static QString rowText(const QString &fileName);

    // Row numbers count from 1, as the grid's first column shows them. Without
    // rows nothing happens; a missing file gets its message.
    void openLog(int row) const;
    void openMessage(int row) const;
    // Asks first; true when the history was deleted and the window is to close.
    bool clearHistory() const;

    static constexpr char LogMissing[] = "Server Log is not available.";
    static constexpr char MessageMissing[] = "Original Message is not available.";
    static constexpr char ClearQuestion[] = "Are you sure you want to delete your history?";

private:
    void open(int row, const QString &extension, const char *missing) const;

    QString m_folder;
    QStringList m_files;
};
