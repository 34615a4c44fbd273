// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A loopback HTTP server standing in for a box: it records the request line of
// every request exactly as the bytes arrived and answers each with a small page.
class RecordingHttpServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordingHttpServer)

public:
    explicit RecordingHttpServer(QObject *parent = nullptr);
    ~RecordingHttpServer() override;

    [[nodiscard]] bool listen(); // 127.0.0.1, a free port
    quint16 port() const;
    QString boxAddress() const; // "127.0.0.1:<port>"

    QList<QByteArray> requestLines() const; // e.g. "GET /cgi-bin/message?Hallo HTTP/1.1"
    QList<QByteArray> targets() const;      // e.g. "/cgi-bin/message?Hallo"
    // Request line and header lines of each request whose head is complete,
    // up to and without the blank line.
    QList<QByteArray> requestHeads() const { return m_requestHeads; }

    // The most connections that were open at the same time since the last clear().
    int maxConnectionsOpen() const { return m_maxOpen; }
    int connectionsOpen() const { return m_open; }

    // Spins the event loop until at least count requests have arrived.
    [[nodiscard]] bool waitForRequests(int count, int timeoutMs = 15000);
    void clear();

    // A server that does not answer stands in for a box that hangs: the
    // request lines are still recorded, the connections stay open.
    void setAnswering(bool answering) { m_answering = answering; }

    // A box that wants a login: requests for target, or every request when
    // target is empty, are answered 401 with a Basic challenge for realm,
    // whatever credentials they bring.
    void requireLogin(const QByteArray &target = {}, const QByteArray &realm = "Dreambox");

    // Requests for target are answered with body (as HTML) instead of the
    // small page.
    void setPage(const QByteArray &target, const QByteArray &body);

    // Requests whose target is target.
    int requestsFor(const QByteArray &target) const;

    // What an answer says about its connection, and what the server then does
    // with it. Close (the default): "Connection: close", and the server
    // closes. Every other kind leaves the connection open for the next
    // request, whatever the answer says, so that a client that uses a
    // connection again where the answer forbids it shows.
    enum class Connections {
        Close,
        Keep,            // HTTP/1.1 with a Content-Length
        KeepChunked,     // HTTP/1.1, the body in chunks
        SayClose,        // HTTP/1.1 with "Connection: close"
        Http10,          // HTTP/1.0 without "Connection: keep-alive"
        Http10KeepAlive, // HTTP/1.0 with "Connection: keep-alive"
        NoLength,        // HTTP/1.1 without a length: the body ends with the connection
    };
    void setConnections(Connections connections) { m_connections = connections; }
    // Connections accepted since the start.
    int connectionsSeen() const { return m_seen; }
    // Closes every connection that waits for its next request, as a box
    // does with idle connections; how many.
    int closeIdleConnections();
    // The next request is not answered: its connection is closed, after
    // partialAnswer when one is given.
    void failNextRequest(const QByteArray &partialAnswer = {});

signals:
    void requestReceived(const QByteArray &target);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &requestLine);

    QTcpServer *m_server;
    QList<QByteArray> m_requestLines;
    QList<QByteArray> m_requestHeads;
    bool m_answering = true;
    int m_open = 0;
    int m_maxOpen = 0;
    bool m_loginRequired = false;
    QByteArray m_loginTarget;
    QByteArray m_realm;
    QHash<QByteArray, QByteArray> m_pages;
    Connections m_connections = Connections::Close;
    int m_seen = 0;
    QList<QTcpSocket *> m_sockets;
    bool m_failNext = false;
    QByteArray m_partialAnswer;
};
