// SPDX-License-Identifier: GPL-3.0-or-later
#include "endless_http_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// One byte per 50 ms: the 15 characters of the status line take 750 ms, then blanks follow for as
// long as the connection stays open.
constexpr int trickleIntervalMs = 50;
const QByteArray statusLine = "HTTP/1.1 200 OK\r\n";
// One chunk of chunked transfer encoding: the size line is hexadecimal, and 0x400 is 1024, the
// count of 'x' bytes that follow. The zero-size chunk that would end the body is never sent.
const QByteArray chunk = "400\r\n" + QByteArray(0x400, 'x') + "\r\n";

} // namespace

EndlessHttpServer::EndlessHttpServer(Answer answer, QObject *parent)
    : QObject(parent), m_answer(answer), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &EndlessHttpServer::onNewConnection);
}

EndlessHttpServer::~EndlessHttpServer() = default;

bool EndlessHttpServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QString EndlessHttpServer::boxAddress() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort());
}

void EndlessHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Seen only grows, while open falls again on each disconnect, so a test can wait for open
        // to reach 0 to know the client gave up.
        ++m_connectionsSeen;
        ++m_connectionsOpen;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_connectionsOpen;
            socket->deleteLater();
        });
        // The answer starts once the request's head is complete.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // The head may arrive over several reads, so it is gathered on the socket itself; the
            // answering flag starts the answer only once, even if bytes keep coming after the
            // blank line.
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            socket->setProperty("head", head);
            if (head.contains("\r\n\r\n") && !socket->property("answering").toBool()) {
                socket->setProperty("answering", true);
                startAnswer(socket);
            }
        });
    }
}

void EndlessHttpServer::startAnswer(QTcpSocket *socket)
{
    // Parented to the socket, the timer stops and goes away when the socket is deleted after its
    // disconnect.
    auto *timer = new QTimer(socket);
    if (m_answer == Answer::Trickle) {
        timer->setInterval(trickleIntervalMs);
        connect(timer, &QTimer::timeout, this, [this, socket] {
            // "HTTP/1.1 200 OK" and then blanks: the line never ends.
            const qint64 sent = socket->property("sent").toLongLong();
            // The CRLF is left out: with 17 bytes, sent values 0 to 14 give the status characters
            // and every later tick a blank.
            const qsizetype lineLength = statusLine.size() - 2;
            const char byte = sent < lineLength ? statusLine[sent] : ' ';
            m_bytesSent += socket->write(&byte, 1);
            socket->setProperty("sent", sent + 1);
        });
    } else {
        // Without a Content-Length, the chunks alone would mark the end of the body.
        m_bytesSent += socket->write(statusLine + "Transfer-Encoding: chunked\r\n\r\n");
        // An interval of 0 fires on every pass of the event loop.
        timer->setInterval(0);
        connect(timer, &QTimer::timeout, this, [this, socket] {
            // Keep a little in flight only, so that the loop stays responsive.
            if (socket->bytesToWrite() < 64 * 1024)
                m_bytesSent += socket->write(chunk);
        });
    }
    timer->start();
}
