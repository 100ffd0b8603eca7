#include "transfer/ImportTextFile.h"

#include <array>
#include <cstring>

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

void AppendImportLine(QString *text, QByteArrayView bytes)
{
    if (IsValidUtf8(bytes)) {
        text->append(QString::fromUtf8(bytes));
        return;
    }
    const qsizetype at = text->size();
    text->resize(at + bytes.size());
    QChar *out = text->data() + at;
    for (const char byte : bytes)
        *out++ = QChar(Windows1252Character(static_cast<unsigned char>(byte)));
}

QString DecodeImportLine(QByteArrayView bytes)
{
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    QString text;
    AppendImportLine(&text, bytes);
    return text;
}

bool ImportByteSource::open(const QString &fileName)
{
    close();
    m_file.setFileName(fileName);
    return m_file.open(QIODevice::ReadOnly);
}

void ImportByteSource::close()
{
    m_file.close();
    m_kind = Kind::Bytes;
    m_decoder = QStringDecoder();
    m_raw.clear();
    m_started = false;
    m_failed = false;
    m_bytesRead = 0;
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
            return false;
        }
        m_bytesRead += got;
        QByteArrayView raw(m_raw.constData(), got);
        if (!m_started) {
            m_started = true;
            if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
                m_kind = Kind::Utf16;
                m_decoder = QStringDecoder(raw.startsWith("\xFF\xFE")
                                               ? QStringConverter::Utf16LE
                                               : QStringConverter::Utf16BE);
                raw = raw.sliced(2);
            } else if (raw.startsWith("\xEF\xBB\xBF")) {
                raw = raw.sliced(3);
            }
        }
        if (m_kind == Kind::Utf16) {
            const QString text = m_decoder(raw);
            *piece = text.toUtf8();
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
    if (!m_source.open(fileName))
        return false;
    // Whether the file holds a CR decides what a lone LF is, so the file is looked
    // through once first; a file with CR LF lines stops at its first line.
    bool carriageReturn = false;
    while (!carriageReturn && m_source.read(&m_piece))
        carriageReturn = m_piece.contains('\r');
    m_source.close();
    m_lineFeedEnds = !carriageReturn;
    return m_source.open(fileName);
}

void ImportLineReader::close()
{
    m_source.close();
    m_buffer.clear();
    m_piece.clear();
    m_pos = 0;
    m_end = false;
    m_lineFeedEnds = false;
    m_lineEnd = {};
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

bool ImportLineReader::readLine(QByteArray *line)
{
    if (!m_source.isOpen())
        return false;
    qsizetype searched = 0;  // bytes after m_pos already known to hold no line end
    for (;;) {
        const char *begin = m_buffer.constData() + m_pos;
        const qsizetype available = m_buffer.size() - m_pos;
        const char *end = begin + available;
        const char *hit = begin + searched;
        if (m_lineFeedEnds) {
            while (hit != end && *hit != '\r' && *hit != '\n')
                ++hit;
        } else if (hit != end) {
            const void *cr = std::memchr(hit, '\r', size_t(end - hit));
            hit = cr ? static_cast<const char *>(cr) : end;
        }
        const qsizetype length = hit - begin;
        if (length > MaxLineBytes || (length == MaxLineBytes && hit == end)) {
            setLine(line, begin, MaxLineBytes);
            m_pos += MaxLineBytes;
            m_lineEnd = {};
            return true;
        }
        // A CR that ends what has been read may have its LF in the next piece.
        const bool crAtEdge = hit != end && *hit == '\r' && hit + 1 == end && !m_end;
        if (hit != end && !crAtEdge) {
            setLine(line, begin, length);
            m_pos += length + 1;
            if (*hit == '\n') {
                m_lineEnd = "\n";
            } else if (m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n') {
                ++m_pos;
                m_lineEnd = "\r\n";
            } else {
                m_lineEnd = "\r";
            }
            return true;
        }
        searched = length;
        if (fill())
            continue;
        // The end of the file: what is left is the last line.
        if (m_buffer.size() - m_pos == 0)
            return false;
        if (crAtEdge)
            continue;  // m_end is set now, so the CR ends the line
        setLine(line, m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
        m_pos = m_buffer.size();
        m_lineEnd = {};
        return true;
    }
}

bool ImportRecordReader::open(const QString &fileName, QChar delimiter, bool quoted)
{
    // Every delimiter on offer is ASCII, the same byte in UTF-8 and Windows-1252.
    m_delimiter = delimiter.unicode() < 0x80 ? char(delimiter.unicode()) : '\t';
    m_quoted = quoted;
    return m_lines.open(fileName);
}

template<typename Take>
bool ImportRecordReader::next(Take take)
{
    if (!m_lines.readLine(&m_line))
        return false;
    enum class State { FieldStart, Unquoted, Quoted, QuoteSeen };
    State state = State::FieldStart;
    QByteArrayView before;
    qsizetype size = 0;
    for (;;) {
        take(QByteArrayView(m_line), before);
        if (!m_quoted)
            return true;
        for (const char c : std::as_const(m_line)) {
            switch (state) {
            case State::FieldStart:
                state = c == '"' ? State::Quoted
                                 : (c == m_delimiter ? State::FieldStart : State::Unquoted);
                break;
            case State::Unquoted:
                if (c == m_delimiter)
                    state = State::FieldStart;
                break;
            case State::Quoted:
                if (c == '"')
                    state = State::QuoteSeen;
                break;
            case State::QuoteSeen:
                state = c == '"' ? State::Quoted
                                 : (c == m_delimiter ? State::FieldStart : State::Unquoted);
                break;
            }
        }
        size += m_line.size() + before.size();
        // A line end inside quotation marks is the field's text.
        if (state != State::Quoted || size >= MaxRecordBytes)
            return true;
        before = m_lines.lineEnd();
        if (before.isEmpty() || !m_lines.readLine(&m_line))
            return true;
    }
}

bool ImportRecordReader::readRecord(QString *text)
{
    text->clear();
    return next([text](QByteArrayView line, QByteArrayView before) {
        if (before.isEmpty() && text->isEmpty()) {
            *text = DecodeImportLine(line);
            return;
        }
        text->append(QLatin1StringView(before));
        AppendImportLine(text, line);
    });
}

bool ImportRecordReader::readLineBytes(QByteArrayView *bytes)
{
    if (!m_lines.readLine(&m_line))
        return false;
    *bytes = m_line;
    return true;
}

bool ImportRecordReader::skipRecord()
{
    return next([](QByteArrayView, QByteArrayView) {});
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
        if (survey.lines % LinesPerStep == 0 && step && !step())
            return survey;
    }
    survey.bytes = reader.bytesRead();
    survey.readable = !reader.failed();
    return survey;
}
