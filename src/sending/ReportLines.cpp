#include "sending/ReportLines.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>

namespace {

// Blocks read back and kept for the next paints: a screen of lines spans one or
// two.
constexpr size_t CachedBlocks = 4;
// A block that could not be read is tried again after this long, not on every
// paint.
constexpr qint64 RetryMs = 1000;

QString shown(const char *data, qsizetype size)
{
    QString line = QString::fromUtf8(data, size);
    line.remove(QLatin1Char('\r'));
    return line;
}

} // namespace

ReportLines::ReportLines(const Limits &limits)
    : m_limits(limits)
{
}

void ReportLines::clear()
{
    *this = ReportLines(m_limits);
}

void ReportLines::setFile(const QString &path)
{
    m_file = path;
    m_cache.clear();
}

void ReportLines::append(const QString &text)
{
    // A block shown just before its lines reached the file is tried again: the
    // report is written a recipient at a time, its lines here as they come.
    forgetFailures();
    // One encoder for the whole report, as the file's: a surrogate pair split
    // between two appends comes out as the same bytes here and there.
    const QByteArray bytes = m_encoder.encode(text);
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype from = 0;
    while (from < size) {
        const auto *end = static_cast<const char *>(std::memchr(data + from, '\n', size - from));
        if (!end) {
            m_open.bytes.append(data + from, size - from);
            break;
        }
        const qsizetype next = end - data + 1;
        m_open.bytes.append(data + from, next - from);
        from = next;
        ++m_lineEnds;
        if (qsizetype(m_open.starts.size()) >= m_limits.blockLines
            || m_open.bytes.size() >= m_limits.blockBytes)
            seal();
        else
            m_open.starts.push_back(quint32(m_open.bytes.size()));
    }
}

void ReportLines::seal()
{
    const qint64 size = m_open.bytes.size();
    const qint64 lines = qint64(m_open.starts.size());
    m_blocks.push_back(
        {m_openOffset, m_openFirstLine, size, lines, qHash(QByteArrayView(m_open.bytes))});
    m_keptBytes += size;
    m_kept.push_back(std::move(m_open));
    m_open = Lines();
    m_openOffset += size;
    m_openFirstLine += lines;
    while (m_kept.size() > 1 && m_keptBytes > m_limits.keptBytes) {
        m_keptBytes -= m_kept.front().bytes.size();
        m_kept.pop_front();
        ++m_firstKept;
    }
}

std::optional<ReportLines::Lines> ReportLines::readBlock(const Block &block) const
{
    if (m_file.isEmpty() || block.bytes > MaxReadBytes)
        return std::nullopt;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(block.offset))
        return std::nullopt;
    Lines lines;
    lines.bytes = file.read(block.bytes);
    // The file was changed or cut short since the lines were written: its bytes
    // are not shown as the report's.
    if (lines.bytes.size() != block.bytes || qHash(QByteArrayView(lines.bytes)) != block.hash)
        return std::nullopt;
    const char *data = lines.bytes.constData();
    for (qsizetype i = 0; i + 1 < lines.bytes.size(); ++i) {
        if (data[i] == '\n')
            lines.starts.push_back(quint32(i + 1));
    }
    if (qint64(lines.starts.size()) != block.lines)
        return std::nullopt;
    return lines;
}

void ReportLines::forgetFailures() const
{
    std::erase_if(m_cache, [](const Cached &c) { return !c.lines; });
}

const ReportLines::Lines *ReportLines::blockLines(qsizetype block) const
{
    if (block >= m_firstKept)
        return &m_kept[size_t(block - m_firstKept)];
    auto hit = std::find_if(m_cache.begin(), m_cache.end(),
                            [block](const Cached &c) { return c.block == block; });
    if (hit != m_cache.end() && !hit->lines && hit->age.hasExpired(RetryMs)) {
        m_cache.erase(hit);
        hit = m_cache.end();
    }
    if (hit == m_cache.end()) {
        if (m_cache.size() >= CachedBlocks)
            m_cache.erase(m_cache.begin());
        Cached read{block, readBlock(m_blocks[size_t(block)]), {}};
        read.age.start();
        m_cache.push_back(std::move(read));
    } else {
        std::rotate(hit, hit + 1, m_cache.end());
    }
    return m_cache.back().lines ? &*m_cache.back().lines : nullptr;
}

std::optional<QString> ReportLines::line(qint64 index) const
{
    if (index < 0 || index >= lineCount())
        return std::nullopt;
    if (index >= m_openFirstLine) {
        const size_t i = size_t(index - m_openFirstLine);
        const qsizetype start = m_open.starts[i];
        const qsizetype end =
            i + 1 < m_open.starts.size() ? m_open.starts[i + 1] - 1 : m_open.bytes.size();
        return shown(m_open.bytes.constData() + start, end - start);
    }
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                                        [](qint64 i, const Block &b) { return i < b.firstLine; });
    const qsizetype block = (after - m_blocks.begin()) - 1;
    const Lines *lines = blockLines(block);
    if (!lines)
        return std::nullopt;
    const size_t i = size_t(index - m_blocks[size_t(block)].firstLine);
    const qsizetype start = lines->starts[i];
    // Every line of a sealed block ends with its LF.
    const qsizetype end =
        (i + 1 < lines->starts.size() ? lines->starts[i + 1] : lines->bytes.size()) - 1;
    return shown(lines->bytes.constData() + start, end - start);
}

qint64 ReportLines::bytesAbout(qint64 first, qint64 last) const
{
    first = std::max<qint64>(first, 0);
    last = std::min(last, lineCount() - 1);
    if (first > last)
        return 0;
    const auto offsetOf = [this](qint64 index, bool end) -> qint64 {
        if (index >= m_openFirstLine)
            return end ? m_openOffset + m_open.bytes.size() : m_openOffset;
        const auto after =
            std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                             [](qint64 i, const Block &b) { return i < b.firstLine; });
        const Block &block = *(after - 1);
        return end ? block.offset + block.bytes : block.offset;
    };
    return offsetOf(last, true) - offsetOf(first, false);
}

std::optional<QString> ReportLines::text(qint64 first, qint64 last, qint64 maxBytes) const
{
    first = std::max<qint64>(first, 0);
    last = std::min(last, lineCount() - 1);
    QString text;
    if (first > last)
        return text;
    // A copy is worth another try at the file.
    forgetFailures();
    const qint64 about = bytesAbout(first, last);
    if (about > maxBytes)
        return std::nullopt;
    text.reserve(qsizetype(about));
    for (qint64 i = first; i <= last; ++i) {
        const std::optional<QString> one = line(i);
        if (!one)
            return std::nullopt;
        if (i > first)
            text += QLatin1Char('\n');
        text += *one;
    }
    return text;
}
