// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/network_browser.h"

#include "adapters/socket_error_text.h"
#include "core/box/browser_address.h"
#include "core/logging/log_categories.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Nothing but the status line is wanted from an answer; a box that sends more
// than this without one is not answering HTTP.
constexpr qsizetype statusLineLimit = 4096;
// A head or a line of a chunked body longer than these is no answer worth
// keeping the connection for.
constexpr qsizetype headLimit = 16 * 1024;
constexpr qsizetype chunkLineLimit = 1024;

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
    // HTTP/1.1 keeps a connection anyway; a box that speaks HTTP/1.0 only
    // keeps it when asked.
    request += "Connection: keep-alive\r\n\r\n";
    return request;
}

// Requests to the same box may share a connection.
QString boxOf(const QUrl &url)
{
    const bool secure = url.scheme() == u"https"_s;
    return url.scheme() + u"://"_s + url.host() + u':' + QString::number(url.port(secure ? 443 : 80));
}

} // namespace

// One connection to a box, and the answer it is reading.
struct NetworkBrowser::Connection
{
    enum class Use {
        Busy,     // a request is under way on it
        Draining, // its request has ended; the rest of the answer is read
        Kept,     // waiting for the next request to the same box
        Closed,
    };
    // Where the reading of the answer stands.
    enum class Phase { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailer, Done, Unusable };

    QAbstractSocket *socket = nullptr;
    // The request's deadline while there is one, else the time it is kept.
    QTimer *timer = nullptr;
    QString box;
    Use use = Use::Busy;
    std::optional<Request> request;
    bool connected = false;
    // Its request is not the first on it, so the box may have closed it meanwhile.
    bool reused = false;
    bool answerBegun = false;

    Phase phase = Phase::Head;
    QByteArray head;
    bool statusLine = false; // whole, or as much of it as counts
    bool keepAlive = false;
    qint64 remaining = 0; // of the body, or of the chunk
    qint64 drained = 0;   // body bytes read and thrown away
    QByteArray line;      // a chunk's size line or a trailer line, as far as it came

    void beginAnswer()
    {
        answerBegun = false;
        phase = Phase::Head;
        head.clear();
        statusLine = false;
        keepAlive = false;
        remaining = 0;
        drained = 0;
        line.clear();
    }

    // Reads on in the answer. Bytes after its end, an answer whose end only
    // the connection's end tells, or a body over drainLimit leave the
    // connection Unusable.
    void read(const QByteArray &data, qint64 drainLimit)
    {
        qsizetype at = 0;
        while (at < data.size() && phase != Phase::Done && phase != Phase::Unusable) {
            switch (phase) {
            case Phase::Head:
                at = readHead(data, at, drainLimit);
                break;
            case Phase::Length:
            case Phase::ChunkData: {
                const qint64 taken = std::min<qint64>(remaining, data.size() - at);
                at += taken;
                remaining -= taken;
                if (remaining == 0)
                    phase = phase == Phase::Length ? Phase::Done : Phase::ChunkEnd;
                break;
            }
            case Phase::ChunkSize:
            case Phase::ChunkEnd:
            case Phase::Trailer: {
                const qsizetype end = data.indexOf('\n', at);
                line.append(data.constData() + at, (end < 0 ? data.size() : end) - at);
                at = end < 0 ? data.size() : end + 1;
                if (line.size() > chunkLineLimit)
                    phase = Phase::Unusable;
                else if (end >= 0)
                    readLine(drainLimit);
                break;
            }
            case Phase::Done:
            case Phase::Unusable:
                break;
            }
        }
        if (at < data.size() && phase == Phase::Done)
            phase = Phase::Unusable;
    }

private:
    qsizetype readHead(const QByteArray &data, qsizetype at, qint64 drainLimit)
    {
        const qsizetype searchFrom = std::max<qsizetype>(0, head.size() - 3);
        const qsizetype taken = std::min(data.size() - at, headLimit - head.size());
        head.append(data.constData() + at, taken);
        at += taken;
        if (head.contains('\n') || head.size() >= statusLineLimit)
            statusLine = true;
        qsizetype end = head.indexOf("\r\n\r\n", searchFrom);
        qsizetype separator = 4;
        const qsizetype bare = head.indexOf("\n\n", searchFrom);
        if (bare >= 0 && (end < 0 || bare < end)) {
            end = bare;
            separator = 2;
        }
        if (end < 0) {
            if (head.size() >= headLimit)
                phase = Phase::Unusable;
            return at;
        }
        // What follows the head is the body's.
        at -= head.size() - (end + separator);
        head.truncate(end);
        phase = phaseAfterHead(drainLimit);
        return at;
    }

