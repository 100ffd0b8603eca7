#pragma once

#include <QFile>
#include <QString>

#include <string_view>

// What one import run counted. Each record raises exactly one of the counts.
struct ImportCounts
{
    qint64 added = 0;
    qint64 duplicates = 0;
    qint64 ignored = 0;
    // Records that passed every test but could not be stored.
    qint64 notAdded = 0;
};

// The import's record of what it did, "ReportButton.txt" in the program's private
// temporary folder: UTF-8 lines ending in CR LF, all but the last, written as the run
// goes and replaced by the next run.
class ImportReport
{
public:
    static QString fileName();
    // Deletes the previous report when it is an ordinary file.
    static void removePrevious();
    // True when there is a report to show.
    static bool exists();

    // Creates the file with its head lines; false when it cannot be written, and
    // every later call then writes nothing.
    bool create();
    // Records' lines in UTF-8, each with its CR LF: "Email Added : j@x.com\r\n".
    void recordLines(std::string_view lines);
    // The end lines: the size of the file processed, in bytes with the digit grouping
    // of the user's locale, and the counts; "Ignored" only for imports by fields, "Not
    // Added" only when there are such records, with why they could not be stored.
    // A report that could not be written whole is removed.
    void finish(qint64 processedBytes, const ImportCounts &counts, bool withIgnored,
                const QString &notAddedReason = QString());

private:
    void write(const QString &text);
    void write(std::string_view bytes);

    QFile m_file;
    bool m_writeFailed = false;
};
