#pragma once

#include "recipients/Utf8Text.h"
#include "recipients/Windows1252.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <functional>

#include <deque>

// How the bytes of a recipient file become text. A file that starts with a UTF-16
// byte-order mark (FF FE or FE FF, what spreadsheets save as "Unicode text") is read as
// UTF-16. Any other file is read a record at a time: a record that is valid UTF-8 is
// UTF-8, any other record is Windows-1252, the code page such files were written in on
// Windows, so that one stray byte spoils no more than its own record, and a record of
// several lines (a quoted field with line breaks) is never read half one way and half
// the other.

bool IsValidUtf8(QByteArrayView bytes);
// UTF-8 as text is Utf8Text (recipients/Utf8Text.h); the file's own byte-order mark
// is gone before any line is read.

// One record's text by the rule above (the bytes hold no line end, or only those inside
// a quoted field).
QString DecodeImportLine(QByteArrayView bytes);

// The bytes of a recipient file, in pieces, as the readers below take them: a UTF-8
// byte-order mark is dropped, and a UTF-16 file comes out as UTF-8. Every piece is at
// most a bounded size, so nothing holds more of the file than one piece. A UTF-16
// character is never cut between two pieces; what cannot be read as UTF-16 (a lone
// half of a surrogate pair, an odd last byte) becomes U+FFFD.
class ImportByteSource
{
public:
    bool open(const QString &fileName);
    // The next piece; false at the end of the file or when reading failed.
    bool read(QByteArray *piece);
    bool failed() const { return m_failed; }
    bool isOpen() const { return m_file.isOpen(); }
    // Bytes taken from the file so far (before any conversion); a part read again
    // after `rewind` is not counted twice.
    qint64 bytesRead() const { return qMax(m_bytesRead, m_readBefore); }
    // Reads the same open file again from its start.
    bool rewind();
    void close();

private:
    enum class Kind { Bytes, Utf16 };

    QByteArray utf8FromUtf16(QByteArrayView bytes);
    // Back to how reading starts: no byte-order mark seen, nothing carried.
    void startOver();

    QFile m_file;
    Kind m_kind = Kind::Bytes;
    QStringDecoder m_decoder;
    bool m_bigEndian = false;
    QByteArray m_raw;
    // UTF-16 bytes held for the next piece: an odd byte, a surrogate pair's first half.
    QByteArray m_carry;
    bool m_started = false;
    bool m_failed = false;
    qint64 m_bytesRead = 0;
    qint64 m_readBefore = 0;
};

// Reads a recipient file a line at a time, holding no more of it than the line in
// hand. CR LF, CR alone and LF alone each end a line, decided line by line, so that a
// stray CR in a file of LF lines (or the reverse) ends one line and merges none. The
// line end is not part of the line, and a last line without one still counts. A line
// longer than `MaxLineBytes` is still one line: its start up to the bound (cut before
// a UTF-8 character that the bound would split) is kept, the rest is read to the line
// end and dropped, and `overlong()` says so.
class ImportLineReader
{
public:
    static constexpr qsizetype MaxLineBytes = 1024 * 1024;

    // Is shown every byte of a line in order, also the dropped part of an overlong one.
    using Scan = std::function<void(QByteArrayView bytes)>;

    struct Line
    {
        QByteArray bytes;
        QByteArrayView end;   // an overlong line is never held to be read again
        qint64 number = 0;
    };

    bool open(const QString &fileName);
    // The next line's bytes; false at the end of the file or when reading failed.
    bool readLine(QByteArray *line, const Scan &scan = {});
    // How the last line read ended: CR LF, CR, LF, or nothing (the end of the file).
    QByteArrayView lineEnd() const { return m_lineEnd; }
    // The last line read was longer than MaxLineBytes and holds only its start.
    bool overlong() const { return m_overlong; }
    // The number of the last line read, counted from 1.
    qint64 lineNumber() const { return m_number; }
    // Lines to be read again before the rest of the file, the first of them next.
    void unread(std::deque<Line> lines);
    // Reads the file again from the line after `lineNumber`; false when it cannot.
    bool rewindTo(qint64 lineNumber);
    // Reading stopped on an error rather than at the end of the file.
    bool failed() const { return m_source.failed(); }
    qint64 bytesRead() const { return m_source.bytesRead(); }
    void close();

private:
    bool fill();
    // Back to the first line: nothing buffered, nothing to read again.
    void startOver();

    ImportByteSource m_source;
    QByteArray m_buffer;
    QByteArray m_piece;
    qsizetype m_pos = 0;
    bool m_end = false;
    bool m_overlong = false;
    qint64 m_number = 0;
    QByteArrayView m_lineEnd;
    std::deque<Line> m_again;
};

// Reads a recipient file a record at a time. Without quotation a record is a line.
// With quotation (the "Input fields are enclosed in double quotation marks" option) a
// field that starts with a quotation mark (after blanks) runs to its closing one, and a
// line end inside it belongs to the field, so the record goes on over the next lines.
// A record holding a line longer than the line bound is overlong, one longer than
// `MaxRecordBytes` too long: it is still read to its closing quotation mark, without
// being kept, and is one record to be reported rather than stored. A quoted field still
// open at the end of the file is unclosed: the record is its first line alone, and
// reading goes on with the line after that one; a record that starts later and goes
// past its first line would then run to the end of the file in the same way, so it is
// unclosed at once, and the file is read in linear time.
class ImportRecordReader
{
public:
    static constexpr qsizetype MaxRecordBytes = 4 * 1024 * 1024;

    enum class Flaw { None, Overlong, TooLong, Unclosed };

    bool open(const QString &fileName, QChar delimiter, bool quoted);
    // The record's text, decoded as a whole, the line ends inside it kept as they stand.
    bool readRecord(QString *text);
    // Steps over a record without decoding it (the first reading).
    bool skipRecord();
    // Without quotation, where a record is one line: its bytes as the file holds them,
    // not decoded, valid until the next read.
    bool readLineBytes(QByteArrayView *bytes);
    // What is wrong with the last record read, and the number of its first line.
    Flaw flaw() const { return m_flaw; }
    qint64 lineNumber() const { return m_lineNumber; }
    // The number of its last line, and for an overlong or too long record the line
    // where it stopped being kept.
    qint64 lastLineNumber() const { return m_lastLineNumber; }
    qint64 stopLineNumber() const { return m_stopLineNumber; }
    bool failed() const { return m_lines.failed(); }
    qint64 bytesRead() const { return m_lines.bytesRead(); }
    void close() { m_lines.close(); }

private:
    bool next();

    ImportLineReader m_lines;
    QByteArray m_line;
    QByteArray m_record;
    QByteArrayView m_bytes;
    std::deque<ImportLineReader::Line> m_held;
    char m_delimiter = '\t';
    bool m_quoted = false;
    Flaw m_flaw = Flaw::None;
    qint64 m_lineNumber = 0;
    qint64 m_lastLineNumber = 0;
    qint64 m_stopLineNumber = 0;
    // A quoted field was found open to the end of the file.
    bool m_openToEnd = false;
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
