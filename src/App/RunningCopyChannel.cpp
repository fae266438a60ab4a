/*
 * Lets a later launch on the same store reach the copy already running it, through a local socket
 * named from a hash of the store path. The running copy calls listen(), and each connection whose
 * data holds the show request emits showRequested(). A later launch calls askToShow(), which
 * connects, writes that request and waits at most a second for each step. close() stops the
 * listening.
 */
#include "RunningCopyChannel.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

const QByteArray ShowRequest = QByteArrayLiteral("show\n");
constexpr int ConnectMilliseconds = 1000;

// A socket path must stay short, so the store is named by a hash of its path.
QString serverNameFor(const QString& storeFile) {
    // Sixteen hex digits, which are the first eight bytes of the SHA-256, keep the name short
    // whatever the path's length.
    const QByteArray hash = QCryptographicHash::hash(storeFile.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/quorvantell-") + QString::fromLatin1(hash.left(16)) + QStringLiteral(".socket");
}

} // namespace

RunningCopyChannel::RunningCopyChannel(const QString& storeFile, QObject* parent)
    : QObject(parent), m_serverName(serverNameFor(storeFile)) {}

bool RunningCopyChannel::listen() {
    m_server = new QLocalServer(this);
    // Only the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &RunningCopyChannel::acceptConnections);
    if (m_server->listen(m_serverName))
        return true;
    // This copy holds the store's lock, so a socket already there was left by a killed copy.
    QLocalServer::removeServer(m_serverName);
    // removeServer deletes the leftover socket file, so this second listen can bind the name.
    return m_server->listen(m_serverName);
}

void RunningCopyChannel::close() {
    if (m_server != nullptr)
        m_server->close();
}

void RunningCopyChannel::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once the later launch disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(ShowRequest))
                emit showRequested();
        });
    }
}

bool RunningCopyChannel::askToShow() const {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(ConnectMilliseconds))
        return false;
    socket.write(ShowRequest);
    // No answer is read: success means only that the request was written within the bound.
    const bool sent = socket.waitForBytesWritten(ConnectMilliseconds);
    socket.disconnectFromServer();
    return sent;
}
