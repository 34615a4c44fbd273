// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording_http_server.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

// A connection whose request line or head grows past this many bytes without its terminator is
// aborted.
constexpr qsizetype maxHeaderSize = 64 * 1024;
// The parsing state of each connection is kept as dynamic properties on its socket, so no map from
// socket to state is needed.
const char *const bufferProperty = "recordingHttpServerBuffer";
const char *const lineSeenProperty = "recordingHttpServerLineSeen";
const char *const unansweredProperty = "recordingHttpServerUnanswered";

// 1 x 1 transparent GIF.
const QByteArray logoGif = QByteArray::fromHex("474946383961010001008000000000"
                                               "00ffffff21f90401000000002c0000"
                                               "0000010001000002024401003b");

// The second space-separated word: "GET /a HTTP/1.1" gives "/a", and a line without a space gives
// an empty target.
QByteArray targetOf(const QByteArray &requestLine)
{
    const QList<QByteArray> parts = requestLine.split(' ');
    return parts.size() >= 2 ? parts.at(1) : QByteArray();
}

QByteArray pageFor(const QByteArray &target)
{
    // The empty icon link keeps a browser from asking for /favicon.ico, so
    // that only the requests a test causes are recorded.
    QByteArray escaped = target;
    // The target is shown as text in the page; & is replaced first so that the entities added
    // after it are not escaped again.
    escaped.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"icon\" href=\"data:,\">"
           "<title>Box</title></head><body><p>" +
           escaped + "</p></body></html>";
}

} // namespace

RecordingHttpServer::RecordingHttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &RecordingHttpServer::onNewConnection);
}

RecordingHttpServer::~RecordingHttpServer() = default;

// Port 0 lets the system choose a free port, which port() then reports.
bool RecordingHttpServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 RecordingHttpServer::port() const
{
    return m_server->serverPort();
}

QString RecordingHttpServer::boxAddress() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QList<QByteArray> RecordingHttpServer::requestLines() const
{
    return m_requestLines;
}

// Derived afresh from the recorded request lines on each call, in the order they arrived.
QList<QByteArray> RecordingHttpServer::targets() const
{
    QList<QByteArray> result;
    result.reserve(m_requestLines.size());
    for (const QByteArray &line : m_requestLines)
        result.append(targetOf(line));
    return result;
}

bool RecordingHttpServer::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_requestLines.size() >= count; }, timeoutMs);
}

// The maximum restarts from the connections open now, so maxConnectionsOpen() covers only what
// comes after the clear; connectionsSeen() is kept.
void RecordingHttpServer::clear()
{
    m_requestLines.clear();
    m_requestHeads.clear();
    m_maxOpen = m_open;
}

void RecordingHttpServer::requireLogin(const QByteArray &target, const QByteArray &realm)
{
    m_loginRequired = true;
    m_loginTarget = target;
    m_realm = realm;
}

void RecordingHttpServer::setPage(const QByteArray &target, const QByteArray &body)
{
    m_pages.insert(target, body);
}

int RecordingHttpServer::requestsFor(const QByteArray &target) const
{
    return int(targets().count(target));
}

