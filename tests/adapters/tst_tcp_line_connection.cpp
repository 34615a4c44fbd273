// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/tcp_line_connection.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

// The real connection against a loopback server that plays the source.
class TestTcpLineConnection : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a fresh server on a loopback port chosen by the system and a connection that
    // is not yet open.
    void init()
    {
        m_server = new QTcpServer;
        QVERIFY(m_server->listen(QHostAddress::LocalHost));
        m_connection = new TcpLineConnection;
    }
    // The connection goes first; the accepted peer sockets are children of the server (see
    // accept()) and are deleted with it.
    void cleanup()
    {
        delete m_connection;
        delete m_server;
    }

    void linesArriveWholeOnTheOwnersThread()
    {
        QSignalSpy connected(m_connection, &TextLineConnection::connected);
        QList<QByteArray> lines;
        QList<QThread *> threads;
        // Records the thread that each line is delivered on, so that the end of the test can check
        // that it is the test object's own thread.
        connect(m_connection, &TextLineConnection::lineArrived, this, [&](const QByteArray &line) {
            lines << line;
            threads << QThread::currentThread();
        });
        m_connection->open(QStringLiteral("127.0.0.1"), m_server->serverPort());
        QTcpSocket *peer = accept();
        QVERIFY(peer);
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, 10000);

        // One source line split over two writes: the connection must join the pieces before it
        // reports a line.
        peer->write("13.12.26 20:15:01;RING;0;030");
        peer->flush();
        // After the completed line come a 5000-byte line, "second" and an unterminated "third".
        // Only the first line and "second" may arrive: the long line is not reported, "third"
        // waits for its terminator, and "\r\n" is stripped.
        peer->write("1234567;4711;SIP0;\r\n" + QByteArray(5000, 'x') + "\r\nsecond\r\nthird");
        peer->flush();
        QTRY_COMPARE(lines.size(), 2);
        QCOMPARE(lines, (QList<QByteArray>{"13.12.26 20:15:01;RING;0;0301234567;4711;SIP0;", "second"}));
        QVERIFY(std::all_of(threads.cbegin(), threads.cend(), [this](QThread *t) { return t == thread(); }));
    }

    void endOfTheConnectionFailsOnce()
    {
        QSignalSpy failed(m_connection, &TextLineConnection::failed);
        QList<QByteArray> lines;
        connect(m_connection, &TextLineConnection::lineArrived, this, [&](const QByteArray &line) { lines << line; });
        m_connection->open(QStringLiteral("127.0.0.1"), m_server->serverPort());
        QTcpSocket *peer = accept();
        QVERIFY(peer);
        // A last line just before the source goes still counts.
        peer->write("last\n");
        // The last line ends in a bare "\n", which must also count as a terminator before the end
        // is reported.
        peer->disconnectFromHost();
        QVERIFY(failed.wait(10000));
        QCOMPARE(lines, QList<QByteArray>{"last"});
        // Bounded wait for a second failure for the same end: the reader's
        // thread can only be reached by opening anew, which silences the old end.
        QTest::qWait(100);
        QCOMPARE(failed.size(), 1);
    }

    void nobodyListeningFails()
    {
        // The port is taken from the server and then closed, so nothing listens there. The failure
        // must carry a non-empty reason as its first argument.
        const quint16 port = m_server->serverPort();
        m_server->close();
        QSignalSpy failed(m_connection, &TextLineConnection::failed);
        m_connection->open(QStringLiteral("127.0.0.1"), port);
        QVERIFY(failed.wait(10000));
        QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    }

    void closedConnectionSaysNothingMore()
    {
        QSignalSpy failed(m_connection, &TextLineConnection::failed);
        QSignalSpy arrived(m_connection, &TextLineConnection::lineArrived);
        m_connection->open(QStringLiteral("127.0.0.1"), m_server->serverPort());
        QPointer<QTcpSocket> peer = accept();
        QVERIFY(peer);
        // The peer's disconnected signal shows that close() reached the socket. The line written
        // just before it may never be reported.
        QSignalSpy peerGone(peer.data(), &QTcpSocket::disconnected);
        peer->write("before close\n");
        m_connection->close();
        QVERIFY(peerGone.wait(10000));
        QTest::qWait(100); // bounded wait, as above: nothing of the closed connection may follow
        QCOMPARE(failed.size(), 0);
        QCOMPARE(arrived.size(), 0);
    }

    void reopenedConnectionReportsOnlyTheNewOne()
    {
        QList<QByteArray> lines;
        connect(m_connection, &TextLineConnection::lineArrived, this, [&](const QByteArray &line) { lines << line; });
        m_connection->open(QStringLiteral("127.0.0.1"), m_server->serverPort());
        QTcpSocket *first = accept();
        QVERIFY(first);
        // Opening again replaces the first connection. QTRY_COMPARE passes only with exactly
        // {"new"}: had "old" arrived, the list could never equal it.
        m_connection->open(QStringLiteral("127.0.0.1"), m_server->serverPort());
        QTcpSocket *second = accept();
        QVERIFY(second);
        first->write("old\n");
        second->write("new\n");
        QTRY_COMPARE(lines, QList<QByteArray>{"new"});
    }

    void keepAliveIsOn()
    {
        QSignalSpy connected(m_connection, &TextLineConnection::connected);
        m_connection->open(QStringLiteral("127.0.0.1"), m_server->serverPort());
        QTcpSocket *peer = accept();
        QVERIFY(peer);
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, 10000);
        // Inspects the socket itself, because the connection exposes no keep-alive settings.
        QVERIFY(keepAliveOnSomeClientSocket(m_server->serverPort()));
    }

private:
    // Returns the next connection the server accepts, waiting up to 10 s when none is pending, or
    // nullptr on timeout. Reparenting to the server ties the socket's life to it, so cleanup()
    // frees it.
    QTcpSocket *accept()
    {
        if (!m_server->hasPendingConnections() && !m_server->waitForNewConnection(10000))
            return nullptr;
        QTcpSocket *socket = m_server->nextPendingConnection();
        socket->setParent(m_server);
        return socket;
    }

    // Looks through this process's descriptors for the client end of a
    // connection to the port and reads its keep-alive settings.
    static bool keepAliveOnSomeClientSocket(quint16 serverPort)
    {
        // Descriptors 0 to 2 are the standard streams, so the scan starts at 3; only descriptors
        // below 1024 are examined.
        for (int fd = 3; fd < 1024; ++fd) {
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            // getpeername fails on descriptors that are not connected sockets. An IPv4 socket
            // whose peer port is the server's port is the client end, since the server's accepted
            // sockets have the client's port as their peer.
            if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &length) != 0 || peer.sin_family != AF_INET ||
                ntohs(peer.sin_port) != serverPort)
                continue;
            int on = 0;
            int idle = 0;
            socklen_t size = sizeof on;
            ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &size);
            size = sizeof idle;
            ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size);
            // The first matching socket decides: keep-alive must be on, with 60 s of idle time
            // before probing starts.
            return on == 1 && idle == 60;
        }
        return false;
    }

    // Both objects are created in init() and deleted in cleanup().
    QTcpServer *m_server = nullptr;
    TcpLineConnection *m_connection = nullptr;
};

QTEST_GUILESS_MAIN(TestTcpLineConnection)
#include "tst_tcp_line_connection.moc"
