// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/web_engine_pane.h"
#include "endless_http_server.h"
#include "held_page_http_server.h"
#include "recording_http_server.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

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

// Reads the text of the page the view shows, as the engine gives it, until
// wanted(text) holds or timeoutMs have passed, and returns the last text read.
// (A busy renderer answers late: QTRY_* would count each slow read as one short
// step and wait far longer than it says.)
template <typename Wanted> QString textOnceShown(QWebEngineView *view, Wanted wanted, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QString text;
    for (;;) {
        auto answer = std::make_shared<std::optional<QString>>();
        view->page()->toPlainText([answer](const QString &result) { *answer = result; });
        if (!QTest::qWaitFor([&] { return answer->has_value(); }, int(deadline.remainingTime())))
            return text;
        text = **answer;
        if (wanted(text) || deadline.hasExpired())
            return text;
        QTest::qWait(50);
    }
}

QString textOnceShown(QWebEngineView *view, const QString &expected)
{
    return textOnceShown(view, [&](const QString &text) { return text == expected; });
}

QString shownText(QWebEngineView *view)
{
    return textOnceShown(view, [](const QString &) { return true; });
}

const QString loginNote = QStringLiteral(
    "Die Box verlangt eine Anmeldung (Benutzername und Passwort). Fernpult kann sich noch nicht anmelden.");

// What the engine sends for a user name and a password that are both empty.
const QByteArray emptyCredentials = "Authorization: Basic " + QByteArray(":").toBase64();

} // namespace

