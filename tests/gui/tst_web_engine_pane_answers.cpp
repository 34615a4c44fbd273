// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/web_engine_pane.h"
#include "endless_http_server.h"
#include "held_page_http_server.h"
#include "recording_http_server.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

// The Enigma2 box's answers to the EPG, the stream information and the
// reload of the service list, as the pane shows them: a German page made
// from the answer, never the raw XML.

namespace {

QWebEngineView *viewOf(WebEnginePane &pane)
{
    return qobject_cast<QWebEngineView *>(pane.widget());
}

// The page's text as lines, without blank ones: how many line breaks the
// engine puts between paragraphs and headings is its own affair.
QStringList linesOf(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

// Reads the lines of the page the view shows until they are the expected
// ones or timeoutMs have passed, and returns the last lines read. (A busy
// renderer answers late: each read waits for its answer.)
QStringList linesOnceShown(QWebEngineView *view, const QStringList &expected, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QStringList lines;
    for (;;) {
        auto answer = std::make_shared<std::optional<QString>>();
        view->page()->toPlainText([answer](const QString &result) { *answer = result; });
        if (!QTest::qWaitFor([&] { return answer->has_value(); }, int(deadline.remainingTime())))
            return lines;
        lines = linesOf(**answer);
        if (lines == expected || deadline.hasExpired())
            return lines;
        QTest::qWait(50);
    }
}

QString clock(qint64 secondsSince1970)
{
    return QDateTime::fromSecsSinceEpoch(secondsSince1970).toString(QStringLiteral("HH:mm"));
}

quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 9;
    return probe.serverPort();
}

// tools/box_simulator.py in a process of its own; it prints each request
// line it gets on its standard output.
class BoxSimulator
{
public:
    ~BoxSimulator()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool start()
    {
        m_process.start(QStringLiteral(PYTHON3_EXECUTABLE),
                        {QStringLiteral(FERNPULT_SOURCE_DIR "/tools/box_simulator.py"), "--port", "0"});
        static const QRegularExpression announcement(QStringLiteral("listening on http://(127\\.0\\.0\\.1:\\d+)/"));
        QByteArray said;
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            said += m_process.readAllStandardError();
            const QRegularExpressionMatch match = announcement.match(QString::fromUtf8(said));
            if (match.hasMatch()) {
                m_box = match.captured(1);
                return true;
            }
        }
        return false;
    }

    QString boxAddress() const { return m_box; }

    // The request lines received so far, once at least count of them are in.
    QStringList requestLines(int count)
    {
        static_cast<void>(QTest::qWaitFor(
            [&] {
                m_lines += QString::fromUtf8(m_process.readAllStandardOutput());
                return m_lines.count(u'\n') >= count;
            },
            15000));
        QStringList lines = m_lines.split(u'\n');
        lines.removeAll(QString());
        return lines;
    }

private:
    QProcess m_process;
    QString m_box;
    QString m_lines;
};

const QString loginSentence = QStringLiteral(
    "Die Box verlangt eine Anmeldung (Benutzername und Passwort). Fernpult kann sich noch nicht anmelden.");

} // namespace

