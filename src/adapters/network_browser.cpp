#include "adapters/network_browser.h"

#include "adapters/socket_error_text.h"
#include "core/box/browser_address.h"
#include "core/logging/log_categories.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const char *const finishedProperty = "fernpultRequestFinished";
const char *const headProperty = "fernpultAnswerHead";
const char *const outProperty = "fernpultRequestOut";

// Nothing but the status line is wanted from an answer; a box that sends more
// than this without one is not answering HTTP.
constexpr qsizetype statusLineLimit = 4096;

// Empty for a 2xx status line, else what is wrong with the answer.
QString statusFailure(const QByteArray &head)
{
    const QList<QByteArray> words = head.left(head.indexOf('\n')).trimmed().split(' ');
    if (words.size() < 2 || !words[0].startsWith("HTTP/"))
        return u"keine gültige HTTP-Antwort"_s;
    bool ok = false;
    const int status = words[1].toInt(&ok);
    if (!ok)
        return u"keine gültige HTTP-Antwort"_s;
    if (status >= 200 && status < 300)
        return {};
    return u"HTTP-Status %1"_s.arg(status);
}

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

NetworkBrowser::NetworkBrowser(QObject *parent) : NetworkBrowser(parent, Limits())
{}

NetworkBrowser::NetworkBrowser(QObject *parent, Limits limits) : QObject(parent), m_limits(limits)
{}

NetworkBrowser::~NetworkBrowser() = default;

void NetworkBrowser::navigate(const QString &address)
{
    const QUrl url = BrowserAddress::toUrl(address);
    if (BrowserAddress::handlingOf(url) != BrowserAddress::Handling::Fetch)
        return;
    if (m_running < m_limits.maxInFlight) {
        start(url);
        return;
    }
    if (m_waiting.size() >= m_limits.maxWaiting) {
        const QUrl dropped = m_waiting.dequeue();
        ++m_dropped;
        qCWarning(lcBox) << "too many requests waiting for" << dropped.host() << "- dropped the oldest, now"
                         << m_dropped << "in all:" << dropped.toDisplayString(QUrl::RemoveUserInfo);
        emit requestOut();
    }
    m_waiting.enqueue(url);
}

void NetworkBrowser::start(const QUrl &url)
{
    const bool secure = url.scheme() == u"https"_s;
    QAbstractSocket *socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    // The deadline counts from the start and is not moved by data arriving:
    // a box that trickles its answer must not keep a request alive.
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    deadline->setInterval(m_limits.deadlineMs);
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
    // The request has done its work once the box answers; the rest of the
    // answer is thrown away unread, so an endless answer costs nothing.
    connect(socket, &QAbstractSocket::readyRead, this, [this, socket, url] {
        QByteArray head = socket->property(headProperty).toByteArray();
        head += socket->read(statusLineLimit - head.size());
        if (head.contains('\n') || head.size() >= statusLineLimit)
            finish(socket, url, statusFailure(head));
        else
            socket->setProperty(headProperty, head);
    });
    connect(socket, &QAbstractSocket::disconnected, this,
            [this, socket, url] { finish(socket, url, u"Verbindung ohne Antwort geschlossen"_s); });
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this, socket, url] { finish(socket, url, socketErrorText(*socket)); });
    connect(deadline, &QTimer::timeout, this, [this, socket, url] {
        finish(socket, url, u"keine Antwort innerhalb von %1 s"_s.arg(m_limits.deadlineMs / 1000.0));
    });

    deadline->start();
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

void NetworkBrowser::finish(QAbstractSocket *socket, const QUrl &url, const QString &failure)
{
    if (socket->property(finishedProperty).toBool())
        return;
    socket->setProperty(finishedProperty, true);
    if (!failure.isEmpty())
        qCWarning(lcBox) << url.toDisplayString(QUrl::RemoveUserInfo) << "failed:" << failure;
    reportOutcome(url.toString(), failure);
    markOut(socket);
    --m_running;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (!m_waiting.isEmpty() && m_running < m_limits.maxInFlight)
        start(m_waiting.dequeue());
}
