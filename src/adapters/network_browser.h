#pragma once

#include "core/platform/browser.h"

#include <QObject>
#include <QQueue>
#include <QUrl>

class QAbstractSocket;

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

signals:
    // Once for each request: it has been handed to the system in whole, or it
    // never will be (the box refused or did not take the connection in time,
    // or the request was dropped from the wait).
    void requestOut();

private:
    void start(const QUrl &url);
    void markOut(QAbstractSocket *socket);
    void finish(QAbstractSocket *socket, const QUrl &url, const QString &failure);

    Limits m_limits;
    int m_running = 0;
    QQueue<QUrl> m_waiting;
    qint64 m_dropped = 0;
};
