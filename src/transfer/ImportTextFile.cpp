#include "transfer/ImportTextFile.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
constexpr int LinesPerStep = 4096;

// Keeps the line's buffer from one line to the next.
void setLine(QByteArray *line, const char *data, qsizetype size)
{
    line->resize(size);
    if (size > 0)
        std::memcpy(line->data(), data, size_t(size));
}

} // namespace

bool IsValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = p + bytes.size();
    while (p != end) {
        // Most of a file is ASCII: eight bytes at a time where they are.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                low = 0xA0;  // no overlong forms
            else if (c == 0xED)
                high = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= more; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        p += more + 1;
    }
    return true;
}

QString DecodeImportLine(QByteArrayView bytes)
{
    if (IsValidUtf8(bytes))
        return Utf8Text(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(Windows1252Character(static_cast<unsigned char>(byte)));
    return text;
}

bool ImportByteSource::open(const QString &fileName)
{
    close();
    // A regular file only: a pipe would hold the window at its open, and a device
    // such as /dev/zero would never end. Opened without blocking and checked as
    // opened, so that nothing put in the file's place meanwhile gets through.
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// Whole UTF-16 units as UTF-8. A unit that is no character (half a surrogate pair
// alone, or the odd byte at the end of a file) is one replacement character: a
// field shows where its text could not be read, as no question mark would.
QByteArray ImportByteSource::utf8FromUtf16(QByteArrayView bytes)
{
    const qsizetype whole = bytes.size() & ~qsizetype(1);
    QString text = m_decoder(bytes.first(whole));
    if (whole < bytes.size())
        text += QChar(QChar::ReplacementCharacter);
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return utf8(text);
}

void ImportByteSource::close()
{
    m_file.close();
    m_raw.clear();
    startOver();
    m_bytesRead = 0;
    m_readBefore = 0;
}

bool ImportByteSource::rewind()
{
    // The file that was opened and judged, never another one under its name.
    if (!m_file.isOpen() || !m_file.seek(0)) {
        m_failed = true;
        return false;
    }
    m_readBefore = qMax(m_readBefore, m_bytesRead);
    m_bytesRead = 0;
    startOver();
    return true;
}

void ImportByteSource::startOver()
{
    m_kind = Kind::Bytes;
    m_decoder = QStringDecoder();
    m_bigEndian = false;
    m_carry.clear();
    m_started = false;
    m_failed = false;
}

bool ImportByteSource::read(QByteArray *piece)
{
    if (!m_file.isOpen())
        return false;
    for (;;) {
        m_raw.resize(ChunkSize);
        const qint64 got = m_file.read(m_raw.data(), ChunkSize);
        if (got <= 0) {
            m_failed = got < 0;
            // A file that ends inside a character: what is left of it is one
            // replacement character, so the loss shows in the field.
            if (m_failed || m_carry.isEmpty())
                return false;
            *piece = utf8FromUtf16(m_carry);
            m_carry.clear();
            return true;
        }
        m_bytesRead += got;
        QByteArrayView raw(m_raw.constData(), got);
        if (!m_started) {
            m_started = true;
            if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
                m_kind = Kind::Utf16;
                m_bigEndian = raw.startsWith("\xFE\xFF");
                m_decoder = QStringDecoder(m_bigEndian ? QStringConverter::Utf16BE
                                                       : QStringConverter::Utf16LE,
                                           QStringConverter::Flag::Stateless);
                raw = raw.sliced(2);
            } else if (raw.startsWith("\xEF\xBB\xBF")) {
                raw = raw.sliced(3);
            }
        }
        if (m_kind == Kind::Utf16) {
            // A piece may end inside a character: in its first byte, or after the
            // first half of a surrogate pair. That much waits for the next piece.
            m_carry += raw;
            qsizetype whole = m_carry.size() & ~qsizetype(1);
            if (whole >= 2) {
                const auto *last = reinterpret_cast<const uchar *>(m_carry.constData() + whole - 2);
                const char16_t unit = m_bigEndian ? char16_t(last[0] << 8 | last[1])
                                                  : char16_t(last[1] << 8 | last[0]);
                if (QChar::isHighSurrogate(unit))
                    whole -= 2;
            }
            *piece = utf8FromUtf16(QByteArrayView(m_carry).first(whole));
            m_carry.remove(0, whole);
        } else {
            piece->resize(raw.size());
            if (!raw.isEmpty())
                std::memcpy(piece->data(), raw.data(), size_t(raw.size()));
        }
        if (!piece->isEmpty())
            return true;
    }
}

bool ImportLineReader::open(const QString &fileName)
{
    close();
    return m_source.open(fileName);
}

void ImportLineReader::close()
{
    m_source.close();
    m_piece.clear();
    startOver();
}

void ImportLineReader::startOver()
{
    m_buffer.clear();
    m_pos = 0;
    m_end = false;
    m_overlong = false;
    m_number = 0;
    m_lineEnd = {};
    m_again.clear();
}

void ImportLineReader::unread(std::deque<Line> lines)
{
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        m_again.push_front(std::move(*line));
}

bool ImportLineReader::rewindTo(qint64 lineNumber)
{
    startOver();
    if (!m_source.rewind()) {
        m_end = true;
        return false;
    }
    QByteArray skipped;
    while (m_number < lineNumber)
        if (!readLine(&skipped))
            return false;
    return true;
}

bool ImportLineReader::fill()
{
    if (m_end)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    if (!m_source.read(&m_piece)) {
        m_end = true;
        return false;
    }
    m_buffer += m_piece;
    return true;
}

bool ImportLineReader::readLine(QByteArray *line, const Scan &scan)
{
    if (!m_again.empty()) {
        Line &again = m_again.front();
        *line = std::move(again.bytes);
        m_lineEnd = again.end;
        m_overlong = false;
        m_number = again.number;
        m_again.pop_front();
        if (scan)
            scan(*line);
        return true;
    }
    if (!m_source.isOpen())
        return false;
    m_overlong = false;
    qsizetype searched = 0;  // bytes after m_pos already known to hold no line end
    for (;;) {
        const char *begin = m_buffer.constData() + m_pos;
        const char *end = m_buffer.constData() + m_buffer.size();
        const char *hit = begin + searched;
        while (hit != end && *hit != '\r' && *hit != '\n')
            ++hit;
        const qsizetype length = hit - begin;
        if (!m_overlong && length > MaxLineBytes) {
            // The start is kept up to the bound, never cutting a UTF-8 character.
            qsizetype cut = MaxLineBytes;
            for (int back = 0; back < 3 && cut > 0
                               && (static_cast<unsigned char>(begin[cut]) & 0xC0) == 0x80;
                 ++back)
                --cut;
            if ((static_cast<unsigned char>(begin[cut]) & 0xC0) != 0x80)
                setLine(line, begin, cut);
            else
                setLine(line, begin, MaxLineBytes);  // no UTF-8 here: any cut will do
            m_overlong = true;
        }
        // A CR that ends what has been read may have its LF in the next piece.
        const bool crAtEdge = hit != end && *hit == '\r' && hit + 1 == end && !m_end;
        // The dropped part of an overlong line is still shown, a quotation mark in it
        // may close a field.
        if (m_overlong && scan)
            scan(QByteArrayView(begin, length));
        if (hit != end && !crAtEdge) {
            if (!m_overlong) {
                setLine(line, begin, length);
                if (scan)
                    scan(*line);
            }
            m_pos += length + 1;
            if (*hit == '\n') {
                m_lineEnd = "\n";
            } else if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n') {
                ++m_pos;
                m_lineEnd = "\r\n";
            } else {
                m_lineEnd = "\r";
            }
            ++m_number;
            return true;
        }
        if (m_overlong) {
            // The rest of an overlong line is read and dropped.
            m_pos += length;
            searched = 0;
        } else {
            searched = length;
        }
        if (fill())
            continue;
        // The end of the file: what is left is the last line.
        if (crAtEdge)
            continue;  // m_end is set now, so the CR ends the line
        if (!m_overlong && m_buffer.size() - m_pos == 0)
            return false;
        if (!m_overlong) {
            setLine(line, m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
            if (scan)
                scan(*line);
        }
        m_pos = m_buffer.size();
        m_lineEnd = {};
        ++m_number;
        return true;
    }
}

bool ImportRecordReader::open(const QString &fileName, QChar delimiter, bool quoted)
{
    // Every delimiter on offer is ASCII, the same byte in UTF-8 and Windows-1252.
    m_delimiter = delimiter.unicode() < 0x80 ? char(delimiter.unicode()) : '\t';
    m_quoted = quoted;
    m_flaw = Flaw::None;
    m_lineNumber = 0;
    m_lastLineNumber = 0;
    m_stopLineNumber = 0;
    m_openToEnd = false;
    m_held.clear();
    return m_lines.open(fileName);
}

namespace {

enum class QuoteState { FieldStart, Unquoted, Quoted, QuoteSeen };

// Where a quoted reading of the line leaves the record, from `state` at its start.
// Blanks before a field's quotation mark are not part of it (unless the blank is the
// delimiter), as SplitImportLine reads them.
QuoteState scanQuotes(QByteArrayView line, QuoteState state, char delimiter)
{
    for (const char c : line) {
        switch (state) {
        case QuoteState::FieldStart:
            if (c == '"')
                state = QuoteState::Quoted;
            else if (c == delimiter || c == ' ')
                state = QuoteState::FieldStart;
            else
                state = QuoteState::Unquoted;
            break;
        case QuoteState::Unquoted:
            if (c == delimiter)
                state = QuoteState::FieldStart;
            break;
        case QuoteState::Quoted:
            if (c == '"')
                state = QuoteState::QuoteSeen;
            break;
        case QuoteState::QuoteSeen:
            state = c == '"' ? QuoteState::Quoted
                             : (c == delimiter ? QuoteState::FieldStart : QuoteState::Unquoted);
            break;
        }
    }
    return state;
}

} // namespace

bool ImportRecordReader::next()
{
    m_flaw = Flaw::None;
    QuoteState state = QuoteState::FieldStart;
    ImportLineReader::Scan scan;
    if (m_quoted)
        scan = [this, &state](QByteArrayView bytes) {
            state = scanQuotes(bytes, state, m_delimiter);
        };
    if (!m_lines.readLine(&m_line, scan))
        return false;
    m_lineNumber = m_lines.lineNumber();
    m_lastLineNumber = m_lineNumber;
    m_stopLineNumber = 0;
    m_bytes = m_line;
    const bool overlong = m_lines.overlong();
    if (overlong)
        m_stopLineNumber = m_lineNumber;
    if (state != QuoteState::Quoted) {
        if (overlong)
            m_flaw = Flaw::Overlong;
        return true;
    }
    if (m_openToEnd) {
        // Open at its line end, as the field found open to the end of the file was
        // there: from here on both read alike, so this one never closes either.
        m_flaw = Flaw::Unclosed;
        return true;
    }
    // A line end inside quotation marks is the field's text. The lines after the first
    // are kept while the record is within its bound, to be read again as lines of their
    // own if the mark is never closed; past the bound the record is only read on, so
    // that none of its lines is ever taken for a record.
    Flaw tooLong = overlong ? Flaw::Overlong : Flaw::None;
    m_record = m_line;
    m_held.clear();
    for (;;) {
        const QByteArrayView end = m_lines.lineEnd();
        ImportLineReader::Line line;
        if (end.isEmpty() || !m_lines.readLine(&line.bytes, scan))
            break;
        line.end = m_lines.lineEnd();
        line.number = m_lines.lineNumber();
        m_lastLineNumber = line.number;
        if (tooLong == Flaw::None) {
            if (m_lines.overlong()
                || m_record.size() + end.size() + line.bytes.size() > MaxRecordBytes) {
                tooLong = m_lines.overlong() ? Flaw::Overlong : Flaw::TooLong;
                m_stopLineNumber = line.number;
                m_held.clear();
                m_record.clear();
            } else {
                m_record += end;
                m_record += line.bytes;
                m_held.push_back(std::move(line));
            }
        }
        if (state != QuoteState::Quoted) {
            m_held.clear();
            m_flaw = tooLong;
            if (tooLong == Flaw::None)
                m_bytes = m_record;
            return true;
        }
    }
    // Never closed: the first line alone, then the lines after it as they came.
    m_flaw = Flaw::Unclosed;
    m_openToEnd = true;
    m_lastLineNumber = m_lineNumber;
    m_stopLineNumber = 0;
    if (tooLong == Flaw::None)
        m_lines.unread(std::move(m_held));
    else if (!m_lines.failed())
        m_lines.rewindTo(m_lineNumber);
    m_held.clear();
    return true;
}

bool ImportRecordReader::readRecord(QString *text)
{
    if (!next())
        return false;
    *text = DecodeImportLine(m_bytes);
    return true;
}

bool ImportRecordReader::readLineBytes(QByteArrayView *bytes)
{
    if (!next())
        return false;
    *bytes = m_bytes;
    return true;
}

bool ImportRecordReader::skipRecord()
{
    return next();
}

ImportFileSurvey SurveyImportFile(const QString &fileName, QChar delimiter, bool quoted,
                                  const std::function<bool()> &step)
{
    ImportFileSurvey survey;
    ImportRecordReader reader;
    if (!reader.open(fileName, delimiter, quoted))
        return survey;
    while (reader.skipRecord()) {
        ++survey.lines;
        if (survey.lines % LinesPerStep == 0 && step && !step()) {
            survey.bytes = reader.bytesRead();
            return survey;
        }
    }
    survey.bytes = reader.bytesRead();
    survey.readable = !reader.failed();
    return survey;
}
