// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/browser.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QQueue>
#include <QUrl>

#include <memory>
#include <vector>

// A hidden browser: each address is fetched with an HTTP GET in the
// background and the answer is thrown away. A request ends as soon as the
// answer's status line has arrived, and at the latest deadlineMs after it
// started however the box answers, so that requests to a box that answers
// slowly, endlessly or not at all do not pile up. It has no history;
// addresses other than http(s) are ignored.
//
// The GET is written by hand rather than through QNetworkAccessManager, which
// tidies the path ("//cgi-bin" becomes "/cgi-bin", "/./" goes away) and so
// would not send exactly the address it was given. Redirects are not followed:
// there is nothing to follow them for. User name and password in the address
// go along as basic authorisation. How each request ended goes to the
// outcome handler: a 2xx status line is success; another status, no answer
// in time, a refused or closed connection is a failure with its reason.
//
// A box's web server takes only a few connections at once, and every
// connection costs the program a descriptor: at most maxInFlight requests are
// under way, the others wait in order. A burst of calls must not grow the
// wait without end either: with maxWaiting requests waiting, the oldest
// waiting one is dropped for the newest, and counted.
//
// A new connection for every request cost a call's message more than the
// rest of its way to the box: a connection whose box keeps it (HTTP/1.1, or
// HTTP/1.0 with "Connection: keep-alive", and an answer whose end is known)
// carries the next request to the same box once its answer is read, for up
// to idleMs. The rest of an answer is read after its request has ended, up
// to drainLimit bytes and its request's deadline; a longer one closes the
// connection. A box may close a kept connection at any moment, also just as
// a request goes out on it: a request that loses its kept connection before
// any byte of the answer has come is sent once more on a new connection, and
// never again once bytes came back.
class NetworkBrowser final : public QObject, public Browser
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkBrowser)

public:
    struct Limits
    {
        int deadlineMs = 10000;
        int maxInFlight = 4;
        int maxWaiting = 64;
        int idleMs = 5000;
        qint64 drainLimit = 256 * 1024;
    };

    explicit NetworkBrowser(QObject *parent = nullptr);
    NetworkBrowser(QObject *parent, Limits limits);
    ~NetworkBrowser() override;

    void navigate(const QString &address) override;
    void goBack() override {}
    void goForward() override {}

    // Requests under way (connecting, sent, or waiting for the answer).
    int runningRequests() const { return m_running; }
    qsizetype waitingRequests() const { return m_waiting.size(); }
    // Requests dropped unsent because too many were waiting.
    qint64 droppedRequests() const { return m_dropped; }
    // Connections open to any box: under way, reading the rest of an answer, or kept.
    qsizetype openConnections() const { return qsizetype(m_connections.size()); }

signals:
    // Once for each request: it has been handed to the system in whole, or it
    // never will be (the box refused or did not take the connection in time,
    // or the request was dropped from the wait).
    void requestOut();

private:
    struct Request
    {
        QUrl url;
        QByteArray bytes;
        QDeadlineTimer deadline;
        bool out = false;
    };
    struct Connection;
    using ConnectionPointer = std::shared_ptr<Connection>;

    void start(const QUrl &url);
    void dispatch(Request request, bool mayReuse);
    ConnectionPointer open(const QUrl &url);
    void send(const ConnectionPointer &connection);
    void onReadyRead(const ConnectionPointer &connection);
    void onLost(const ConnectionPointer &connection, const QString &failure);
    void onTimeout(const ConnectionPointer &connection);
    void keep(const ConnectionPointer &connection);
    void close(const ConnectionPointer &connection);
    void markOut(Request &request);
    void complete(Request request, const QString &failure);
    void startWaiting();

    Limits m_limits;
    int m_running = 0;
    QQueue<QUrl> m_waiting;
    qint64 m_dropped = 0;
    std::vector<ConnectionPointer> m_connections;
};
