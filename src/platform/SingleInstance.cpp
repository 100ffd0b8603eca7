#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A socket's path must fit the system's address (108 bytes with its end).
constexpr qsizetype SocketPathLimit = 100;

// Where the copy on a data folder listens: a socket in the folder, so that a copy
// from any session finds it; where that path is too long for a socket, a name made
// from the folder's real path in the system's abstract namespace, which every
// session of the machine shares too.
struct SocketAddress
{
    QString name;
    bool abstract = false;
};

SocketAddress socketAddress(const QString &dataFolder)
{
    const QString inFolder = QDir(dataFolder).filePath(QStringLiteral("Postrider.socket"));
    if (QFile::encodeName(inFolder).size() <= SocketPathLimit)
        return {inFolder, false};
    QString folder = QFileInfo(dataFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir(dataFolder).absolutePath();
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha1).toHex();
    return {QStringLiteral("Postrider Lindel-") + QString::fromLatin1(hash.left(20)),
            true};
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
}

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::lockFileName(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Postrider.lock"));
}

bool SingleInstance::acquire(const QString &dataFolder)
{
    const QByteArray lockPath = QFile::encodeName(lockFileName(dataFolder));
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A lock file another user made (a copy started under su) still locks for reading.
    if (fd < 0 && errno == EACCES)
        fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        fd = -1;
        if (held) {
            const SocketAddress address = socketAddress(dataFolder);
            QLocalSocket socket;
            if (address.abstract)
                socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
            socket.connectToServer(address.name);
            if (socket.waitForConnected(1000)) {
                socket.write("flash\n");
                socket.waitForBytesWritten(1000);
                socket.disconnectFromServer();
            }
            return false;
        }
    }
    // A folder where no lock can be made at all holds no database that could be
    // written either: the program starts and says so when it opens it.
    m_lockFd = fd;
    const SocketAddress address = socketAddress(dataFolder);
    m_server = new QLocalServer(this);
    if (address.abstract) {
        m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    } else {
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(address.name);
    }
    m_server->listen(address.name);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit flashRequested();
        }
    });
    return true;
}
