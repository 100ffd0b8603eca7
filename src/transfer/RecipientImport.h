#pragma once

#include "recipients/RecipientColumns.h"
#include "transfer/ImportRun.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// What the import window's controls hold when Import is pressed.
struct ImportChoices
{
    QString fileName;
    int groupCount = 0;
    QString groupName;
    bool selectFields = false;
    QString delimiterName;
    bool quoted = false;
    // Per mapping list (record order): its number of entries and its text.
    std::array<int, RecipientColumnCount> mappingCounts{};
    std::array<QString, RecipientColumnCount> mappingTexts;
};

// What the "Import Recipients" window decides, apart from its widgets: the checks on
// Import, the opt-in confirmation, the run with its cancel question, the summary, the
// report and Get Data's mapping entries. It asks the user through the program's
// prompts; the window shows its signals.
class RecipientImport : public QObject
{
    Q_OBJECT
public:
    explicit RecipientImport(QObject *parent = nullptr);

    // The message of the first check that refuses the choices, empty when all pass.
    static QString refusal(const ImportChoices &choices);
    static ImportRequest request(const ImportChoices &choices);

    // Import: the checks, the confirmation, then the run and its summary. Sets
    // ImportDone once a confirmed run has ended, a cancelled one too.
    void import(const ImportChoices &choices);
    // A run goes on from DisableInputs to EnableInputs.
    bool isRunning() const { return m_running; }
    // Cancel or a close request during a run: asks, and a Yes stops the run before
    // its next record.
    void askToCancel();
    // Report: opens the last report with the desktop's program.
    static void showReport();

    // Get Data: "Ignore", then an entry per field of the file's first line (at most
    // eighteen); "Ignore" alone when the line gives no field or cannot be read.
    static QStringList mappingEntries(const QString &fileName, const QString &delimiterName,
                                      bool quoted);

    // How the run gives the event loop its turns (tests count or script them).
    void setYield(std::function<void()> yield) { m_yield = std::move(yield); }
    void setTimeSlice(int milliseconds) { m_timeSliceMs = milliseconds; }
    // The connection the runs use, opened when the window loads and kept while it is
    // open (see ImportRun::setConnection).
    void setConnection(const GroupDatabase &db) { m_db = db; }

signals:
    // DisableInputs (true) and EnableInputs (false).
    void runningChanged(bool running);
    void progressChanged(qint64 value, qint64 maximum);

private:
    bool m_running = false;
    ImportRun *m_run = nullptr;
    std::function<void()> m_yield;
    int m_timeSliceMs = 10;
    GroupDatabase m_db;
};
