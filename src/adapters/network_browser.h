#pragma once

#include "core/platform/browser.h"

#include <QObject>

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
// go along as basic authorisation.
class NetworkBrowser final : public QObject, public Browser
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkBrowser)

public:
    explicit NetworkBrowser(QObject *parent = nullptr, int deadlineMs = 10000);
    ~NetworkBrowser() override;

    void navigate(const QString &address) override;
    void goBack() override {}
    void goForward() override {}

    int runningRequests() const { return m_running; }

signals:
    // Once for each request: it has been handed to the system in whole, or it
    // never will be (the box refused or did not take the connection in time).
    void requestOut();

private:
    void markOut(QAbstractSocket *socket);
    void finish(QAbstractSocket *socket);

    int m_deadlineMs;
    int m_running = 0;
};