    Phase phaseAfterHead(qint64 drainLimit)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> status = lines.first().trimmed().split(' ');
        bool ok = false;
        const int code = status.value(1).toInt(&ok);
        if (!ok)
            return Phase::Unusable;
        bool close = false;
        bool keepAliveAsked = false;
        QByteArrayList lengths;
        QByteArray encoding;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed().toLower();
            if (name == "connection") {
                for (const QByteArray &token : value.split(',')) {
                    close = close || token.trimmed() == "close";
                    keepAliveAsked = keepAliveAsked || token.trimmed() == "keep-alive";
                }
            } else if (name == "content-length") {
                lengths.append(value);
            } else if (name == "transfer-encoding") {
                encoding = value.split(',').last().trimmed();
            }
        }
        keepAlive = !close && (status.first() == "HTTP/1.1" || (status.first() == "HTTP/1.0" && keepAliveAsked));
        // An interim answer, or one that ends only with the connection, is not read to its end.
        if (!keepAlive || code < 200)
            return Phase::Unusable;
        if (code == 204 || code == 304)
            return Phase::Done;
        if (!encoding.isEmpty())
            return encoding == "chunked" && lengths.isEmpty() ? Phase::ChunkSize : Phase::Unusable;
        if (lengths.isEmpty() || lengths.count(lengths.first()) != lengths.size())
            return Phase::Unusable;
        remaining = lengths.first().toLongLong(&ok);
        if (!ok || remaining < 0 || remaining > drainLimit)
            return Phase::Unusable;
        return remaining == 0 ? Phase::Done : Phase::Length;
    }

    void readLine(qint64 drainLimit)
    {
        if (line.endsWith('\r'))
            line.chop(1);
        switch (phase) {
        case Phase::ChunkSize: {
            const qsizetype extension = line.indexOf(';');
            const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
            bool ok = false;
            remaining = digits.toLongLong(&ok, 16);
            if (!ok || digits.isEmpty() || remaining < 0 || drained + remaining > drainLimit)
                phase = Phase::Unusable;
            else
                phase = remaining == 0 ? Phase::Trailer : Phase::ChunkData;
            drained += remaining;
            break;
        }
        case Phase::ChunkEnd:
            phase = line.isEmpty() ? Phase::ChunkSize : Phase::Unusable;
            break;
        case Phase::Trailer:
            drained += line.size();
            if (line.isEmpty())
                phase = Phase::Done;
            else if (drained > drainLimit)
                phase = Phase::Unusable;
            break;
        default:
            break;
        }
        line.clear();
    }
};

NetworkBrowser::NetworkBrowser(QObject *parent) : NetworkBrowser(parent, Limits())
{}

NetworkBrowser::NetworkBrowser(QObject *parent, Limits limits) : QObject(parent), m_limits(limits)
{}

NetworkBrowser::~NetworkBrowser()
{
    // The sockets go with this object; none of them may call back meanwhile.
    for (const ConnectionPointer &connection : std::exchange(m_connections, {})) {
        connection->use = Connection::Use::Closed;
        connection->timer->disconnect(this);
        connection->socket->disconnect(this);
        connection->socket->abort();
    }
}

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
    ++m_running;
    // The deadline counts from the start and is not moved by data arriving,
    // nor by a second attempt: a box that trickles its answer must not keep
    // a request alive.
    dispatch(Request{.url = url, .bytes = requestFor(url), .deadline = QDeadlineTimer(m_limits.deadlineMs)}, true);
}

void NetworkBrowser::dispatch(Request request, bool mayReuse)
{
    const QString box = boxOf(request.url);
    ConnectionPointer connection;
    // The connection kept last is the one the box is least likely to have closed.
    for (auto kept = m_connections.rbegin(); mayReuse && kept != m_connections.rend(); ++kept) {
        if ((*kept)->use == Connection::Use::Kept && (*kept)->box == box &&
            (*kept)->socket->state() == QAbstractSocket::ConnectedState) {
            connection = *kept;
            break;
        }
    }
    const bool reused = connection != nullptr;
    if (!reused)
        connection = open(request.url);
    connection->use = Connection::Use::Busy;
    connection->reused = reused;
    connection->request = std::move(request);
    connection->beginAnswer();
    connection->timer->start(int(std::max<qint64>(0, connection->request->deadline.remainingTime())));

    if (reused) {
        send(connection);
        return;
    }
    const QUrl &url = connection->request->url;
    if (url.scheme() == u"https"_s)
        static_cast<QSslSocket *>(connection->socket)->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    else
        connection->socket->connectToHost(url.host(), quint16(url.port(80)));
}

