// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/network_browser.h"
#include "endless_http_server.h"
#include "recording_http_server.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <algorithm>

class TestNetworkBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_server.listen()); }
    void init() { m_server.clear(); }

    void getsExactlyTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("requestLine");

        QTest::newRow("call notification") << "http://BOX/cgi-bin/message?Anruf von 0815 4711"
                                           << QByteArray("GET /cgi-bin/message?Anruf%20von%200815%204711 HTTP/1.1");
        QTest::newRow("typed %0A goes unchanged")
            << "http://BOX/cgi-bin/message?Anruf%0AMaier" << QByteArray("GET /cgi-bin/message?Anruf%0AMaier HTTP/1.1");
        QTest::newRow("umlauts and line break") << QStringLiteral("http://BOX/cgi-bin/message?Müller\r\n")
                                                << QByteArray("GET /cgi-bin/message?M%C3%BCller%0D%0A HTTP/1.1");
        QTest::newRow("doubled ?") << "http://BOX/cgi-bin/message??Anruf"
                                   << QByteArray("GET /cgi-bin/message??Anruf HTTP/1.1");
        QTest::newRow("kind form") << "http://BOX/cgi-bin/message?message?nmsg=?Anruf"
                                   << QByteArray("GET /cgi-bin/message?message?nmsg=?Anruf HTTP/1.1");
        QTest::newRow("empty text") << "http://BOX/cgi-bin/message?" << QByteArray("GET /cgi-bin/message? HTTP/1.1");
        QTest::newRow("logo") << "http://BOX/logo.gif" << QByteArray("GET /logo.gif HTTP/1.1");
        QTest::newRow("version") << "http://BOX/cgi-bin/info?version"
                                 << QByteArray("GET /cgi-bin/info?version HTTP/1.1");
        QTest::newRow("start page") << "http://BOX" << QByteArray("GET / HTTP/1.1");
        QTest::newRow("backslashes") << "http:\\\\BOX" << QByteArray("GET / HTTP/1.1");
        QTest::newRow("box ending in slash")
            << "http://BOX//cgi-bin/info?version" << QByteArray("GET //cgi-bin/info?version HTTP/1.1");
    }

    void getsExactlyTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, requestLine);

        NetworkBrowser browser;
        browser.navigate(address.replace(QStringLiteral("BOX"), m_server.boxAddress()));
        QVERIFY(m_server.waitForRequests(1));
        QCOMPARE(m_server.requestLines(), QList<QByteArray>{requestLine});
        QTRY_COMPARE(browser.runningRequests(), 0);
    }

    void headersNameTheBoxAndItsUser_data()
    {
        QTest::addColumn<QString>("userInfo");
        QTest::addColumn<QByteArrayList>("headers");

        QTest::newRow("no user") << "" << QByteArrayList{"Host: BOX", "Connection: keep-alive"};
        QTest::newRow("user and password")
            << "root:dreambox@"
            << QByteArrayList{"Host: BOX", "Authorization: Basic cm9vdDpkcmVhbWJveA==", "Connection: keep-alive"};
    }

    void headersNameTheBoxAndItsUser()
    {
        QFETCH(QString, userInfo);
        QFETCH(QByteArrayList, headers);

        NetworkBrowser browser;
        browser.navigate(QStringLiteral("http://%1%2/logo.gif").arg(userInfo, m_server.boxAddress()));
        QTRY_COMPARE(m_server.requestHeads().size(), 1);
        QByteArrayList expected{"GET /logo.gif HTTP/1.1"};
        for (const QByteArray &header : headers)
            expected.append(QByteArray(header).replace("BOX", m_server.boxAddress().toLatin1()));
        QCOMPARE(m_server.requestHeads().first(), expected.join("\r\n"));
    }

    void requestsInARowAllArrive()
    {
        NetworkBrowser browser;
        QList<QByteArray> expected;
        for (int i = 0; i < 8; ++i) {
            browser.navigate(QStringLiteral("http://%1/cgi-bin/message?Anruf%2").arg(m_server.boxAddress()).arg(i));
            expected.append("/cgi-bin/message?Anruf" + QByteArray::number(i));
        }
        QVERIFY(m_server.waitForRequests(int(expected.size())));
        QList<QByteArray> targets = m_server.targets();
        std::sort(targets.begin(), targets.end());
        QCOMPARE(targets, expected);
        QTRY_COMPARE(browser.runningRequests(), 0);
    }

    void sendsNothingForOtherAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("ftp") << "ftp://BOX";
        QTest::newRow("telnet") << "telnet://BOX";
        QTest::newRow("mailto") << "mailto:info@example.org";
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("http without a host") << "http:///cgi-bin/message?x";
    }

    void sendsNothingForOtherAddresses()
    {
        QFETCH(QString, address);
        NetworkBrowser browser;
        browser.navigate(address.replace(QStringLiteral("BOX"), m_server.boxAddress()));
        QCOMPARE(browser.runningRequests(), 0);
        browser.navigate(QStringLiteral("http://%1/logo.gif").arg(m_server.boxAddress()));
        QVERIFY(m_server.waitForRequests(1));
        QTest::qWait(100); // bounded wait for a request that must not come
        QCOMPARE(m_server.targets(), QList<QByteArray>{"/logo.gif"});
    }

    void closedPortEndsTheRequest()
    {
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        NetworkBrowser browser(nullptr, {.deadlineMs = 600000});
        browser.navigate(QStringLiteral("http://127.0.0.1:%1/cgi-bin/message?x").arg(port));
        QCOMPARE(browser.runningRequests(), 1);
        QTRY_COMPARE(browser.runningRequests(), 0);
    }

    void boxThatDoesNotAnswerIsGivenUp()
    {
        RecordingHttpServer silent;
        silent.setAnswering(false);
        QVERIFY(silent.listen());
        NetworkBrowser browser(nullptr, {.deadlineMs = 300});
        browser.navigate(QStringLiteral("http://%1/cgi-bin/message?x").arg(silent.boxAddress()));
        browser.navigate(QStringLiteral("http://%1/cgi-bin/message?y").arg(silent.boxAddress()));
        QCOMPARE(browser.runningRequests(), 2);
        QVERIFY(silent.waitForRequests(2));
        QTRY_COMPARE(browser.runningRequests(), 0);
    }

    // How each request ended reaches the outcome handler, with the reason in
    // German for what a user meets.
    void reportsHowEachRequestEnded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure");
        QTest::newRow("answered") << "answered"
                                  << "";
        QTest::newRow("login wanted") << "login"
                                      << "HTTP-Status 401";
        QTest::newRow("refused") << "closed port"
                                 << "Verbindung abgelehnt";
        QTest::newRow("silent") << "silent"
                                << "keine Antwort innerhalb von 0.3 s";
    }
    void reportsHowEachRequestEnded()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        RecordingHttpServer box;
        QString address;
        if (kind == "closed port") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            address = QStringLiteral("http://127.0.0.1:%1/cgi-bin/message?x").arg(probe.serverPort());
        } else {
            QVERIFY(box.listen());
            box.setAnswering(kind != "silent");
            if (kind == "login")
                box.requireLogin();
            address = QStringLiteral("http://%1/cgi-bin/message?x").arg(box.boxAddress());
        }
        NetworkBrowser browser(nullptr, {.deadlineMs = 300});
        QStringList outcomes;
        browser.setOutcomeHandler(
            [&outcomes](const QString &where, const QString &why) { outcomes << where + u'|' + why; });
        browser.navigate(address);
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first(), address + u'|' + failure);
        QTRY_COMPARE(browser.runningRequests(), 0);
        QCOMPARE(outcomes.size(), 1);
    }

    // A burst of requests opens only a few connections at once; the rest go
    // in order as earlier ones end, and a wait that is full gives up its
    // oldest request for the newest.
    void burstKeepsFewConnectionsAndTheNewestRequests()
    {
        RecordingHttpServer silent;
        silent.setAnswering(false);
        QVERIFY(silent.listen());
        NetworkBrowser browser(nullptr, {.deadlineMs = 300, .maxInFlight = 2, .maxWaiting = 3});
        QSignalSpy out(&browser, &NetworkBrowser::requestOut);
        for (int i = 0; i < 10; ++i)
            browser.navigate(QStringLiteral("http://%1/cgi-bin/message?x%2").arg(silent.boxAddress()).arg(i));
        QCOMPARE(browser.runningRequests(), 2);
        QCOMPARE(browser.waitingRequests(), 3);
        QCOMPARE(browser.droppedRequests(), 5);
        QVERIFY(silent.waitForRequests(2));
        QCOMPARE(silent.targets(), (QList<QByteArray>{"/cgi-bin/message?x0", "/cgi-bin/message?x1"}));

        QVERIFY(silent.waitForRequests(5, 10000));
        QTRY_COMPARE(browser.runningRequests(), 0);
        QCOMPARE(browser.waitingRequests(), 0);
        QCOMPARE(silent.targets(),
                 (QList<QByteArray>{"/cgi-bin/message?x0", "/cgi-bin/message?x1", "/cgi-bin/message?x7",
                                    "/cgi-bin/message?x8", "/cgi-bin/message?x9"}));
        // Every request, sent or dropped, is out once.
        QCOMPARE(out.size(), 10);
    }

    // A box that answers frees its connection at once for the next request.
    void answeredRequestsMakeRoomForWaitingOnes()
    {
        NetworkBrowser browser(nullptr, {.deadlineMs = 600000, .maxInFlight = 1, .maxWaiting = 100});
        for (int i = 0; i < 20; ++i)
            browser.navigate(QStringLiteral("http://%1/cgi-bin/message?x%2").arg(m_server.boxAddress()).arg(i));
        QVERIFY(m_server.waitForRequests(20));
        QCOMPARE(browser.droppedRequests(), 0);
        QList<QByteArray> expected;
        for (int i = 0; i < 20; ++i)
            expected << "/cgi-bin/message?x" + QByteArray::number(i);
        QCOMPARE(m_server.targets(), expected);
        QTRY_COMPARE(browser.runningRequests(), 0);
    }

    // Every request ends by its deadline however the box answers, and the
    // connection to the box is closed, not left open.
    void boxThatNeverFinishesItsAnswerIsGivenUp_data()
    {
        QTest::addColumn<EndlessHttpServer::Answer>("answer");
        QTest::addColumn<int>("deadlineMs");
        // A byte every 50 ms and no line end: only the deadline ends it.
        QTest::newRow("status line trickles") << EndlessHttpServer::Answer::Trickle << 800;
        // The status line is there at once: no need to wait for the deadline.
        QTest::newRow("endless chunked body") << EndlessHttpServer::Answer::EndlessBody << 600000;
    }

    void boxThatNeverFinishesItsAnswerIsGivenUp()
    {
        QFETCH(EndlessHttpServer::Answer, answer);
        QFETCH(int, deadlineMs);

        EndlessHttpServer box(answer);
        QVERIFY(box.listen());
        NetworkBrowser browser(nullptr, {.deadlineMs = deadlineMs});
        for (int i = 0; i < 3; ++i)
            browser.navigate(QStringLiteral("http://%1/cgi-bin/message?x%2").arg(box.boxAddress()).arg(i));
        QTRY_COMPARE_WITH_TIMEOUT(box.connectionsSeen(), 3, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(browser.runningRequests(), 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(box.connectionsOpen(), 0, 5000);
        QVERIFY(box.bytesSent() > 0);
    }

    // A connection the box keeps carries the next requests to it; one whose
    // answer forbids it, or whose answer ends only with the connection, or
    // is longer than the browser reads, is closed after the answer, even
    // where the box would go on.
    void keptConnectionCarriesTheNextRequests_data()
    {
        QTest::addColumn<RecordingHttpServer::Connections>("connections");
        QTest::addColumn<qint64>("drainLimit");
        QTest::addColumn<int>("connectionsSeen");
        using C = RecordingHttpServer::Connections;
        const qint64 enough = NetworkBrowser::Limits().drainLimit;
        QTest::newRow("HTTP/1.1") << C::Keep << enough << 1;
        QTest::newRow("HTTP/1.1, chunked") << C::KeepChunked << enough << 1;
        QTest::newRow("HTTP/1.0 with keep-alive") << C::Http10KeepAlive << enough << 1;
        QTest::newRow("HTTP/1.1 with Connection: close") << C::SayClose << enough << 3;
        QTest::newRow("HTTP/1.0") << C::Http10 << enough << 3;
        QTest::newRow("no length") << C::NoLength << enough << 3;
        QTest::newRow("answer longer than the browser reads") << C::Keep << qint64(20) << 3;
        QTest::newRow("chunked answer longer than the browser reads") << C::KeepChunked << qint64(20) << 3;
        QTest::newRow("answered and closed") << C::Close << enough << 3;
    }
    void keptConnectionCarriesTheNextRequests()
    {
        QFETCH(RecordingHttpServer::Connections, connections);
        QFETCH(qint64, drainLimit);
        QFETCH(int, connectionsSeen);
        RecordingHttpServer box;
        QVERIFY(box.listen());
        box.setConnections(connections);
        NetworkBrowser browser(nullptr, {.drainLimit = drainLimit});
        QStringList failures;
        browser.setOutcomeHandler([&failures](const QString &, const QString &failure) { failures << failure; });
        QSignalSpy out(&browser, &NetworkBrowser::requestOut);
        for (int i = 0; i < 3; ++i) {
            browser.navigate(QStringLiteral("http://%1/cgi-bin/message?x%2").arg(box.boxAddress()).arg(i));
            QTRY_COMPARE(failures.size(), i + 1);
            // Kept or closed once the whole answer is read.
            QTRY_COMPARE(browser.openConnections(), connectionsSeen == 1 ? 1 : 0);
        }
        QCOMPARE(failures, QStringList(3, QString()));
        QCOMPARE(box.targets(),
                 (QList<QByteArray>{"/cgi-bin/message?x0", "/cgi-bin/message?x1", "/cgi-bin/message?x2"}));
        QCOMPARE(box.connectionsSeen(), connectionsSeen);
        QCOMPARE(out.size(), 3);
        QCOMPARE(browser.runningRequests(), 0);
    }

    // The box closes a kept connection while it waits: the next request
    // goes on a new connection, once.
    void boxThatClosesAKeptConnectionGetsANewOne()
    {
        RecordingHttpServer box;
        QVERIFY(box.listen());
        box.setConnections(RecordingHttpServer::Connections::Keep);
        NetworkBrowser browser;
        QStringList failures;
        browser.setOutcomeHandler([&failures](const QString &, const QString &failure) { failures << failure; });
        browser.navigate(QStringLiteral("http://%1/cgi-bin/message?eins").arg(box.boxAddress()));
        QTRY_COMPARE(failures.size(), 1);
        QTRY_COMPARE(browser.openConnections(), 1);
        QCOMPARE(box.closeIdleConnections(), 1);
        QTRY_COMPARE(browser.openConnections(), 0);
        browser.navigate(QStringLiteral("http://%1/cgi-bin/message?zwei").arg(box.boxAddress()));
        QTRY_COMPARE(failures.size(), 2);
        QCOMPARE(failures, (QStringList{QString(), QString()}));
        QCOMPARE(box.targets(), (QList<QByteArray>{"/cgi-bin/message?eins", "/cgi-bin/message?zwei"}));
        QCOMPARE(box.connectionsSeen(), 2);
    }

    // A connection lost while a request is under way: a kept one that has
    // not answered yet may have been closed by the box just as the request
    // went out, so the request goes once more on a new connection; after
    // any byte of an answer, or on a new connection, the loss is the
    // request's failure.
    void requestThatLosesItsConnection_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QByteArray>("partialAnswer");
        QTest::addColumn<int>("sent");
        QTest::addColumn<bool>("answered");
        QTest::newRow("kept connection, nothing answered: sent again") << true << QByteArray() << 2 << true;
        QTest::newRow("kept connection, part of an answer: given up") << true << QByteArray("HTTP/1.1 2") << 1 << false;
        QTest::newRow("new connection, nothing answered: given up") << false << QByteArray() << 1 << false;
    }
    void requestThatLosesItsConnection()
    {
        QFETCH(bool, kept);
        QFETCH(QByteArray, partialAnswer);
        QFETCH(int, sent);
        QFETCH(bool, answered);
        RecordingHttpServer box;
        QVERIFY(box.listen());
        box.setConnections(kept ? RecordingHttpServer::Connections::Keep : RecordingHttpServer::Connections::Close);
        NetworkBrowser browser;
        QStringList failures;
        browser.setOutcomeHandler([&failures](const QString &, const QString &failure) { failures << failure; });
        QSignalSpy out(&browser, &NetworkBrowser::requestOut);
        browser.navigate(QStringLiteral("http://%1/logo.gif").arg(box.boxAddress()));
        QTRY_COMPARE(failures.size(), 1);
        QTRY_COMPARE(browser.openConnections(), kept ? 1 : 0);

        box.failNextRequest(partialAnswer);
        browser.navigate(QStringLiteral("http://%1/cgi-bin/message?x").arg(box.boxAddress()));
        QTRY_COMPARE(failures.size(), 2);
        QTRY_COMPARE(browser.runningRequests(), 0);
        QCOMPARE(box.requestsFor("/cgi-bin/message?x"), sent);
        if (answered) {
            QCOMPARE(failures.last(), QString());
        } else {
            QVERIFY2(failures.last() == u"Verbindung ohne Antwort geschlossen" ||
                         failures.last() == u"Gegenstelle hat die Verbindung geschlossen",
                     qPrintable(failures.last()));
        }
        QCOMPARE(box.connectionsSeen(), kept && answered ? 2 : kept ? 1 : 2);
        QCOMPARE(out.size(), 2);
        QTest::qWait(100); // bounded wait for a third attempt that must not come
        QCOMPARE(box.requestsFor("/cgi-bin/message?x"), sent);
    }

    void endsWithRequestsRunning()
    {
        RecordingHttpServer silent;
        silent.setAnswering(false);
        QVERIFY(silent.listen());
        auto browser = std::make_unique<NetworkBrowser>();
        browser->navigate(QStringLiteral("http://%1/cgi-bin/message?x").arg(silent.boxAddress()));
        QVERIFY(silent.waitForRequests(1));
        browser.reset();
        QTest::qWait(100); // bounded wait: the ended requests must not call back
    }

private:
    RecordingHttpServer m_server;
};

QTEST_MAIN(TestNetworkBrowser)
#include "tst_network_browser.moc"
