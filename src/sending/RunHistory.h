#pragma once

#include <QDateTime>
#include <QString>

// The history pair of a sending run: its report ".txt" and its first message
// ".eml" in the data folder's "History" folder, under one base name of date,
// time and subject ("03-07-2024_14-05-09_Subject").
class RunHistory
{
public:
    // DataFolder followed by "History/".
    static QString folder();

    // Keeps a to z, A to Z, 0 to 9, blank and "-", in order; "No Subject" when
    // nothing is left. Never keeps "_", so a base name holds exactly two.
    static QString SubjectToFileName(const QString &subject);

    // The base (path without extension) for a run started at `when`: the first 64
    // kept characters of the subject. A pair of that name left by an earlier run
    // is never overwritten: the name then ends in "-2", "-3", ...
    static QString HistoryBase(const QString &folder, const QDateTime &when,
                               const QString &subject);

    // The report and one CR LF, UTF-8, replacing an existing file; false when it
    // cannot be written.
    static bool WriteReport(const QString &historyBase, const QString &report);

    // Whether a report file ends as a run ends it: the line that the run has been
    // completed, its counts after it, and the closing CR LF. A run killed half-way,
    // or whose disk filled up, leaves a report that stops before; read as whole it
    // would count as never sent everyone the run reached after the cut. False too
    // when the file cannot be read.
    static bool ReportIsWhole(const QString &reportPath);
};
