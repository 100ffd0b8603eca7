#pragma once

#include "recipients/Windows1252.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <functional>

// How the bytes of a recipient file become text. A file that starts with a UTF-16
// byte-order mark (FF FE or FE FF, what spreadsheets save as "Unicode text") is read as
// UTF-16. Any other file is read a line at a time: a line that is valid UTF-8 is UTF-8,
// any other line is Windows-1252, the code page such files were written in on Windows,
// so that one stray byte spoils no more than its own line.

bool IsValidUtf8(QByteArrayView bytes);
// One line's text by the rule above (the bytes hold no line end).
QString DecodeImportLine(QByteArrayView bytes);
void AppendImportLine(QString *text, QByteArrayView bytes);

// The bytes of a recipient file, in pieces, as the readers below take them: a UTF-8
// byte-order mark is dropped, and a UTF-16 file comes out as UTF-8. Every piece is at
// most a bounded size, so nothing holds more of the file than one piece.
class ImportByteSource
{
public:
    bool open(const QString &fileName);
    // The next piece; false at the end of the file or when reading failed.
    bool read(QByteArray *piece);
    bool failed() const { return m_failed; }
    bool isOpen() const { return m_file.isOpen(); }
    // Bytes taken from the file so far (before any conversion).
    qint64 bytesRead() const { return m_bytesRead; }
    void close();

private:
    enum class Kind { Bytes, Utf16 };

    QFile m_file;
    Kind m_kind = Kind::Bytes;
    QStringDecoder m_decoder;
    QByteArray m_raw;
    bool m_started = false;
    bool m_failed = false;
    qint64 m_bytesRead = 0;
};

// Reads a recipient file a line at a time, holding no more of it than the line in
// hand. A line ends at CR LF or at CR alone; a line feed alone is text inside the line
// (contact lists put one inside a quoted street or note), except in a file that holds
// no CR at all, which was written on Linux and ends its lines with LF. The line end is
// not part of the line, and a last line without one still counts. A line longer than
// `MaxLineBytes` is cut there and goes on as the next line.
class ImportLineReader
{
public:
    static constexpr qsizetype MaxLineBytes = 1024 * 1024;

    bool open(const QString &fileName);
    // The next line's bytes; false at the end of the file or when reading failed.
    bool readLine(QByteArray *line);
    // How the last line read ended: CR LF, CR, LF, or nothing (end of file, a cut).
    QByteArrayView lineEnd() const { return m_lineEnd; }
    bool lineFeedEndsLines() const { return m_lineFeedEnds; }
    // Reading stopped on an error rather than at the end of the file.
    bool failed() const { return m_source.failed(); }
    qint64 bytesRead() const { return m_source.bytesRead(); }
    void close();

private:
    bool fill();

    ImportByteSource m_source;
    QByteArray m_buffer;
    QByteArray m_piece;
    qsizetype m_pos = 0;
    bool m_end = false;
    bool m_lineFeedEnds = false;
    QByteArrayView m_lineEnd;
};

// Reads a recipient file a record at a time. Without quotation a record is a line.
// With quotation (the "Input fields are enclosed in double quotation marks" option) a
// field that starts with a quotation mark runs to its closing one, and a line end
// inside it belongs to the field, so the record goes on over the next line; a record
// is bounded all the same, and one longer than `MaxRecordBytes` ends at its next line
// end.
class ImportRecordReader
{
public:
    static constexpr qsizetype MaxRecordBytes = 4 * 1024 * 1024;

    bool open(const QString &fileName, QChar delimiter, bool quoted);
    // The record's text: each of its lines decoded on its own, the line ends inside it
    // kept as they stand.
    bool readRecord(QString *text);
    // Steps over a record without decoding it (the count for the progress bar).
    bool skipRecord();
    // Without quotation, where a record is one line: its bytes as the file holds them,
    // not decoded, valid until the next read.
    bool readLineBytes(QByteArrayView *bytes);
    bool failed() const { return m_lines.failed(); }
    qint64 bytesRead() const { return m_lines.bytesRead(); }
    void close() { m_lines.close(); }

private:
    template<typename Take> bool next(Take take);

    ImportLineReader m_lines;
    QByteArray m_line;
    char m_delimiter = '\t';
    bool m_quoted = false;
};

// What the first reading of a file finds: how many records it has, and how many bytes
// were read. `readable` is false when it could not be opened or read to its end.
struct ImportFileSurvey
{
    qint64 lines = 0;
    qint64 bytes = 0;
    bool readable = false;
};

// Reads the whole file once; `step` (may be empty) is called every few thousand records
// so that a long file lets the window breathe, and returns false to stop early.
ImportFileSurvey SurveyImportFile(const QString &fileName, QChar delimiter = u'\t',
                                  bool quoted = false, const std::function<bool()> &step = {});
