#include "adapters/web_engine_pane.h"
#include "recording_http_server.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

namespace {

QWebEngineView *viewOf(WebEnginePane &pane)
{
    return qobject_cast<QWebEngineView *>(pane.widget());
}

QStringList withBox(const QStringList &addresses, const QString &box)
{
    QStringList result;
    for (const QString &address : addresses)
        result.append(QString(address).replace(QStringLiteral("BOX"), box));
    return result;
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestWebEnginePane : public QObject
{
    Q_OBJECT

private slots:
    // The first load of a run starts the engine's processes and takes far
    // longer than any later one.
    void initTestCase()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        WebEnginePane pane;
        pane.navigate(QStringLiteral("http://%1").arg(server.boxAddress()));
        QVERIFY(server.waitForRequests(1, 60000));
    }

    void init()
    {
        m_server = std::make_unique<RecordingHttpServer>();
        QVERIFY(m_server->listen());
        m_external.clear();
        m_pane = std::make_unique<WebEnginePane>([this](const QUrl &url) { m_external.append(url); });
        m_pane->widget()->resize(640, 480);
        m_pane->widget()->show();
    }

    void cleanup()
    {
        m_pane.reset();
        m_server.reset();
    }

    void requestsGivenAtOnceArriveInOrder_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QList<QByteArray>>("targets");

        QTest::newRow("message, then start page") << QStringList{"http://BOX/cgi-bin/message?Hallo Welt", "http://BOX"}
                                                  << QList<QByteArray>{"/cgi-bin/message?Hallo%20Welt", "/"};
        QTest::newRow("typed %0A goes unchanged")
            << QStringList{"http://BOX/cgi-bin/message?Zeile 1%0AZeile 2", "http://BOX"}
            << QList<QByteArray>{"/cgi-bin/message?Zeile%201%0AZeile%202", "/"};
        QTest::newRow("umlauts and a typed line break")
            << QStringList{QStringLiteral("http://BOX/cgi-bin/message?Grüße\r\nvom PC"), "http://BOX"}
            << QList<QByteArray>{"/cgi-bin/message?Gr%C3%BC%C3%9Fe%0D%0Avom%20PC", "/"};
        QTest::newRow("starting address with backslashes") << QStringList{"http:\\\\BOX"} << QList<QByteArray>{"/"};
        QTest::newRow("empty query keeps its ?")
            << QStringList{"http://BOX/cgi-bin/getPMT?"} << QList<QByteArray>{"/cgi-bin/getPMT?"};
        QTest::newRow("empty message text, then start page")
            << QStringList{"http://BOX/cgi-bin/message?", "http://BOX"} << QList<QByteArray>{"/cgi-bin/message?", "/"};
        QTest::newRow("doubled ?") << QStringList{"http://BOX/cgi-bin/message??Anruf"}
                                   << QList<QByteArray>{"/cgi-bin/message??Anruf"};
        QTest::newRow("same address twice") << QStringList{"http://BOX", "http://BOX"} << QList<QByteArray>{"/", "/"};
        QTest::newRow("four at once") << QStringList{"http://BOX/cgi-bin/message?Erinnerung",
                                                     "http://BOX/cgi-bin/screenshot",
                                                     "http://BOX/cgi-bin/getcurrentepg", "http://BOX"}
                                      << QList<QByteArray>{"/cgi-bin/message?Erinnerung", "/cgi-bin/screenshot",
                                                           "/cgi-bin/getcurrentepg", "/"};
    }

