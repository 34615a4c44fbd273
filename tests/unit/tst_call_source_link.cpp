// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/call_source_link.h"
#include "manual_timer_source.h"
#include "scripted_text_line_connection.h"

#include <QSignalSpy>
#include <QTest>

using Kind = LineState::Kind;
using Source = EquipmentSettings::CallSource;

namespace {

// The program's own: 5 s to connect, whole seconds of waiting, a minute to count as working.
constexpr CallSourceLink::Timing Timing;

// A call monitor line whose report is "call 1 0301234567 4711": caller 0301234567, MSN 4711. The
// link numbers the calls it reports, and the first is 1.
const QByteArray Ring = "13.12.26 20:15:01;RING;0;0301234567;4711;SIP0;";
// Ends the call that Ring began; its report is "end 1 3490".
const QByteArray Disconnect = "13.12.26 20:15:09;DISCONNECT;0;0;";

} // namespace

class TestCallSourceLink : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets new fakes. The link holds references to the connection and the timers, which
    // is why cleanup deletes the link before them.
    void init()
    {
        m_timers = new ManualTimerSource;
        m_connection = new ScriptedTextLineConnection;
        m_link = new CallSourceLink(*m_connection, Timing, *m_timers);
        // Each reported call is recorded as text. A call handed over without announce shows as
        // "quiet call", and the third argument is ignored.
        m_link->setIncomingCallHandler([this](const CallSourceEvent &call, bool announce, qint64) {
            m_handled << QStringLiteral("%1 %2 %3 %4")
                             .arg(announce ? QStringLiteral("call") : QStringLiteral("quiet call"))
                             .arg(call.callId)
                             .arg(call.callernr, call.calledmsn);
        });
        m_link->setCallEndHandler([this](quint32 callId, quint16 reason) {
            // The reason is written in hex.
            m_handled << QStringLiteral("end %1 %2").arg(callId).arg(reason, 0, 16);
        });
        // With polling on, events reach the handlers as they arrive. callsWaitWhilePollingIsOff
        // turns it off to make them wait.
        m_link->setPolling(true);
    }
    void cleanup()
    {
        // The link goes first, since it still refers to the other two objects.
        delete m_link;
        delete m_connection;
        delete m_timers;
        m_handled.clear();
    }

    void connectsToTheSourceAndReportsItsCalls_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("readyText");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QStringList>("handled");

        // Without a port the call monitor is opened on 1012. The lines are a call and its end.
        QTest::newRow("call monitor, default port")
            << Source::Fritzbox << "192.0.2.1"
            << "open 192.0.2.1 1012"
            << "Verbunden mit Router-Anrufmonitor 192.0.2.1:1012" << QList<QByteArray>{Ring, Disconnect}
            << QStringList{"call 1 0301234567 4711", "end 1 3490"};
        // The caller-id server is opened on the port given. CIDLOG lines before the end-of-startup
        // line are not reported; only the live CID line is.
        QTest::newRow("caller-id server, own port, replayed log not reported")
            << Source::Ncid << "localhost:3334"
            << "open localhost 3334"
            << "Verbunden mit Caller-ID-Server localhost:3334"
            << QList<QByteArray>{"200 NCID Server",
                                 "CIDLOG: *DATE*12132026*TIME*0900*LINE*4711*NMBR*089123*MESG*NONE*NAME*A*",
                                 "300 End of server startup",
                                 "CID: *DATE*12132026*TIME*2015*LINE*4711*NMBR*0301234567*MESG*NONE*NAME*B*"}
            << QStringList{"call 1 0301234567 4711"};
        // The brackets go when the connection is opened but stay in the shown text.
        QTest::newRow("IPv6 address") << Source::Fritzbox << "[::1]:1013"
                                      << "open ::1 1013"
                                      << "Verbunden mit Router-Anrufmonitor [::1]:1013" << QList<QByteArray>{}
                                      << QStringList{};
    }
    void connectsToTheSourceAndReportsItsCalls()
    {
        QFETCH(Source, source);
        QFETCH(QString, address);
        QFETCH(QString, opened);
        QFETCH(QString, readyText);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QStringList, handled);

        QSignalSpy states(m_link, &CallSourceLink::stateChanged);
        // The fake connects as soon as it is opened, so start goes through Connecting to Ready
        // before it returns: two stateChanged signals.
        m_link->start(source, address);
        QCOMPARE(m_connection->log, QStringList{opened});
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(0).at(0).value<LineState>().kind, Kind::Connecting);
        QCOMPARE(m_link->state().kind, Kind::Ready);
        QCOMPARE(m_link->state().text(), readyText);

        for (const QByteArray &line : lines)
            m_connection->send(line);
        QCOMPARE(m_handled, handled);
    }

    void addressThatNamesNoSourceIsNotTried_data()
    {
        QTest::addColumn<QString>("address");
        // Rejected addresses: an empty one, a port above 65535, and a blank inside the host name.
        QTest::newRow("empty") << "";
        QTest::newRow("port out of range") << "fritz.box:70000";
        QTest::newRow("blank inside") << "fritz box";
    }
    void addressThatNamesNoSourceIsNotTried()
    {
        QFETCH(QString, address);
        m_link->start(Source::Fritzbox, address);
        // The link neither keeps the address nor tries it; its state says no address was given.
        QVERIFY(!m_link->isKept());
        QCOMPARE(m_link->state().kind, Kind::NoAddress);
        QVERIFY(std::none_of(m_connection->log.cbegin(), m_connection->log.cend(),
                             [](const QString &entry) { return entry.startsWith(QStringLiteral("open")); }));
        // Nothing is tried later either.
        QCOMPARE(m_timers->activeTimers(), 0);
        m_timers->advance(10 * 60 * 1000);
        QVERIFY(std::none_of(m_connection->log.cbegin(), m_connection->log.cend(),
                             [](const QString &entry) { return entry.startsWith(QStringLiteral("open")); }));
    }

    void lostSourceEndsItsCallsAndIsTriedAgainLongerEachTime()
    {
        m_link->start(Source::Fritzbox, QStringLiteral("127.0.0.1"));
        m_connection->send(Ring);
        QCOMPARE(m_handled, QStringList{"call 1 0301234567 4711"});

        // Losing the connection gives the open call its end, and the link waits one step: 1 s.
        m_connection->drop();
        // The call that was open gets its end, and so its line in the call log.
        QCOMPARE(m_handled, (QStringList{"call 1 0301234567 4711", "end 1 3490"}));
        // LineState holds the kind, the seconds left, the source text and the reason.
        QCOMPARE(m_link->state(),
                 (LineState{Kind::Waiting, 1, "Router-Anrufmonitor 127.0.0.1:1012", "Verbindung beendet"}));
        QCOMPARE(m_link->state().text(),
                 "Keine Verbindung zu Router-Anrufmonitor 127.0.0.1:1012 – neuer Versuch in 1 s");
        // The retry comes after exactly one step: one millisecond short of it, the link still
        // waits.
        m_timers->advance(Timing.secondMs - 1);
        QCOMPARE(m_link->state().kind, Kind::Waiting);
        m_timers->advance(1);
        QCOMPARE(m_link->state().kind, Kind::Ready);
        QCOMPARE(m_connection->log.count(QStringLiteral("open 127.0.0.1 1012")), 2);

        // A connection that brought nothing and broke again at once did not
        // work: the next wait is longer, and counted down.
        QSignalSpy states(m_link, &CallSourceLink::stateChanged);
        // The second drop came with no line in between, so the wait doubles to 2 s.
        m_connection->drop();
        QCOMPARE(m_link->state().secondsLeft, 2);
        // One millisecond before the retry, the countdown shows 1 second left.
        m_timers->advance(2 * Timing.secondMs - 1);
        QCOMPARE(m_link->state(),
                 (LineState{Kind::Waiting, 1, "Router-Anrufmonitor 127.0.0.1:1012", "Verbindung beendet"}));
        m_timers->advance(1);
        QCOMPARE(m_link->state().kind, Kind::Ready);
        QVERIFY(states.contains(QVariantList{
            QVariant::fromValue(LineState{Kind::Waiting, 1, m_link->state().source, "Verbindung beendet"})}));

        // Once a line came, the source worked: back to one step.
        m_connection->send("13.12.26 20:16:00;CALL;1;0;4711;0891234;SIP0;");
        m_connection->drop();
        QCOMPARE(m_link->state().secondsLeft, 1);
    }

    void connectionThatDoesNotComeUpIsGivenUp_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the program's five seconds") << Timing.connectTimeoutMs << "keine Antwort innerhalb von 5 s";
        // The reason gives the timeout in seconds, so 100 ms reads "0.1 s".
        QTest::newRow("part of a second") << 100 << "keine Antwort innerhalb von 0.1 s";
    }
    void connectionThatDoesNotComeUpIsGivenUp()
    {
        QFETCH(int, timeoutMs);
        QFETCH(QString, reason);
        // The link is built with its own timing so that the connect timeout can vary.
        CallSourceLink link(*m_connection, {.connectTimeoutMs = timeoutMs, .secondMs = 1000, .workingAfterMs = 60000},
                            *m_timers);
        // The fake no longer connects when it is opened, so the attempt hangs until the timeout.
        m_connection->connectOnOpen = false;
        link.start(Source::Ncid, QStringLiteral("127.0.0.1"));
        QCOMPARE(link.state().kind, Kind::Connecting);
        m_timers->advance(timeoutMs - 1);
        QCOMPARE(link.state().kind, Kind::Connecting);
        QCOMPARE(m_connection->log, QStringList{"open 127.0.0.1 3333"});
        m_timers->advance(1);
        QCOMPARE(link.state().kind, Kind::Waiting);
        QCOMPARE(link.state().reason, reason);
        // When it gives up, the link closes the attempt and starts waiting.
        QCOMPARE(m_connection->log, (QStringList{"open 127.0.0.1 3333", "close"}));
        // A late answer to the given-up attempt changes nothing.
        m_connection->acceptConnection();
        QCOMPARE(link.state().kind, Kind::Waiting);
        // And it is tried again.
        m_timers->advance(1000);
        QCOMPARE(m_connection->log.count(QStringLiteral("open 127.0.0.1 3333")), 2);
    }

    // A connection that lasted a minute worked, even without a line: the
    // next failure waits one step again.
    void aConnectionThatLastedAMinuteWorked_data()
    {
        QTest::addColumn<int>("lastedMs");
        QTest::addColumn<int>("nextWait");
        // A connection that lasts 59,999 ms without a line does not count as working, so the wait
        // doubles to 2. One that lasts 60,000 ms does count, so the wait stays at 1.
        QTest::newRow("a moment short of a minute") << Timing.workingAfterMs - 1 << 2;
        QTest::newRow("a minute") << Timing.workingAfterMs << 1;
    }
    void aConnectionThatLastedAMinuteWorked()
    {
        QFETCH(int, lastedMs);
        QFETCH(int, nextWait);
        m_link->start(Source::Ncid, QStringLiteral("127.0.0.1"));
        // A first drop right after start sets the wait to one step. The reconnect after that step
        // is the connection whose length is tested.
        m_connection->drop();
        m_timers->advance(Timing.secondMs);
        QCOMPARE(m_link->state().kind, Kind::Ready);
        m_timers->advance(lastedMs);
        m_connection->drop();
        QCOMPARE(m_link->state().secondsLeft, nextWait);
    }

    // A source that never says a call ended: each call ends, as hung up,
    // ten minutes after it began, one after the other.
    void callsWithoutEndEndAfterTenMinutes()
    {
        m_link->start(Source::Fritzbox, QStringLiteral("127.0.0.1"));
        m_connection->send(Ring);
        // The first call starts at 0 and the second at 5 minutes.
        m_timers->advance(5 * 60 * 1000);
        m_connection->send("13.12.26 20:20:01;RING;1;089123;4712;SIP1;");
        QCOMPARE(m_handled, (QStringList{"call 1 0301234567 4711", "call 2 089123 4712"}));
        // At 10 minutes minus 1 ms no call has ended yet.
        m_timers->advance(5 * 60 * 1000 - 1);
        QCOMPARE(m_handled.size(), 2);
        // The link looks a millisecond late, so that the call is past its time.
        m_timers->advance(2);
        QCOMPARE(m_handled.mid(2), QStringList{"end 1 3490"});
        // At 15 minutes plus 1 ms the second call ends too.
        m_timers->advance(5 * 60 * 1000);
        QCOMPARE(m_handled.mid(2), (QStringList{"end 1 3490", "end 2 3490"}));
        // No call and no retry is left pending, so no timer stays armed.
        QCOMPARE(m_timers->activeTimers(), 0);
    }

    void callsWaitWhilePollingIsOff()
    {
        m_link->setPolling(false);
        m_link->start(Source::Fritzbox, QStringLiteral("127.0.0.1"));
        m_connection->send(Ring);
        m_connection->send("13.12.26 20:15:03;RING;1;089123;4712;SIP1;");
        m_connection->send(Disconnect);
        QVERIFY(m_handled.isEmpty());
        // All three events wait in order, and none reaches a handler.
        QCOMPARE(m_link->waitingEvents(), 3);

        m_link->setPolling(true);
        // Turning polling on hands the events over in the order they came.
        QCOMPARE(m_handled, (QStringList{"call 1 0301234567 4711", "call 2 089123 4712", "end 1 3490"}));
        QCOMPARE(m_link->waitingEvents(), 0);
    }

    // While "AUS", only the newest events wait; an older one that makes room
    // is handed over at once, unannounced, so its call still gets its row and
    // its log line.
    void aFullWaitHandsItsOldestCallsOverUnannounced()
    {
        m_link->setPolling(false);
        m_link->start(Source::Fritzbox, QStringLiteral("127.0.0.1"));
        // Two more events than fit in the wait.
        const int count = int(CallSourceLink::MaxWaitingEvents) + 2;
        for (int id = 0; id < count; ++id)
            m_connection->send(QStringLiteral("13.12.26 20:15:03;RING;%1;089%1;4711;SIP0;").arg(id).toLatin1());
        QCOMPARE(m_link->waitingEvents(), CallSourceLink::MaxWaitingEvents);
        // The two oldest calls were pushed out of the wait and counted as dropped. They still
        // reached the handler, unannounced, as calls 1 and 2.
        QCOMPARE(m_link->droppedEvents(), 2);
        QCOMPARE(m_handled, (QStringList{"quiet call 1 0890 4711", "quiet call 2 0891 4711"}));

        m_handled.clear();
        m_link->setPolling(true);
        QCOMPARE(m_handled.size(), CallSourceLink::MaxWaitingEvents);
        // The wait begins at the third event, call 3 with caller 0892, and ends with the newest.
        QCOMPARE(m_handled.first(), "call 3 0892 4711");
        QCOMPARE(m_handled.last(), QStringLiteral("call %1 089%2 4711").arg(count).arg(count - 1));
    }

    // Only a source that works earns the short wait again: a server that
    // greets, replays its log or sends noise and then closes is tried later
    // each time, not every second.
    void onlyCallLinesShowThatTheSourceWorks_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<int>("nextWait");

        // Greetings, a replayed log and unknown lines all lead to a 2 s wait. A live CID line or a
        // RING line leads back to 1 s.
        QTest::newRow("greeting") << Source::Ncid << QList<QByteArray>{"200 Server: ncidd 1.7"} << 2;
        QTest::newRow("replayed log")
            << Source::Ncid
            << QList<QByteArray>{"200 Server: ncidd 1.7",
                                 "CIDLOG: *DATE*12132026*TIME*0900*LINE*4711*NMBR*089123*MESG*NONE*NAME*A*",
                                 "300 End of connection startup"}
            << 2;
        QTest::newRow("noise") << Source::Fritzbox << QList<QByteArray>{"hello", "13.12.26;UNKNOWN;1;"} << 2;
        QTest::newRow("live caller-id call")
            << Source::Ncid
            << QList<QByteArray>{"300 End of connection startup",
                                 "CID: *DATE*12132026*TIME*0900*LINE*4711*NMBR*089123*MESG*NONE*NAME*A*"}
            << 1;
        QTest::newRow("call monitor call") << Source::Fritzbox << QList<QByteArray>{Ring} << 1;
    }
    void onlyCallLinesShowThatTheSourceWorks()
    {
        QFETCH(Source, source);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(int, nextWait);

        m_link->start(source, QStringLiteral("127.0.0.1"));
        // The first drop sets the baseline wait of one step, so the drop after the lines shows
        // whether they counted.
        m_connection->drop();
        QCOMPARE(m_link->state().secondsLeft, 1);
        m_timers->advance(Timing.secondMs);
        QCOMPARE(m_link->state().kind, Kind::Ready);
        for (const QByteArray &line : lines)
            m_connection->send(line);
        m_connection->drop();
        QCOMPARE(m_link->state().secondsLeft, nextWait);
    }

    void stopEndsOpenCallsAndTheConnection()
    {
        m_link->start(Source::Fritzbox, QStringLiteral("127.0.0.1"));
        m_connection->send(Ring);
        m_link->stop();
        // stop gives the open call its end before it closes the connection.
        QCOMPARE(m_handled, (QStringList{"call 1 0301234567 4711", "end 1 3490"}));
        QCOMPARE(m_connection->log.last(), "close");
        QCOMPARE(m_link->state().kind, Kind::Off);
        QCOMPARE(m_link->state().text(), "Router-Anrufmonitor 127.0.0.1:1012 nicht verbunden");
        // No attempt follows.
        QCOMPARE(m_timers->activeTimers(), 0);
        m_timers->advance(10 * 60 * 1000);
        QCOMPARE(m_connection->log.count(QStringLiteral("open 127.0.0.1 1012")), 1);
    }

    void startingAnotherSourceLeavesTheFirst()
    {
        m_link->start(Source::Fritzbox, QStringLiteral("127.0.0.1"));
        m_link->start(Source::Ncid, QStringLiteral("127.0.0.1:3334"));
        // Starting a second source closes the first connection before the new one is opened.
        QCOMPARE(m_connection->log, (QStringList{"open 127.0.0.1 1012", "close", "open 127.0.0.1 3334"}));
        // The caller-id server's rules hold now: its log replay does not ring.
        m_connection->send("CIDLOG: *DATE*12132026*TIME*0900*LINE*4711*NMBR*089123*MESG*NONE*NAME*A*");
        m_connection->send(Ring);
        QVERIFY(m_handled.isEmpty());
    }

private:
    // Created in init and deleted in cleanup for each test.
    ManualTimerSource *m_timers = nullptr;
    ScriptedTextLineConnection *m_connection = nullptr;
    CallSourceLink *m_link = nullptr;
    // The text of each handler call, in order, cleared after every test.
    QStringList m_handled;
};

// The tests run under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestCallSourceLink)
#include "tst_call_source_link.moc"
