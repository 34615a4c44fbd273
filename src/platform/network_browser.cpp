/*
 * Serves the Browser interface by fetching addresses in the background and discarding every
 * answer. navigate turns an address into a URL, keeps only those marked for fetching, and starts a
 * GET. The reply is drained as data arrives and deleted once it is finished, and m_running counts
 * requests between start and finish.
 */
#include "platform/network_browser.h"

#include "shell/browser_address.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

NetworkBrowser::NetworkBrowser(QObject *parent, int transferTimeoutMs)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_transferTimeoutMs(transferTimeoutMs)
{
}

NetworkBrowser::~NetworkBrowser() = default;

void NetworkBrowser::navigate(const QString &address)
{
    const QUrl url = BrowserAddress::toUrl(address);
    // Any other handling returns before a request, leaving runningRequests unchanged.
    if (BrowserAddress::handlingOf(url) != BrowserAddress::Handling::Fetch)
        return;

    QNetworkRequest request(url);
    request.setTransferTimeout(m_transferTimeoutMs);
    // The answer is never looked at, so there is nothing to follow a redirect for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    ++m_running;
    // Reading each chunk as it arrives keeps received data from piling up in the reply's buffer.
    connect(reply, &QNetworkReply::readyRead, this, [reply] { reply->readAll(); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        --m_running;
        reply->deleteLater();
    });
}
