#include "transfer/ImportTextFile.h"

#include <array>
#include <cstring>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
constexpr int LinesPerStep = 4096;

// Windows-1252 where it differs from Latin-1 (0x80 to 0x9F); the five unassigned bytes
// keep their Latin-1 control characters, as Windows itself reads them.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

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

QString DecodeImportText(QByteArrayView bytes, ImportEncoding encoding)
{
    if (encoding == ImportEncoding::Utf8)
        return QString::fromUtf8(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        *out++ = (c >= 0x80 && c <= 0x9F) ? QChar(Windows1252High[c - 0x80]) : QChar(c);
    }
    return text;
}

bool ImportLineReader::open(const QString &fileName)
{
    close();
    m_file.setFileName(fileName);
    return m_file.open(QIODevice::ReadOnly);
}

void ImportLineReader::close()
{
    m_file.close();
    m_buffer.clear();
    m_pos = 0;
    m_end = false;
    m_failed = false;
    m_started = false;
}

bool ImportLineReader::fill()
{
    if (m_end)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + ChunkSize);
    const qint64 got = m_file.read(m_buffer.data() + kept, ChunkSize);
    m_buffer.resize(kept + qMax<qint64>(got, 0));
    if (got <= 0) {
        m_failed = got < 0;
        m_end = true;
        return false;
    }
    if (!m_started) {
        m_started = true;
        if (m_buffer.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }
    return true;
}

bool ImportLineReader::readLine(QByteArray *line)
{
    if (!m_file.isOpen())
        return false;
    qsizetype searched = 0;  // bytes after m_pos already known to hold no line end
    for (;;) {
        const char *begin = m_buffer.constData() + m_pos;
        const qsizetype available = m_buffer.size() - m_pos;
        const char *end = begin + available;
        const char *hit = begin + searched;
        while (hit != end && *hit != '\r' && *hit != '\n')
            ++hit;
        // A CR that ends what has been read may have its LF in the next piece.
        const bool crAtEdge = hit != end && *hit == '\r' && hit + 1 == end && !m_end;
        if (hit != end && !crAtEdge) {
            const qsizetype length = hit - begin;
            setLine(line, begin, length);
            m_pos += length + 1;
            if (*hit == '\r' && m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n')
                ++m_pos;
            return true;
        }
        searched = hit - begin;
        if (fill())
            continue;
        // The end of the file: what is left is the last line.
        if (m_buffer.size() - m_pos == 0)
            return false;
        if (crAtEdge)
            continue;  // m_end is set now, so the CR ends the line
        setLine(line, m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
        m_pos = m_buffer.size();
        return true;
    }
}

ImportFileSurvey SurveyImportFile(const QString &fileName, const std::function<bool()> &step)
{
    ImportFileSurvey survey;
    ImportLineReader reader;
    if (!reader.open(fileName))
        return survey;
    bool utf8 = true;
    QByteArray line;
    while (reader.readLine(&line)) {
        ++survey.lines;
        if (utf8)
            utf8 = IsValidUtf8(line);
        if (survey.lines % LinesPerStep == 0 && step && !step())
            return survey;
    }
    survey.readable = !reader.failed();
    survey.encoding = utf8 ? ImportEncoding::Utf8 : ImportEncoding::Windows1252;
    return survey;
}
