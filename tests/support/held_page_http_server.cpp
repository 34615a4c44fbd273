// SPDX-License-Identifier: GPL-3.0-or-later
#include "held_page_http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <utility>

namespace {

// A head still without its blank line is not buffered past this size; the connection is aborted
// instead.
constexpr qsizetype maxHeadSize = 64 * 1024;

} // namespace

HeldPageHttpServer::HeldPageHttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HeldPageHttpServer::onNewConnection);
}

HeldPageHttpServer::~HeldPageHttpServer() = default;

bool HeldPageHttpServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QString HeldPageHttpServer::boxAddress() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort());
}

bool HeldPageHttpServer::waitForRequests(int count, int timeoutMs)
{
    // Every request whose head has arrived counts, whether it was answered, held or left
    // unanswered.
    return QTest::qWaitFor([&] { return m_targets.size() >= count; }, timeoutMs);
}

int HeldPageHttpServer::release()
{
    int answered = 0;
    // The list is emptied before answering, so each held request is answered at most once; the
    // held target stays set, so a later request for it is held again.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, target] : held) {
        // A socket that is gone or no longer connected is skipped and not counted, so the result
        // is the number of answers written.
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        answer(socket, target);
        ++answered;
    }
    return answered;
}

void HeldPageHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Data that came before the readyRead connection would otherwise never be read.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void HeldPageHttpServer::onReadyRead(QTcpSocket *socket)
{
    const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n")) {
        if (head.size() > maxHeadSize)
            socket->abort();
        return;
    }
    // One request per connection: what follows its head is not read.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // "GET /web/signal HTTP/1.1" splits into three parts and gives "/web/signal"; a line with
    // fewer than two parts gives an empty target, which is still recorded.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.size() >= 2 ? requestLine.at(1) : QByteArray();
    m_targets.append(target);
    // When not answering, the request is recorded and its connection stays open without an answer.
    if (!m_answering)
        return;
    // A null held target holds nothing.
    if (!m_heldTarget.isNull() && target == m_heldTarget) {
        m_held.append({socket, target});
        return;
    }
    answer(socket, target);
}

void HeldPageHttpServer::answer(QTcpSocket *socket, const QByteArray &target)
{
    // The empty icon link keeps a browser from asking for /favicon.ico.
    QByteArray escaped = target;
    // The ampersand is replaced first, so the ampersands of the later entities are not escaped
    // again: "<a&b>" becomes "&lt;a&amp;b&gt;".
    escaped.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    const QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\">"
                            "<title>Box</title></head><body><p>" +
                            escaped + "</p></body></html>";
    // Content-Length and Connection: close let the client know where the answer ends, and no-store
    // keeps a later request for the same target from being served from a cache.
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
    // Closing follows the write, so the connection ends once the buffered answer has gone out.
    socket->disconnectFromHost();
}