class TestWebEnginePane : public QObject
{
    Q_OBJECT

private slots:
    // The first load of a run starts the engine's processes and takes far
    // longer than any later one.
    void initTestCase()
    {
        // The pane's warnings are checked where a test expects one.
        QLoggingCategory::setFilterRules(QStringLiteral("fernpult.pane.warning=true"));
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
    // The slow page is held until every request has come, however long they
    // take on a busy machine, and only then answered.
    void navigationsDoNotWaitForASlowPage_data()
    {
        QTest::addColumn<bool>("boxHangs");
        QTest::addColumn<bool>("apart");

        // A message and the start page given in one go; or each once the one
        // before has reached the box, which finds that one just sent.
        QTest::newRow("page held") << false << false;
        QTest::newRow("page held, each after the one before") << false << true;
        QTest::newRow("box that never answers") << true << false;
        QTest::newRow("box that never answers, each after the one before") << true << true;
    }

    void navigationsDoNotWaitForASlowPage()
    {
        QFETCH(bool, boxHangs);
        QFETCH(bool, apart);

        // Without its request watch, the pane would hold each step for the
        // whole wait given here.
        WebEnginePane pane({}, 600000);
        pane.widget()->resize(640, 480);
        pane.widget()->show();
        HeldPageHttpServer server;
        QVERIFY(server.listen());
        if (boxHangs)
            server.setAnswering(false);
        else
            server.holdPage("/cgi-bin/getcurrentepg");
        const QString box = QStringLiteral("http://%1").arg(server.boxAddress());

        pane.navigate(box + QStringLiteral("/cgi-bin/getcurrentepg"));
        QVERIFY(server.waitForRequests(1, 30000));
        const QString addresses[] = {box + QStringLiteral("/cgi-bin/message?Erinnerung"),
                                     box + QStringLiteral("/cgi-bin/message?Hallo Box"), box};
        int given = 1;
        for (const QString &address : addresses) {
            pane.navigate(address);
            ++given;
            if (apart)
                QVERIFY(server.waitForRequests(given, 30000));
        }

        QVERIFY(server.waitForRequests(4, 30000));
        QCOMPARE(server.targets(), (QList<QByteArray>{"/cgi-bin/getcurrentepg", "/cgi-bin/message?Erinnerung",
                                                      "/cgi-bin/message?Hallo%20Box", "/"}));
        if (boxHangs)
            return;
        QCOMPARE(server.heldRequests(), 1);

        auto *view = qobject_cast<QWebEngineView *>(pane.widget());
        QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/"), 15000);
        // The held page, answered at last (unless the engine has given its
        // connection up by now), no longer takes the pane.
        server.release();
        QTest::qWait(500); // bounded wait: nothing marks the engine's end with the late answer
        QCOMPARE(view->url().path(), QStringLiteral("/"));
        QCOMPARE(server.targets().size(), 4);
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

    void loginIsDeclinedOncePerLoad_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("shownAddress");

        QTest::newRow("start page") << QStringList{"http://BOX"} << QByteArray("/") << "http://BOX/";
        // The message goes out over a hidden request; the start page meets the login.
        QTest::newRow("message, then start page")
            << QStringList{"http://BOX/cgi-bin/message?Hallo", "http://BOX"} << QByteArray("/") << "http://BOX/";
        // The engine tries the address's own credentials once; the note does not show them.
        QTest::newRow("credentials in the address") << QStringList{"http://fern:pult@BOX/cgi-bin/status"}
                                                    << QByteArray("/cgi-bin/status") << "http://BOX/cgi-bin/status";
        // Shown as it stands, not read as markup.
        QTest::newRow("entities in the address")
            << QStringList{"http://BOX/cgi-bin/status?a=&lt;b&gt;"} << QByteArray("/cgi-bin/status?a=&lt;b&gt;")
            << "http://BOX/cgi-bin/status?a=&lt;b&gt;";
    }

    void loginIsDeclinedOncePerLoad()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QByteArray, target);
        QFETCH(QString, shownAddress);
        const QString box = m_server->boxAddress();
        m_server->requireLogin();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("asks for a login")));
        for (const QString &address : withBox(addresses, box))
            m_pane->navigate(address);

        const QString note = loginNote + QStringLiteral("\n\nAdresse: ") + shownAddress.replace("BOX", box);
        QCOMPARE(textOnceShown(viewOf(*m_pane), note), note);
        QTest::qWait(500); // bounded wait: the engine must not try again by itself
        const int requests = m_server->requestsFor(target);
        QVERIFY2(requests >= 1 && requests <= 2, qPrintable(QStringLiteral("%1 requests").arg(requests)));
        for (const QByteArray &head : m_server->requestHeads())
            QVERIFY2(!head.contains(emptyCredentials), head.constData());
    }

    // Each load asks once, and the note of the one before neither holds the
    // next back nor stands in for it. The notes take the places of the
    // pages in the history: a step back loads the page before, and asks again.
    void everyLoadMeetsTheLoginAnew()
    {
        const QString box = QStringLiteral("http://%1").arg(m_server->boxAddress());
        m_server->requireLogin();
        QWebEngineView *view = viewOf(*m_pane);
        const auto noteFor = [&](const QString &path) {
            return loginNote + QStringLiteral("\n\nAdresse: ") + box + path;
        };

        for (const QString &path : {QStringLiteral("/cgi-bin/status"), QStringLiteral("/cgi-bin/streaminfo")}) {
            m_pane->navigate(box + path);
            QCOMPARE(textOnceShown(view, noteFor(path)), noteFor(path));
        }
        m_pane->goBack();
        QCOMPARE(textOnceShown(view, noteFor("/cgi-bin/status")), noteFor("/cgi-bin/status"));
        m_pane->goForward();
        QCOMPARE(textOnceShown(view, noteFor("/cgi-bin/streaminfo")), noteFor("/cgi-bin/streaminfo"));

        QTest::qWait(500); // bounded wait: no load may try again by itself
        QTRY_COMPARE(view->history()->count(), 2);
        QCOMPARE(m_server->targets(), (QList<QByteArray>{"/cgi-bin/status", "/cgi-bin/streaminfo", "/cgi-bin/status",
                                                         "/cgi-bin/streaminfo"}));
    }

    // A picture that wants a login is declined as well; the page stays.
    void loginForAPictureLeavesThePage()
    {
        m_server->requireLogin("/logo.gif");
        m_server->setPage("/", "<!DOCTYPE html><html><head><link rel=\"icon\" href=\"data:,\"></head>"
                               "<body><p>Startseite</p><img src=\"/logo.gif\"></body></html>");
        QSignalSpy finished(viewOf(*m_pane), &QWebEngineView::loadFinished);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("asks for a login at .*/logo.gif")));
        m_pane->navigate(QStringLiteral("http://%1").arg(m_server->boxAddress()));

        QVERIFY(finished.wait(30000));
        QTest::qWait(500); // bounded wait: the engine must not try again by itself
        QCOMPARE(shownText(viewOf(*m_pane)), QStringLiteral("Startseite"));
        const int requests = m_server->requestsFor("/logo.gif");
        QVERIFY2(requests >= 1 && requests <= 2, qPrintable(QStringLiteral("%1 requests").arg(requests)));
    }

    void pageOverTheLimitIsCut_data()
    {
        QTest::addColumn<qint64>("pageBytes"); // -1: a body without end
        QTest::addColumn<bool>("byLink");

        QTest::newRow("endless start page") << qint64(-1) << false;
        QTest::newRow("endless page from the user's link") << qint64(-1) << true;
        QTest::newRow("page of 700 KB stays") << qint64(700 * 1024) << false;
    }

    void pageOverTheLimitIsCut()
    {
        QFETCH(qint64, pageBytes);
        QFETCH(bool, byLink);
        constexpr qint64 limit = 1024 * 1024;
        WebEnginePane pane({}, 5000, 50, limit);
        pane.widget()->resize(640, 480);
        pane.widget()->show();
        QWebEngineView *view = viewOf(pane);
        EndlessHttpServer endless(EndlessHttpServer::Answer::EndlessBody);
        QVERIFY(endless.listen());
        QString address = QStringLiteral("http://%1/").arg(endless.boxAddress());
        const QByteArray line = "<p>Zeile</p>\n";
        if (pageBytes >= 0) {
            m_server->setPage("/gross", line.repeated(pageBytes / line.size()) + "<p>Ende</p>");
            address = QStringLiteral("http://%1/gross").arg(m_server->boxAddress());
        }
        const bool cut = pageBytes < 0 || pageBytes > limit;

        if (cut)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("passed 1048576 bytes")));
        if (byLink)
            view->load(QUrl(address));
        else
            pane.navigate(address);

        if (cut) {
            const QString note =
                QStringLiteral(
                    "Die Seite der Box ist zu groß (über 1 MB) und wurde nicht weiter geladen.\n\nAdresse: ") +
                address;
            QCOMPARE(textOnceShown(view, note), note);
        } else {
            const auto whole = [](const QString &text) { return text.endsWith(QStringLiteral("Ende")); };
            QVERIFY(whole(textOnceShown(view, whole)));
            QTest::qWait(300); // bounded wait: the page must stay
            QVERIFY(whole(shownText(view)));
        }
        if (pageBytes < 0) {
            // The engine has let go of the box; what it never read stays in
            // the system's buffers.
            QTRY_COMPARE_WITH_TIMEOUT(endless.connectionsOpen(), 0, 30000);
            QVERIFY2(endless.bytesSent() < limit + 32 * 1024 * 1024, qPrintable(QString::number(endless.bytesSent())));
        }

        // The pane goes on as before.
        m_server->clear();
        pane.navigate(QStringLiteral("http://%1/cgi-bin/streaminfo").arg(m_server->boxAddress()));
        QVERIFY(m_server->waitForRequests(1, 30000));
        QCOMPARE(textOnceShown(view, QStringLiteral("/cgi-bin/streaminfo")), QStringLiteral("/cgi-bin/streaminfo"));
        // The note stood in the page's place, not after it.
        QTRY_COMPARE(view->history()->count(), 2);
    }

private:
    std::unique_ptr<RecordingHttpServer> m_server;
    std::unique_ptr<WebEnginePane> m_pane;
    QList<QUrl> m_external;
};

QTEST_MAIN(TestWebEnginePane)
#include "tst_web_engine_pane.moc"
