#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One running copy per user: a lock file in the user's runtime folder, and a local
// socket on which a later start asks the running copy to flash its window.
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
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
