#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per data folder: a lock on a file in the data folder itself, and a
// local socket on which a later start asks the running copy to flash its window.
// The folder is what two copies must not share, whoever started them and from
// whichever session (su, ssh): a lock in a per-session folder let a copy from
// another session run on the same recipient database.
// The lock is the system's (flock): it goes with the process, however it ends, so
// nothing is written to the file and no stale lock is ever left to recognise.
// Unlike a search for a window title, no other program can block the start.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first on `dataFolder` (an existing folder): it
    // then listens for later starts. False when another copy runs on it: that copy
    // has been told to flash.
    bool acquire(const QString &dataFolder);

    // The lock file of a data folder.
    static QString lockFileName(const QString &dataFolder);

signals:
    // A later start asked to be noticed.
    void flashRequested();

private:
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
};
