#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user: a lock on a file in the user's runtime folder, and a
// local socket on which a later start asks the running copy to flash its window.
// The lock is the system's (flock): it goes with the process, however it ends, so
// nothing is written to the file and no stale lock is ever left to recognise.
// Unlike a search for a window title, no other program can block the start.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `key` names the lock and the socket; tests pass their own.
    explicit SingleInstance(const QString &key = QStringLiteral("Postrider Lindel"),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first: it then listens for later starts.
    // False when another copy runs: that copy has been told to flash.
    bool acquire();

    QString lockFileName() const { return m_lockFileName; }

signals:
    // A later start asked to be noticed.
    void flashRequested();

private:
    QString serverName() const;

    QString m_key;
    QString m_lockFileName;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
};
