#pragma once

#include <QByteArray>
#include <QString>

// One part of a loaded message: a file attachment or a part of the body.
class MessageAttachment
{
public:
    enum Kind { FileAttachment = 2, BodyPart = 256 };

    int Kind = FileAttachment;
    // A plain file name (no folder), unique within its message.
    QString FileName;
    QString ContentType;   // "image/png"
    QString ContentId;     // without angle brackets; "" when the part has none

    // Writes the decoded content to `path`, replacing a file of that name.
    // 0 when written, else the load status "File IO error" (258). `flags` is not used.
    // The name comes from the message: a symbolic link of that name is never
    // written through; the save fails and the link's target stays as it was.
    int SaveAs(const QString &path, int flags = 1) const;
    // Writes the content as a new file at `path`, which must be free (258 when
    // anything of that name is there), without syncing it: for many files written
    // into one folder that is synced once after them (FileSave::FolderSync).
    int SaveAsNew(const QString &path) const;
    QByteArray content() const { return m_content; }
    void setContent(const QByteArray &content) { m_content = content; }

private:
    QByteArray m_content;
};
