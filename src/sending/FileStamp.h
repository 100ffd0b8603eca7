#pragma once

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

    // The stamp of the file now; an empty stamp when it cannot be looked at.
    static FileStamp of(const QString &path);
    bool isValid() const { return size >= 0; }
    bool operator==(const FileStamp &) const = default;
};
