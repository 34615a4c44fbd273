// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/local_server_instance.h"

#include "core/logging/log_categories.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView ShowRequest = "show\n";
constexpr QByteArrayView ShownAnswer = "ok\n";
// A client that connects and says nothing is dropped after this long.
constexpr int ClientSilenceMs = 5000;
constexpr int RetryMs = 100;

// The runtime folder's files of one program directory.
QString runtimePath(const QString &programDirectory, QStringView suffix)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    const QByteArray key =
        QCryptographicHash::hash(QDir(programDirectory).canonicalPath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return base + u"/fernpult-"_s + QString::fromLatin1(key.left(16)) + suffix.toString();
}

} // namespace

LocalServerInstance::LocalServerInstance(const QString &programDirectory, int patienceMs)
    : m_lock(runtimePath(programDirectory, u".lock")), m_socketPath(runtimePath(programDirectory, u".socket")),
      m_patienceMs(patienceMs)
{
    // A lock whose process is gone is taken over at once, however young it is.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &LocalServerInstance::onNewConnection);
}

SingleInstance::Claim LocalServerInstance::claim()
{
    // Runs before any window exists, so the short waits hold up nothing the
    // user sees. The running copy may still be starting: it holds the lock
    // before it listens, and it answers once its event loop runs.
    const QDeadlineTimer deadline(m_patienceMs);
    for (;;) {
        if (m_lock.tryLock(0)) {
            m_another = false;
            listen();
            return Claim::Running;
        }
        m_another = true;
        if (askToShow(int(deadline.remainingTime())))
            return Claim::OtherShown;
        if (deadline.hasExpired())
            return Claim::OtherSilent;
        QThread::msleep(RetryMs);
    }
}

void LocalServerInstance::lookOnly()
{
    m_another = !m_lock.tryLock(0);
    if (!m_another)
        m_lock.unlock();
}

bool LocalServerInstance::askToShow(int waitMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(std::min(waitMs, 1000)))
        return false;
    socket.write(ShowRequest.data(), ShowRequest.size());
    const QDeadlineTimer deadline(waitMs);
    while (!socket.canReadLine()) {
        if (socket.state() != QLocalSocket::ConnectedState || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine(ShownAnswer.size() + 1) == ShownAnswer;
}

void LocalServerInstance::listen()
{
    // A socket file left by a copy that crashed; the lock says no copy runs.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath))
        qCWarning(lcFiles) << "later starts cannot reach this program: no socket" << m_socketPath << "-"
                           << m_server.errorString();
}

void LocalServerInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        QTimer::singleShot(ClientSilenceMs, socket, [socket] { socket->abort(); });
    }
}

void LocalServerInstance::answer(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > ShowRequest.size())
            socket->abort();
        return;
    }
    const bool show = socket->readLine(ShowRequest.size() + 1) == ShowRequest;
    if (show)
        socket->write(ShownAnswer.data(), ShownAnswer.size());
    socket->disconnectFromServer();
    if (show)
        emit showWanted();
}
