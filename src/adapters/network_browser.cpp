#include "adapters/network_browser.h"

#include "core/box/browser_address.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const char *const finishedProperty = "fernpultRequestFinished";
const char *const outProperty = "fernpultRequestOut";

QByteArray requestFor(const QUrl &url)
{
    QByteArray target =
        url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment | QUrl::FullyEncoded);
    if (target.isEmpty())
        target = "/";

    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());

    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (!url.userName().isEmpty()) {
        const QByteArray credentials = url.userName().toUtf8() + ':' + url.password().toUtf8();
        request += "Authorization: Basic " + credentials.toBase64() + "\r\n";
    }
    request += "Connection: close\r\n\r\n";
    return request;
}

} // namespace

NetworkBrowser::NetworkBrowser(QObject *parent, int transferTimeoutMs)
    : QObject(parent), m_transferTimeoutMs(transferTimeoutMs)
{}

NetworkBrowser::~NetworkBrowser() = default;

void NetworkBrowser::navigate(const QString &address)
{
    const QUrl url = BrowserAddress::toUrl(address);
    if (BrowserAddress::handlingOf(url) != BrowserAddress::Handling::Fetch)
        return;

    const bool secure = url.scheme() == u"https"_s;
    QAbstractSocket *socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    auto *transferTimeout = new QTimer(socket);
    transferTimeout->setSingleShot(true);
    transferTimeout->setInterval(m_transferTimeoutMs);
    ++m_running;

    const QByteArray request = requestFor(url);
    const auto send = [socket, request] { socket->write(request); };
    if (secure)
        connect(static_cast<QSslSocket *>(socket), &QSslSocket::encrypted, this, send);
    else
        connect(socket, &QAbstractSocket::connected, this, send);
    connect(socket, &QAbstractSocket::bytesWritten, this, [this, socket] {
        if (socket->bytesToWrite() == 0)
            markOut(socket);
    });
    connect(socket, &QAbstractSocket::readyRead, this, [socket, transferTimeout] {
        socket->readAll();
        transferTimeout->start();
    });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { finish(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { finish(socket); });
    connect(transferTimeout, &QTimer::timeout, this, [this, socket] { finish(socket); });

    transferTimeout->start();
    const QString host = url.host();
    if (secure)
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(host, quint16(url.port(443)));
    else
        socket->connectToHost(host, quint16(url.port(80)));
}

void NetworkBrowser::markOut(QAbstractSocket *socket)
{
    if (socket->property(outProperty).toBool())
        return;
    socket->setProperty(outProperty, true);
    emit requestOut();
}

void NetworkBrowser::finish(QAbstractSocket *socket)
{
    if (socket->property(finishedProperty).toBool())
        return;
    socket->setProperty(finishedProperty, true);
    markOut(socket);
    --m_running;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
