#pragma once

#include <QByteArrayView>
#include <QString>

// A file written as work goes, for a record that must survive the program being
// killed: every piece is handed to the system at once (nothing waits in a buffer
// of the process) and every write is checked; `sync` puts what was handed over on
// the disk. After a failed write the file takes nothing more.
class StreamedFile
{
public:
    StreamedFile() = default;
    ~StreamedFile();
    StreamedFile(const StreamedFile &) = delete;
    StreamedFile &operator=(const StreamedFile &) = delete;

    // Creates the file, or empties an existing one.
    bool open(const QString &path);
    bool isOpen() const { return m_fd >= 0; }
    bool append(QByteArrayView bytes);
    bool sync();
    // Syncs and closes; false when any write, the sync or the close failed.
    bool close();

    bool failed() const { return !m_error.isEmpty(); }
    // The system's reason for the first failure.
    QString errorString() const { return m_error; }

private:
    void fail(int error);

    int m_fd = -1;
    QString m_error;
};
