#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// What the file system says of a file without reading it: which file it is, its
// size and when its bytes or its entry last changed. A run that wrote a file and
// finds the same stamp before the next write knows the file still holds those
// bytes, and need not write them again.
struct FileStamp
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    // When the stamp was taken, on the clock the file times come from.
    std::int64_t takenNs = 0;

    // The stamp of the file now; an empty stamp when it cannot be looked at.
    static FileStamp of(const QString &path);
    bool isValid() const { return size >= 0; }
    // The same file with the same size and times.
    bool operator==(const FileStamp &other) const;
    // File times advance in ticks of the kernel's clock: a second change within
    // the tick of the last one leaves the times as they were. A stamp taken a
    // little after the file's last change tells every later change; one taken
    // sooner does not.
    bool isSettled() const;

    static constexpr std::int64_t SettleNs = 50'000'000;
};

// A file this program wrote, its bytes and its stamp after the write: whether it
// still holds those bytes is told by the stamp alone once the stamp has settled,
// else by reading the file back.
class WrittenFile
{
public:
    // After a successful write of `bytes` to `path`.
    void remember(const QString &path, const QByteArray &bytes);
    void forget();

    const QString &path() const { return m_path; }
    const QByteArray &bytes() const { return m_bytes; }
    // True when the file at the remembered path still holds the bytes written.
    bool isIntact();

private:
    QString m_path;
    QByteArray m_bytes;
    FileStamp m_stamp;
};