NetworkBrowser::ConnectionPointer NetworkBrowser::open(const QUrl &url)
{
    auto connection = std::make_shared<Connection>();
    const bool secure = url.scheme() == u"https"_s;
    QAbstractSocket *socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    connection->socket = socket;
    connection->box = boxOf(url);
    connection->timer = new QTimer(socket);
    connection->timer->setSingleShot(true);

    const auto connected = [this, connection] {
        connection->connected = true;
        if (connection->use == Connection::Use::Busy)
            send(connection);
    };
    if (secure)
        connect(static_cast<QSslSocket *>(socket), &QSslSocket::encrypted, this, connected);
    else
        connect(socket, &QAbstractSocket::connected, this, connected);
    connect(socket, &QAbstractSocket::bytesWritten, this, [this, connection] {
        if (connection->use == Connection::Use::Busy && connection->socket->bytesToWrite() == 0)
            markOut(*connection->request);
    });
    connect(socket, &QAbstractSocket::readyRead, this, [this, connection] { onReadyRead(connection); });
    connect(socket, &QAbstractSocket::disconnected, this,
            [this, connection] { onLost(connection, u"Verbindung ohne Antwort geschlossen"_s); });
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this, connection] { onLost(connection, socketErrorText(*connection->socket)); });
    connect(connection->timer, &QTimer::timeout, this, [this, connection] { onTimeout(connection); });
    m_connections.push_back(connection);
    return connection;
}

void NetworkBrowser::send(const ConnectionPointer &connection)
{
    connection->socket->write(connection->request->bytes);
    // Out now, not when the event loop next turns: whatever the caller does
    // after handing over the address (a popup, files) must not hold it up.
    connection->socket->flush();
}

void NetworkBrowser::onReadyRead(const ConnectionPointer &connection)
{
    if (connection->use == Connection::Use::Closed)
        return;
    const QByteArray data = connection->socket->readAll();
    if (data.isEmpty())
        return;
    // A kept connection has nothing to say until it is asked again.
    if (connection->use == Connection::Use::Kept) {
        close(connection);
        return;
    }
    connection->answerBegun = true;
    connection->read(data, m_limits.drainLimit);

    // The request has done its work once the box answers; the rest of the
    // answer only decides whether the connection can be kept.
    std::optional<Request> answered;
    if (connection->use == Connection::Use::Busy && connection->statusLine) {
        answered = std::exchange(connection->request, std::nullopt);
        connection->use = Connection::Use::Draining;
        // The rest of the answer has as long as a kept connection waits.
        connection->timer->start(int(std::min<qint64>(connection->timer->remainingTime(), m_limits.idleMs)));
    }
    const QString failure = answered ? statusFailure(connection->head.left(statusLineLimit)) : QString();
    if (connection->use == Connection::Use::Draining) {
        if (connection->phase == Connection::Phase::Done)
            keep(connection);
        else if (connection->phase == Connection::Phase::Unusable)
            close(connection);
    }
    if (answered)
        complete(std::move(*answered), failure);
}

void NetworkBrowser::onLost(const ConnectionPointer &connection, const QString &failure)
{
    if (connection->use != Connection::Use::Busy) {
        close(connection);
        return;
    }
    Request request = *std::exchange(connection->request, std::nullopt);
    const bool again = connection->reused && !connection->answerBegun;
    close(connection);
    if (!again) {
        complete(std::move(request), failure);
        return;
    }
    qCDebug(lcBox) << "the box closed a kept connection:" << failure << "- sending"
                   << request.url.toDisplayString(QUrl::RemoveUserInfo) << "again on a new one";
    dispatch(std::move(request), false);
}

void NetworkBrowser::onTimeout(const ConnectionPointer &connection)
{
    if (connection->use != Connection::Use::Busy) {
        close(connection);
        return;
    }
    Request request = *std::exchange(connection->request, std::nullopt);
    close(connection);
    complete(std::move(request), u"keine Antwort innerhalb von %1 s"_s.arg(m_limits.deadlineMs / 1000.0));
}

void NetworkBrowser::keep(const ConnectionPointer &connection)
{
    const auto kept = std::count_if(m_connections.cbegin(), m_connections.cend(), [&connection](const auto &other) {
        return other->use == Connection::Use::Kept && other->box == connection->box;
    });
    if (kept >= m_limits.maxInFlight) {
        close(connection);
        return;
    }
    connection->use = Connection::Use::Kept;
    connection->timer->start(m_limits.idleMs);
}

void NetworkBrowser::close(const ConnectionPointer &connection)
{
    if (connection->use == Connection::Use::Closed)
        return;
    connection->use = Connection::Use::Closed;
    std::erase(m_connections, connection);
    connection->timer->stop();
    connection->timer->disconnect(this);
    connection->socket->disconnect(this);
    connection->socket->abort();
    connection->socket->deleteLater();
}

void NetworkBrowser::markOut(Request &request)
{
    if (request.out)
        return;
    request.out = true;
    emit requestOut();
}

void NetworkBrowser::complete(Request request, const QString &failure)
{
    if (!failure.isEmpty())
        qCWarning(lcBox) << request.url.toDisplayString(QUrl::RemoveUserInfo) << "failed:" << failure;
    reportOutcome(request.url.toString(), failure);
    markOut(request);
    --m_running;
    startWaiting();
}

void NetworkBrowser::startWaiting()
{
    while (!m_waiting.isEmpty() && m_running < m_limits.maxInFlight)
        start(m_waiting.dequeue());
}
