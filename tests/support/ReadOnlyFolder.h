#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// Makes a folder one that nothing can be written into, as a full disk or a read-only
// medium does, for as long as the object lives. Permissions do not stop root (as the
// tests run in CI), so for root the folder is mounted over itself read-only, in a mount
// namespace of this test thread's own; for anyone else its permissions are taken away.
// ok() is false when neither works here: the test then skips.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(folder)
    {
        const QByteArray path = QFile::encodeName(folder);
        if (geteuid() != 0) {
            m_permissions = QFile::permissions(folder);
            m_changed = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        } else if (unshare(CLONE_NEWNS) == 0
                   && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                   && mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0) {
            m_mounted = true;
            mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
        }
        QFile probe(folder + QStringLiteral("/write-probe"));
        m_ok = !probe.open(QIODevice::WriteOnly);
        if (!m_ok)
            probe.remove();
    }

    ~ReadOnlyFolder()
    {
        if (m_mounted)
            umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        if (m_changed)
            QFile::setPermissions(m_folder, m_permissions);
    }

    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool ok() const { return m_ok; }

private:
    QString m_folder;
    QFile::Permissions m_permissions;
    bool m_changed = false;
    bool m_mounted = false;
    bool m_ok = false;
};