    void requestsGivenAtOnceArriveInOrder()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QList<QByteArray>, targets);

        for (const QString &address : withBox(addresses, m_server->boxAddress()))
            m_pane->navigate(address);

        QVERIFY(m_server->waitForRequests(int(targets.size())));
        QCOMPARE(m_server->targets(), targets);
        for (const QByteArray &line : m_server->requestLines())
            QVERIFY2(line.startsWith("GET ") && line.endsWith(" HTTP/1.1"), line.constData());
        QTRY_COMPARE_WITH_TIMEOUT(viewOf(*m_pane)->url().path(),
                                  QString::fromLatin1(targets.last()).section(u'?', 0, 0), 15000);
    }

    // The user followed a link that is still loading when the program asks
    // for two pages: the program's first page must not wait for the user's
    // load, nor be cut short by it.
    void loadUnderWayBeforeTheProgramsOwn()
    {
        WebEnginePane pane({}, 600000);
        RecordingHttpServer hanging;
        hanging.setAnswering(false);
        QVERIFY(hanging.listen());
        auto *view = qobject_cast<QWebEngineView *>(pane.widget());
        QSignalSpy started(view->page(), &QWebEnginePage::loadStarted);
        view->load(QUrl(QStringLiteral("http://%1/link").arg(hanging.boxAddress())));
        QVERIFY(hanging.waitForRequests(1));
        QVERIFY(started.count() > 0 || started.wait(15000));

        pane.navigate(QStringLiteral("http://%1/cgi-bin/message?Hallo").arg(m_server->boxAddress()));
        pane.navigate(QStringLiteral("http://%1").arg(m_server->boxAddress()));

        QVERIFY(m_server->waitForRequests(2, 30000));
        QCOMPARE(m_server->targets(), (QList<QByteArray>{"/cgi-bin/message?Hallo", "/"}));
    }

    void boxThatDoesNotAnswerHoldsTheQueueOnlyForAWhile_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<int>("loadWaitMs");

        // A closed port fails at once; the queue must go on at that failure,
        // long before its wait is over.
        QTest::newRow("closed port") << false << 600000;
        QTest::newRow("connection that never answers") << true << 2000;
    }

    void boxThatDoesNotAnswerHoldsTheQueueOnlyForAWhile()
    {
        QFETCH(bool, listening);
        QFETCH(int, loadWaitMs);

        WebEnginePane pane({}, loadWaitMs);
        RecordingHttpServer silent;
        silent.setAnswering(false);
        QString silentBox = QStringLiteral("127.0.0.1:%1").arg(closedPort());
        if (listening) {
            QVERIFY(silent.listen());
            silentBox = silent.boxAddress();
        }

        pane.navigate(QStringLiteral("http://%1/cgi-bin/message?Hallo").arg(silentBox));
        pane.navigate(QStringLiteral("http://%1/cgi-bin/message?Zweite").arg(m_server->boxAddress()));

        QVERIFY(m_server->waitForRequests(1, 30000));
        QCOMPARE(m_server->targets(), QList<QByteArray>{"/cgi-bin/message?Zweite"});
        if (listening)
            QCOMPARE(silent.targets(), QList<QByteArray>{"/cgi-bin/message?Hallo"});
    }

    // A reminder or a message must not wait for a page the box is slow with,
    // nor for a box that hangs: each request leaves while the slow page is
    // still loading, none is lost, and the newest is the page that shows.
    void navigationsDoNotWaitForASlowPage_data()
    {
        QTest::addColumn<bool>("boxHangs");
        QTest::addColumn<int>("apartMs");

        // A message and the start page given in one go; or each a moment
        // after the one before, which finds that one just sent and unanswered.
        QTest::newRow("page held for 8 s") << false << 0;
        QTest::newRow("page held for 8 s, a moment apart") << false << 5;
        QTest::newRow("box that never answers") << true << 0;
        QTest::newRow("box that never answers, a moment apart") << true << 5;
    }

    void navigationsDoNotWaitForASlowPage()
    {
        QFETCH(bool, boxHangs);
        QFETCH(int, apartMs);

        // Without its request watch, the pane would hold each step for the
        // whole wait given here.
        WebEnginePane pane({}, 600000);
        pane.widget()->resize(640, 480);
        pane.widget()->show();
        if (boxHangs)
            m_server->setAnswering(false);
        else
            m_server->holdPage("/cgi-bin/getcurrentepg", 8000);
        QSignalSpy released(m_server.get(), &RecordingHttpServer::heldPageReleased);
        const QString box = QStringLiteral("http://%1").arg(m_server->boxAddress());

        pane.navigate(box + QStringLiteral("/cgi-bin/getcurrentepg"));
        QVERIFY(m_server->waitForRequests(1, 30000));
        const QString addresses[] = {box + QStringLiteral("/cgi-bin/message?Erinnerung"),
                                     box + QStringLiteral("/cgi-bin/message?Hallo Box"), box};
        for (const QString &address : addresses) {
            pane.navigate(address);
            if (apartMs > 0)
                QTest::qWait(apartMs);
        }

        QVERIFY(m_server->waitForRequests(4, 30000));
        QCOMPARE(released.count(), 0);
        QCOMPARE(m_server->targets(), (QList<QByteArray>{"/cgi-bin/getcurrentepg", "/cgi-bin/message?Erinnerung",
                                                         "/cgi-bin/message?Hallo%20Box", "/"}));
        if (boxHangs)
            return;

        auto *view = qobject_cast<QWebEngineView *>(pane.widget());
        QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/"), 15000);
        // The held page, answered at last, no longer takes the pane.
        QVERIFY(released.wait(30000));
        QTest::qWait(500);
        QCOMPARE(view->url().path(), QStringLiteral("/"));
        QCOMPARE(m_server->targets().size(), 4);
    }

    void historyStepsWithoutHistoryDoNothing()
    {
        m_pane->goBack();
        m_pane->goForward();
        m_pane->navigate(QStringLiteral("http://%1/cgi-bin/streaminfo").arg(m_server->boxAddress()));
        QVERIFY(m_server->waitForRequests(1));
        QWebEngineView *view = viewOf(*m_pane);
        QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/cgi-bin/streaminfo"), 15000);

        m_pane->goBack();
        m_pane->goForward();
        QTest::qWait(300); // bounded wait: the steps must not load anything
        QCOMPARE(view->url().path(), QStringLiteral("/cgi-bin/streaminfo"));
        QCOMPARE(view->history()->count(), 1);
    }

    void walksBackAndForward()
    {
        const QString box = QStringLiteral("http://%1").arg(m_server->boxAddress());
        QWebEngineView *view = viewOf(*m_pane);

        // Pages the user has seen, one after the other, make up the history.
        m_pane->navigate(box + QStringLiteral("/cgi-bin/screenshot"));
        QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/cgi-bin/screenshot"), 15000);
        m_pane->navigate(box + QStringLiteral("/cgi-bin/getcurrentepg"));
        QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/cgi-bin/getcurrentepg"), 15000);
        m_pane->navigate(box + QStringLiteral("/cgi-bin/streaminfo"));
        // Given at once, the step back waits for the load before it.
        m_pane->goBack();
        QTRY_COMPARE_WITH_TIMEOUT(view->history()->count(), 3, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/cgi-bin/getcurrentepg"), 15000);

        m_pane->goBack();
        QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/cgi-bin/screenshot"), 15000);
        m_pane->goBack();
        QTest::qWait(300); // bounded wait: the step past the start must not load
        QCOMPARE(view->url().path(), QStringLiteral("/cgi-bin/screenshot"));

        m_pane->goForward();
        QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/cgi-bin/getcurrentepg"), 15000);
        m_pane->goForward();
        QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/cgi-bin/streaminfo"), 15000);
    }

    void otherSchemesGoToTheHandler_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("handed");

        QTest::newRow("ftp") << "ftp://BOX" << QByteArray("ftp://BOX");
        QTest::newRow("telnet") << "telnet://BOX" << QByteArray("telnet://BOX");
        QTest::newRow("mailto") << "mailto:info@example.org?subject=Fern pult"
                                << QByteArray("mailto:info@example.org?subject=Fern%20pult");
        QTest::newRow("http without a host: nowhere") << "http:///cgi-bin/message?x" << QByteArray();
        QTest::newRow("file: nowhere") << "file:///etc/hostname" << QByteArray();
    }

    void otherSchemesGoToTheHandler()
    {
        QFETCH(QString, address);
        QFETCH(QByteArray, handed);
        const QString box = m_server->boxAddress();

        m_pane->navigate(address.replace(QStringLiteral("BOX"), box));
        m_pane->navigate(QStringLiteral("http://%1").arg(box));

        QVERIFY(m_server->waitForRequests(1));
        QCOMPARE(m_server->targets(), QList<QByteArray>{"/"});
        if (handed.isEmpty()) {
            QVERIFY(m_external.isEmpty());
        } else {
            QCOMPARE(m_external.size(), 1);
            QCOMPARE(m_external.first().toEncoded(), handed.replace("BOX", box.toLatin1()));
        }
        QWebEngineView *view = viewOf(*m_pane);
        QTRY_COMPARE_WITH_TIMEOUT(view->url().host(), QStringLiteral("127.0.0.1"), 15000);
        QCOMPARE(view->history()->count(), 1);
    }

    void viewMayBelongToAWindow()
    {
        auto window = std::make_unique<QWidget>();
        WebEnginePane pane;
        pane.widget()->setParent(window.get());
        pane.navigate(QStringLiteral("http://%1").arg(m_server->boxAddress()));
        QVERIFY(m_server->waitForRequests(1));
        window.reset();
        QCOMPARE(pane.widget(), nullptr);
        pane.navigate(QStringLiteral("http://%1/cgi-bin/streaminfo").arg(m_server->boxAddress()));
        pane.goBack();
        QTest::qWait(200); // bounded wait: the pane without its view must not load
        QCOMPARE(m_server->targets(), QList<QByteArray>{"/"});
    }

    void endsWithLoadsStillQueued()
    {
        auto pane = std::make_unique<WebEnginePane>();
        for (int i = 0; i < 3; ++i)
            pane->navigate(QStringLiteral("http://%1/cgi-bin/message?%2").arg(m_server->boxAddress()).arg(i));
        QVERIFY(m_server->waitForRequests(1));
        pane.reset();
        QTest::qWait(300); // bounded wait: the queued loads must not call back
    }

private:
    std::unique_ptr<RecordingHttpServer> m_server;
    std::unique_ptr<WebEnginePane> m_pane;
    QList<QUrl> m_external;
};

QTEST_MAIN(TestWebEnginePane)
#include "tst_web_engine_pane.moc"
