#pragma once

#include <QHash>
#include <QString>

// Copies the content of one folder (files and subfolders) into another.
// Links are not followed and not copied: a message's work folder holds none.
class FolderCopy
{
public:
    enum class Conflict {
        Replace,    // a file of the same name is replaced; folders merge
        KeepBoth,   // an entry whose name is taken at the top level gets a free name
    };

    struct Result
    {
        bool ok = true;
        // Top-level names that had to change: source name -> name in the target.
        QHash<QString, QString> renamed;
    };

    // The target is created (owner-only) when missing.
    static Result copyContent(const QString &source, const QString &target, Conflict conflict);
};
