#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringEncoder>

#include <deque>
#include <optional>
#include <vector>

// The lines of a run's report as the report box shows them, held without the
// report itself: the report of a million recipients is hundreds of megabytes,
// and it is on disk already, in the run's history file, byte for byte the UTF-8
// of what was appended. Only the latest lines stay here, in UTF-8; of the older
// ones a block index (where each block of lines begins in the file, and a hash
// of its bytes) is kept, and a block is read back from the file when it is
// looked at.
//
// A line ends at LF; a CR is part of the line's end and is not shown. The last
// line is the one still being written, empty after a final line end.
class ReportLines
{
public:
    // How the lines are cut into blocks and how much stays in memory; a test
    // makes them small to reach the file with a short report.
    struct Limits
    {
        int blockLines = 512;
        int blockBytes = 64 * 1024;
        qint64 keptBytes = 1024 * 1024;
        // The most a copy puts on the clipboard.
        qint64 copyBytes = 32 * 1024 * 1024;
    };

    ReportLines() = default;
    explicit ReportLines(const Limits &limits);

    const Limits &limits() const { return m_limits; }
    // Forgets every line and the file.
    void clear();
    // The file that holds, from its first byte, the UTF-8 of everything appended
    // since the last clear. Blocks no longer in memory are read back from it.
    void setFile(const QString &path);
    QString file() const { return m_file; }
    void append(const QString &text);

    qint64 lineCount() const { return m_lineEnds + 1; }
    // A line without its line end and its CRs; none when its block is no longer
    // in memory and the file does not hold it as it was written.
    std::optional<QString> line(qint64 index) const;
    // Lines first to last joined by LF, as a text box copies them; none when the
    // blocks that hold them are over `maxBytes` or a line cannot be read back.
    std::optional<QString> text(qint64 first, qint64 last, qint64 maxBytes) const;
    // The UTF-8 size of the blocks that hold lines first to last.
    qint64 bytesAbout(qint64 first, qint64 last) const;

    // A block longer than this (one very long line) is not read back.
    static constexpr qint64 MaxReadBytes = 16 * 1024 * 1024;

private:
    // The bytes of a block and where each of its lines starts in them.
    struct Lines
    {
        QByteArray bytes;
        std::vector<quint32> starts{0};
    };
    struct Block
    {
        qint64 offset;
        qint64 firstLine;
        qint64 bytes;
        qint64 lines;
        size_t hash;
    };
    struct Cached
    {
        qsizetype block;
        std::optional<Lines> lines;
        QElapsedTimer age;
    };

    void seal();
    void forgetFailures() const;
    const Lines *blockLines(qsizetype block) const;
    std::optional<Lines> readBlock(const Block &block) const;

    Limits m_limits;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QString m_file;
    qint64 m_lineEnds = 0;
    std::vector<Block> m_blocks; // every sealed block, in order
    std::deque<Lines> m_kept; // the lines of the last sealed blocks
    qsizetype m_firstKept = 0; // the block m_kept starts with
    qint64 m_keptBytes = 0;
    Lines m_open; // the block being written
    qint64 m_openOffset = 0;
    qint64 m_openFirstLine = 0;
    mutable std::vector<Cached> m_cache; // blocks read back, the latest last
};