void RecordingHttpServer::onNewConnection()
{
    // Takes every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_maxOpen = std::max(m_maxOpen, ++m_open);
        ++m_seen;
        m_sockets.append(socket);
        // The open count and socket list follow each socket's destruction, which the
        // disconnected-to-deleteLater connection below brings about.
        connect(socket, &QObject::destroyed, this, [this, socket] {
            --m_open;
            m_sockets.removeOne(socket);
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected do not raise the signal again, so they
        // are handled at once.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void RecordingHttpServer::onReadyRead(QTcpSocket *socket)
{
    // Bytes arrive in arbitrary pieces; the unparsed rest is kept on the socket between calls.
    QByteArray buffer = socket->property(bufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(bufferProperty, buffer);

    // The line counts as soon as it is complete, even if the headers never end.
    const qsizetype lineEnd = buffer.indexOf("\r\n");
    if (lineEnd < 0) {
        if (buffer.size() > maxHeaderSize)
            socket->abort();
        return;
    }
    const QByteArray requestLine = buffer.left(lineEnd);
    // The flag keeps a request line from being recorded twice when its headers come in a later
    // piece.
    if (!socket->property(lineSeenProperty).toBool()) {
        socket->setProperty(lineSeenProperty, true);
        m_requestLines.append(requestLine);
        emit requestReceived(targetOf(requestLine));
    }
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > maxHeaderSize)
            socket->abort();
        return;
    }
    // From here the request is complete but unanswered, and closeIdleConnections leaves its socket
    // open until answer() clears the flag.
    m_requestHeads.append(buffer.left(headEnd));
    socket->setProperty(unansweredProperty, true);
    // Close stops parsing on this socket; the other modes keep only the bytes after the blank line
    // and reset the flag, so a next request on the same connection is parsed afresh.
    if (m_connections == Connections::Close) {
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    } else {
        // The connection stays for the next request.
        socket->setProperty(bufferProperty, buffer.mid(headEnd + 4));
        socket->setProperty(lineSeenProperty, false);
    }
    // Not answering leaves the socket marked unanswered and open, as a hanging box would.
    if (!m_answering)
        return;
    // std::exchange reads and clears the flag in one step, so only one request is failed.
    if (std::exchange(m_failNext, false)) {
        socket->setProperty(unansweredProperty, false);
        socket->write(m_partialAnswer);
        socket->disconnectFromHost();
        return;
    }
    answer(socket, requestLine);
}

void RecordingHttpServer::answer(QTcpSocket *socket, const QByteArray &requestLine)
{
    socket->setProperty(unansweredProperty, false);
    const QByteArray target = targetOf(requestLine);
    // With an empty login target every request is refused, otherwise only the exact target.
    if (m_loginRequired && (m_loginTarget.isEmpty() || target == m_loginTarget)) {
        const QByteArray body = "<!DOCTYPE html><html><body><p>401 Unauthorized</p></body></html>";
        QByteArray response =
            "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"" + m_realm +
            "\"\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
            "\r\nConnection: close\r\n\r\n";
        // A HEAD answer carries the headers, Content-Length included, but no body.
        if (!requestLine.startsWith("HEAD "))
            response += body;
        socket->write(response);
        socket->disconnectFromHost();
        return;
    }
    const bool logo = target == "/logo.gif";
    const auto page = m_pages.constFind(target);
    // The logo target gets the GIF, else a page set with setPage, else a generated page showing
    // the target.
    const QByteArray body = logo ? logoGif : page != m_pages.cend() ? *page : pageFor(target);
    const bool http10 = m_connections == Connections::Http10 || m_connections == Connections::Http10KeepAlive;
    QByteArray response = http10 ? "HTTP/1.0 200 OK\r\nContent-Type: " : "HTTP/1.1 200 OK\r\nContent-Type: ";
    response += logo ? "image/gif" : "text/html; charset=utf-8";
    // KeepChunked gives the length through its chunks, NoLength gives none so the body ends with
    // the connection, and every other mode states the exact length.
    if (m_connections == Connections::KeepChunked)
        response += "\r\nTransfer-Encoding: chunked";
    else if (m_connections != Connections::NoLength)
        response += "\r\nContent-Length: " + QByteArray::number(body.size());
    response += "\r\nCache-Control: no-store";
    if (m_connections == Connections::Close || m_connections == Connections::SayClose)
        response += "\r\nConnection: close";
    else if (m_connections == Connections::Http10KeepAlive)
        response += "\r\nConnection: keep-alive";
    response += "\r\n\r\n";
    if (!requestLine.startsWith("HEAD ")) {
        // The body goes out in two chunks with an extension, then a zero chunk and a trailer: a
        // 101-byte body gives chunks of 50 ("32" in hex) and 51 ("33") bytes. An empty half is
        // skipped, since a zero-size chunk would end the body.
        if (m_connections == Connections::KeepChunked) {
            const qsizetype half = body.size() / 2;
            for (const QByteArray &chunk : {body.left(half), body.mid(half)}) {
                if (!chunk.isEmpty())
                    response += QByteArray::number(chunk.size(), 16) + ";x=y\r\n" + chunk + "\r\n";
            }
            response += "0\r\nX-Trailer: 1\r\n\r\n";
        } else {
            response += body;
        }
    }
    socket->write(response);
    // Only Close closes after answering; every other mode keeps the connection whatever its
    // headers say.
    if (m_connections == Connections::Close)
        socket->disconnectFromHost();
}

// Closes only connected sockets with nothing left to send, no request waiting for its answer and
// no buffered start of a next request.
int RecordingHttpServer::closeIdleConnections()
{
    int closed = 0;
    // Iterates a copy, so changes to m_sockets while closing cannot disturb the loop.
    for (QTcpSocket *socket : QList<QTcpSocket *>(m_sockets)) {
        if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0 ||
            socket->property(unansweredProperty).toBool() || !socket->property(bufferProperty).toByteArray().isEmpty())
            continue;
        socket->disconnectFromHost();
        ++closed;
    }
    return closed;
}

void RecordingHttpServer::failNextRequest(const QByteArray &partialAnswer)
{
    m_failNext = true;
    m_partialAnswer = partialAnswer;
}