class TestWebEnginePaneAnswers : public QObject
{
    Q_OBJECT

private slots:
    // The first load of a run starts the engine's processes and takes far
    // longer than any later one.
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("fernpult.pane.warning=true"));
        RecordingHttpServer server;
        QVERIFY(server.listen());
        WebEnginePane pane;
        pane.navigate(QStringLiteral("http://%1").arg(server.boxAddress()));
        QVERIFY(server.waitForRequests(1, 60000));
    }

    void init()
    {
        m_pane = std::make_unique<WebEnginePane>(WebEnginePane::ExternalHandler(), 5000, 50,
                                                 WebEnginePane::DefaultPageLimitBytes, 2000);
        m_pane->widget()->resize(640, 480);
        m_pane->widget()->show();
    }

    void cleanup() { m_pane.reset(); }

    void showsTheBoxesAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("EPG") << "/web/getcurrent"
                             << QStringList{"EPG",
                                            "Sender: Das Erste HD",
                                            "Jetzt: Tagesschau (" + clock(1768503600) + "–" + clock(1768504500) + ")",
                                            "Nachrichten",
                                            "Die Nachrichten des Tages & das Wetter.",
                                            "Danach: Tatort: Schöne Grüße aus Münster (" + clock(1768504500) + "–" +
                                                clock(1768509900) + ")",
                                            "Krimi, Deutschland 2025",
                                            "Thiel und Boerne ermitteln."};
        QTest::newRow("Streaminfo") << "/web/signal"
                                    << QStringList{"Streaminfo", "Signal: SNR 78 % (12,30 dB), BER 0, AGC 95 %"};
        QTest::newRow("Settings akt.") << "/web/servicelistreload?mode=0"
                                       << QStringList{"Senderliste neu laden", "Senderliste neu geladen",
                                                      "Meldung der Box: reloading lamedb and user bouquets"};
        QTest::newRow("failed reload") << "/web/servicelistreload?mode=9"
                                       << QStringList{"Senderliste neu laden",
                                                      "Die Box hat die Senderliste nicht neu geladen.",
                                                      "Meldung der Box: invalid mode"};
    }

    // Against the box simulator, which answers as an Enigma2 box does. The
    // box is asked once: the view does not load the address itself.
    void showsTheBoxesAnswers()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, lines);
        BoxSimulator box;
        QVERIFY(box.start());

        m_pane->navigate(QStringLiteral("http://%1%2").arg(box.boxAddress(), path));

        QCOMPARE(linesOnceShown(viewOf(*m_pane), lines), lines);
        QTest::qWait(300); // bounded wait: no second request may follow
        QCOMPARE(box.requestLines(1), QStringList{"GET " + path + " HTTP/1.1"});
        QVERIFY(viewOf(*m_pane)->url().host().isEmpty());
    }

    // Markup in the answer is shown as text: it neither runs nor fetches.
    void markupInTheAnswerIsText()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        const QByteArray leak = "http://" + server.boxAddress().toLatin1() + "/leak";
        server.setPage("/web/getcurrent",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e2currentserviceinformation><e2eventlist>"
                       "<e2event><e2eventtitle><![CDATA[<script>document.title='x'</script><img src=\"" +
                           leak +
                           "\">]]> &amp; mehr</e2eventtitle></e2event>"
                           "</e2eventlist></e2currentserviceinformation>");

        m_pane->navigate(QStringLiteral("http://%1/web/getcurrent").arg(server.boxAddress()));

        const QStringList lines{"EPG", "Jetzt: <script>document.title='x'</script><img src=\"" +
                                           QString::fromLatin1(leak) + "\"> & mehr"};
        QCOMPARE(linesOnceShown(viewOf(*m_pane), lines), lines);
        QTest::qWait(300); // bounded wait: nothing may be fetched
        QCOMPARE(server.targets(), QList<QByteArray>{"/web/getcurrent"});
        QTRY_COMPARE_WITH_TIMEOUT(viewOf(*m_pane)->title(), QStringLiteral("EPG"), 15000);
    }

    void failuresSayWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("warning");

        QTest::newRow("refused") << "refused"
                                 << "/web/getcurrent"
                                 << QStringList{"EPG", "Die Box hat nicht geantwortet: Verbindung abgelehnt."}
                                 << "no answer at .*Verbindung abgelehnt";
        QTest::newRow("login") << "login"
                               << "/web/signal" << QStringList{"Streaminfo", loginSentence}
                               << "asks for a login at .*/web/signal";
        QTest::newRow("no answer in time")
            << "silent"
            << "/web/servicelistreload?mode=0"
            << QStringList{"Senderliste neu laden", "Die Box hat nicht innerhalb von 2 s geantwortet."}
            << "no whole answer at .* within 2000 ms";
        QTest::newRow("answer without end")
            << "endless"
            << "/web/getcurrent"
            << QStringList{"EPG", "Die Antwort der Box ist zu groß (über 1 MB) und wurde nicht gelesen."}
            << "passed 1048576 bytes";
        // A box that answers with a page of its own: shown as text.
        QTest::newRow("HTML page") << "html"
                                   << "/web/signal"
                                   << QStringList{"Streaminfo: unerwartete Antwort der Box",
                                                  "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link "
                                                  "rel=\"icon\" href=\"data:,\"><title>Box</title></head><body>"
                                                  "<p>/web/signal</p></body></html>"}
                                   << QString();
    }

    void failuresSayWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QStringList, lines);
        QFETCH(QString, warning);
        RecordingHttpServer server;
        QVERIFY(server.listen());
        EndlessHttpServer endless(EndlessHttpServer::Answer::EndlessBody);
        QVERIFY(endless.listen());
        QString box = server.boxAddress();
        if (kind == u"refused")
            box = QStringLiteral("127.0.0.1:%1").arg(closedPort());
        else if (kind == u"login")
            server.requireLogin();
        else if (kind == u"silent")
            server.setAnswering(false);
        else if (kind == u"endless")
            box = endless.boxAddress();

        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        m_pane->navigate(QStringLiteral("http://%1%2").arg(box, path));

        QCOMPARE(linesOnceShown(viewOf(*m_pane), lines), lines);
        if (kind == u"endless")
            QTRY_COMPARE_WITH_TIMEOUT(endless.connectionsOpen(), 0, 15000);
    }

    void requestsGivenAtOnceArriveInOrder_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QList<QByteArray>>("targets");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("message, then EPG") << QStringList{"/cgi-bin/message?Hallo", "/web/getcurrent"}
                                           << QList<QByteArray>{"/cgi-bin/message?Hallo", "/web/getcurrent"}
                                           << QStringList{"EPG: unerwartete Antwort der Box", "<p>/web/getcurrent</p>"};
        // The reload is a command: overtaken, it still reaches the box, once.
        QTest::newRow("reload, then start page")
            << QStringList{"/web/servicelistreload?mode=0", "/"}
            << QList<QByteArray>{"/web/servicelistreload?mode=0", "/"} << QStringList{"/"};
        QTest::newRow("EPG, message, Streaminfo")
            << QStringList{"/web/getcurrent", "/cgi-bin/message?Hallo", "/web/signal"}
            << QList<QByteArray>{"/web/getcurrent", "/cgi-bin/message?Hallo", "/web/signal"}
            << QStringList{"Streaminfo: unerwartete Antwort der Box", "<p>/web/signal</p>"};
    }

    // The answers' fetches keep the pane's promise: every request reaches
    // the box, in order, and the last one is the page shown.
    void requestsGivenAtOnceArriveInOrder()
    {
        QFETCH(QStringList, paths);
        QFETCH(QList<QByteArray>, targets);
        QFETCH(QStringList, lines);
        RecordingHttpServer server;
        QVERIFY(server.listen());
        // Answered as HTML, an answer shows as text under its heading.
        server.setPage("/web/getcurrent", "<p>/web/getcurrent</p>");
        server.setPage("/web/signal", "<p>/web/signal</p>");

        for (const QString &path : paths)
            m_pane->navigate(QStringLiteral("http://%1%2").arg(server.boxAddress(), path));

        QVERIFY(server.waitForRequests(int(targets.size()), 30000));
        QCOMPARE(linesOnceShown(viewOf(*m_pane), lines), lines);
        QTest::qWait(300); // bounded wait: no request may follow twice
        QCOMPARE(server.targets(), targets);
    }

    // An answer that comes after the view's next step does not take the pane.
    void lateAnswerDoesNotTakeThePane()
    {
        // The answer is waited for as long as the test takes.
        WebEnginePane pane({}, 5000, 50, WebEnginePane::DefaultPageLimitBytes, 600000);
        HeldPageHttpServer server;
        QVERIFY(server.listen());
        server.holdPage("/web/getcurrent");
        const QString box = QStringLiteral("http://%1").arg(server.boxAddress());

        pane.navigate(box + QStringLiteral("/web/getcurrent"));
        QVERIFY(server.waitForRequests(1, 30000));
        pane.navigate(box + QStringLiteral("/"));
        QCOMPARE(linesOnceShown(viewOf(pane), {"/"}), QStringList{"/"});

        QCOMPARE(server.release(), 1);
        QTest::qWait(500); // bounded wait: the late answer must not be shown
        QCOMPARE(linesOnceShown(viewOf(pane), {"/"}, 5000), QStringList{"/"});
        QCOMPARE(viewOf(pane)->url().path(), QStringLiteral("/"));
    }

    // The pages made from answers have their places in the history; a step
    // back or forward shows them again without asking the box again (a
    // reload of the service list would be done twice).
    void historyShowsAnswersWithoutAskingAgain()
    {
        BoxSimulator box;
        QVERIFY(box.start());
        QWebEngineView *view = viewOf(*m_pane);
        const QStringList reload{"Senderliste neu laden", "Senderliste neu geladen",
                                 "Meldung der Box: reloading lamedb and user bouquets"};
        const QStringList signal{"Streaminfo", "Signal: SNR 78 % (12,30 dB), BER 0, AGC 95 %"};

        m_pane->navigate(QStringLiteral("http://%1/web/servicelistreload?mode=0").arg(box.boxAddress()));
        QCOMPARE(linesOnceShown(view, reload), reload);
        m_pane->navigate(QStringLiteral("http://%1/web/signal").arg(box.boxAddress()));
        // Given at once, the step back waits for the page before it.
        m_pane->goBack();
        QTRY_COMPARE_WITH_TIMEOUT(view->history()->count(), 2, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(view->history()->currentItemIndex(), 0, 15000);
        QCOMPARE(linesOnceShown(view, reload), reload);
        m_pane->goForward();
        QTRY_COMPARE_WITH_TIMEOUT(view->history()->currentItemIndex(), 1, 15000);
        QCOMPARE(linesOnceShown(view, signal), signal);

        QTest::qWait(300); // bounded wait: no request may follow
        QCOMPARE(box.requestLines(2),
                 (QStringList{"GET /web/servicelistreload?mode=0 HTTP/1.1", "GET /web/signal HTTP/1.1"}));
    }

private:
    std::unique_ptr<WebEnginePane> m_pane;
};

QTEST_MAIN(TestWebEnginePaneAnswers)
#include "tst_web_engine_pane_answers.moc"
