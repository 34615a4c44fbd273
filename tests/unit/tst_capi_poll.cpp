// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/capi_poll.h"
#include "manual_timer_source.h"
#include "scripted_capi_line.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <functional>

using namespace CapiMessages;
using Kind = LineState::Kind;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString put(const QByteArray &message)
{
    return ScriptedCapiLine::putEntry(message);
}

// An indication as the line delivers it to application 0x0107.
QByteArray indication(quint8 command, quint16 messageNumber, const QByteArray &body)
{
    // The eight header bytes start zeroed and are then filled in field by field; the body follows
    // unchanged.
    QByteArray message(8, '\0');
    // The length counts the eight header bytes plus the body, so an empty body gives 8.
    const int length = 8 + int(body.size());
    // Two-byte fields are stored low byte first; a length of 0x0123 would become 0x23, 0x01.
    message[0] = char(length & 0xFF);
    message[1] = char(length >> 8);
    // Application 0x0107 stored low byte first, matching the registration the scripted line
    // grants.
    message[2] = 0x07;
    message[3] = 0x01;
    // The command byte comes from the caller; the subcommand is always Ind, so every message built
    // here is an indication.
    message[4] = char(command);
    message[5] = char(Ind);
    // The message number is also stored low byte first: 0x1234 becomes 0x34, 0x12. Responses must
    // echo this number.
    message[6] = char(messageNumber & 0xFF);
    message[7] = char(messageNumber >> 8);
    return message + body;
}

// PLCI 0x0201, CIP 16, called 4711, caller 0301234567 (national, allowed), six empty structures.
const QByteArray connectBody = hex("01020000 1000 05 81 34373131 0c 21 81 30333031323334353637 000000000000");

// The program's own: a registration is given up after 5 s, the waits are whole seconds.
constexpr CapiPoll::Timing Timing;

} // namespace

// Each case gets a fresh poll over a scripted line and manual timers, so time moves only when a
// case calls advance. Everything the poll sends or reports lands in one ordered log on the line,
// and expected logs compare against that.
class TestCapiPoll : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Manual timers fire only inside advance, so back-offs and timeouts can be stepped to the
        // exact millisecond.
        m_timers = new ManualTimerSource;
        m_line = new ScriptedCapiLine;
        // Opening the line grants registration 0x0107 at once; cases that need a registration
        // still pending reset this before registering.
        m_line->registerOnOpen = 0x0107;
        m_poll = new CapiPoll(*m_line, Timing, *m_timers);
        // The handler records header and body and logs whether the call was announced.
        // m_duringHandler lets a case act while the handler is still running, e.g. deliver another
        // message or release the line.
        m_poll->setIncomingCallHandler([this](const CapiHeader &header, const QByteArray &body, bool announce, qint64) {
            m_headers << header;
            m_bodies << body;
            m_line->log << (announce ? QStringLiteral("incoming call") : QStringLiteral("incoming call, not shown"));
            if (m_duringHandler)
                m_duringHandler();
        });
        // PLCI and reason are logged in hex without leading zeros, so PLCI 0x0201 with reason
        // 0x3490 gives "call end 201 3490".
        m_poll->setCallEndHandler([this](quint32 plci, quint16 reason) {
            m_line->log << QStringLiteral("call end %1 %2").arg(plci, 0, 16).arg(reason, 0, 16);
        });
    }
    void cleanup()
    {
        // The poll is deleted before the line and timers it was built on.
        delete m_poll;
        delete m_line;
        delete m_timers;
        m_headers.clear();
        m_bodies.clear();
        // Cleared because a handler lambda may capture locals of the case that set it, which are
        // gone after it returns.
        m_duringHandler = nullptr;
    }

    void registersAndListensWithoutWaiting()
    {
        QSignalSpy states(m_poll, &CapiPoll::stateChanged);
        m_poll->registerAndListen();
        // Because the registration is granted on open, LISTEN_REQ follows the open directly, with
        // no timer step between them.
        QCOMPARE(m_line->log, QStringList({QStringLiteral("open 2 7 2048"), put(listenReq(0x0107))}));
        QCOMPARE(m_poll->applId(), quint16(0x0107));
        QVERIFY(m_poll->isRegistered());
        // Two changes: Connecting while opening, then Ready once listening.
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(0).at(0).value<LineState>().kind, Kind::Connecting);
        QCOMPARE(m_poll->state(), LineState{Kind::Ready});

        // Once per run: a second call leaves the registration alone.
        m_poll->registerAndListen();
        // Still only the open and the LISTEN_REQ: nothing new was sent.
        QCOMPARE(m_line->log.size(), 2);
    }

    void registrationAnsweredLater()
    {
        // Without the immediate grant, the poll stays Connecting until answerRegistration is
        // called.
        m_line->registerOnOpen.reset();
        m_poll->registerAndListen();
        QCOMPARE(m_poll->state(), LineState{Kind::Connecting});
        QVERIFY(!m_poll->isRegistered());
        m_line->answerRegistration(0x0107);
        // LISTEN_REQ goes out only once the registration is answered.
        QCOMPARE(m_line->log, QStringList({QStringLiteral("open 2 7 2048"), put(listenReq(0x0107))}));
        QCOMPARE(m_poll->state(), LineState{Kind::Ready});
    }

    void confirmationsAndUnhandledMessagesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("message");
        // Rows cover confirmations, indications the poll has no answer for, known commands with
        // the wrong subcommand, a message shorter than a header, and an empty one.
        QTest::newRow("LISTEN_CONF") << hex("0e00 0701 05 81 0100 01000000 0000");
        QTest::newRow("ALERT_CONF") << hex("0e00 0701 01 81 0000 01020000 0000");
        QTest::newRow("CONNECT_ACTIVE_IND") << indication(0x03, 5, hex("01020000 00 00 00"));
        QTest::newRow("FACILITY_IND") << indication(0x80, 6, hex("01020000 0100 00"));
        QTest::newRow("CONNECT_IND sent as CONF") << hex("0e00 0701 02 81 0900 01020000 0000");
        QTest::newRow("DISCONNECT as RESP") << hex("0c00 0701 04 83 0900 01020000");
        QTest::newRow("shorter than a header") << hex("0300 07");
        QTest::newRow("empty") << QByteArray();
    }
    void confirmationsAndUnhandledMessagesAreDropped()
    {
        QFETCH(QByteArray, message);
        registeredAndPolling();
        m_line->deliver(message);
        // Such messages are dropped, not queued: nothing is logged, no handler runs and nothing
        // waits.
        QVERIFY(m_line->log.isEmpty());
        QVERIFY(m_headers.isEmpty());
        QCOMPARE(m_poll->waitingMessages(), 0);
    }

    void incomingCallIsHandledOnArrivalThenAlertedAndIgnored()
    {
        registeredAndPolling();
        // While polling, a CONNECT_IND is handled on arrival: the handler runs first, then
        // ALERT_REQ and CONNECT_RESP go out for PLCI 0x0201, echoing message number 0x1234.
        m_line->deliver(indication(Connect, 0x1234, connectBody));
        QCOMPARE(m_line->log, QStringList({QStringLiteral("incoming call"), put(alertReq(0x0107, 0x0201)),
                                           put(connectResp(0x0107, 0x1234, 0x0201))}));
        QCOMPARE(m_headers.size(), 1);
        // The header passed to the handler carries the length from the built message, 8 plus the
        // body size.
        QCOMPARE(m_headers.first(), (CapiHeader{quint16(8 + connectBody.size()), 0x0107, Connect, Ind, 0x1234}));
        QCOMPARE(m_bodies.first(), connectBody);
    }

    void incomingCallWithoutBody()
    {
        registeredAndPolling();
        // With no body there is no PLCI to read, so it is taken as 0, and the alert and response
        // carry PLCI 0.
        m_line->deliver(indication(Connect, 3, QByteArray()));
        QCOMPARE(m_bodies, QList<QByteArray>{QByteArray()});
        // mid(1) skips the handler's "incoming call" entry.
        QCOMPARE(m_line->log.mid(1), QStringList({put(alertReq(0x0107, 0)), put(connectResp(0x0107, 3, 0))}));
    }

    void infoIndicationIsAnsweredOnly()
    {
        registeredAndPolling();
        // An INFO_IND gets only an INFO_RESP and no handler call. The first four body bytes, 01 02
        // 01 00, read low byte first, give 0x00010201.
        m_line->deliver(indication(Info, 0x4242, hex("01020100 0180 00")));
        QCOMPARE(m_line->log, QStringList{put(infoResp(0x0107, 0x4242, 0x00010201))});
    }

    void callEndAnswersWithItsOwnPlci()
    {
        registeredAndPolling();
        // A call on PLCI 0x0201 is open when a disconnect for a different PLCI arrives.
        m_line->deliver(indication(Connect, 1, connectBody));
        m_line->log.clear();
        // Bytes 01 03 00 00 give PLCI 0x0301 and 9a 34 give reason 0x349a; the response carries
        // 0x0301 from the disconnect, not the open call's 0x0201.
        m_line->deliver(indication(Disconnect, 0x0777, hex("01030000 9a34")));
        QCOMPARE(m_line->log,
                 QStringList({QStringLiteral("call end 301 349a"), put(disconnectResp(0x0107, 0x0777, 0x0301))}));
    }

    void shortCallEndReadsMissingBytesAsZero()
    {
        registeredAndPolling();
        // Only two bytes: PLCI 0x0201 with its missing high bytes as zero, and reason 0.
        m_line->deliver(indication(Disconnect, 9, hex("0102")));
        QCOMPARE(m_line->log, QStringList({QStringLiteral("call end 201 0"), put(disconnectResp(0x0107, 9, 0x0201))}));
    }

    // "AUS": the messages wait in the program, untouched and unanswered; "EIN"
    // works them off in the order they came.
    void messagesWaitWhilePollingIsOffAndAreHandledInOrderAfter()
    {
        // Registered but not polling, so arriving messages are queued.
        registered();
        m_line->deliver(indication(Connect, 0x0011, connectBody));
        m_line->deliver(indication(Disconnect, 0x0012, hex("01020000 9034")));
        QVERIFY(m_line->log.isEmpty());
        QCOMPARE(m_poll->waitingMessages(), 2);

        // One message by hand, as a tick of the poll takes it.
        m_poll->takeWaitingMessage();
        QCOMPARE(m_line->log, QStringList({QStringLiteral("incoming call"), put(alertReq(0x0107, 0x0201)),
                                           put(connectResp(0x0107, 0x0011, 0x0201))}));
        QCOMPARE(m_poll->waitingMessages(), 1);

        m_line->log.clear();
        // Switching polling on handles what remains at once, without any timer step.
        m_poll->setPolling(true);
        QCOMPARE(m_line->log,
                 QStringList({QStringLiteral("call end 201 3490"), put(disconnectResp(0x0107, 0x0012, 0x0201))}));
        QCOMPARE(m_poll->waitingMessages(), 0);
    }

    // A day of calls while "AUS" does not grow the program without end: the
    // newest messages wait, and each older one that makes room is answered at
    // once and handed over unannounced, so that its call is still logged.
    void aFullWaitHandsItsOldestMessagesOverUnannounced()
    {
        registered();
        // Two more messages than the queue holds.
        const int count = int(CapiPoll::MaxWaitingMessages) + 2;
        for (int number = 1; number <= count; ++number)
            m_line->deliver(indication(Connect, quint16(number), connectBody));
        // The queue keeps the newest messages; numbers 1 and 2 were pushed out, each answered at
        // once and handed over with announce false.
        QCOMPARE(m_poll->waitingMessages(), CapiPoll::MaxWaitingMessages);
        QCOMPARE(m_poll->droppedMessages(), 2);
        QCOMPARE(m_line->log,
                 QStringList({QStringLiteral("incoming call, not shown"), put(alertReq(0x0107, 0x0201)),
                              put(connectResp(0x0107, 1, 0x0201)), QStringLiteral("incoming call, not shown"),
                              put(alertReq(0x0107, 0x0201)), put(connectResp(0x0107, 2, 0x0201))}));

        m_line->log.clear();
        // Draining announces every message that stayed queued.
        m_poll->setPolling(true);
        QCOMPARE(m_line->log.count(QStringLiteral("incoming call")), CapiPoll::MaxWaitingMessages);
        QCOMPARE(m_line->log.count(QStringLiteral("incoming call, not shown")), 0);
        // Each call logs three entries (handler, alert, response), so index 2 is the first
        // response, for message 3, the oldest that stayed.
        QCOMPARE(m_line->log.at(2), put(connectResp(0x0107, 3, 0x0201)));
        QCOMPARE(m_line->log.last(), put(connectResp(0x0107, quint16(count), 0x0201)));
        QCOMPARE(m_poll->waitingMessages(), 0);
    }

    // A handler that runs the event loop (a message box) sees more messages
    // arrive; none is answered before the one under way, and all follow in order.
    void messagesArrivingInsideAHandlerWaitTheirTurn()
    {
        registeredAndPolling();
        // Only the first handler call acts; first is switched off before anything else runs.
        bool first = true;
        m_duringHandler = [this, &first] {
            if (!std::exchange(first, false))
                return;
            // Delivered while the connect's handler is still running; the takeWaitingMessage call
            // that follows must not handle it ahead of the connect's own answers.
            m_line->deliver(indication(Disconnect, 2, hex("01020000 9034")));
            m_poll->takeWaitingMessage();
            m_line->log << QStringLiteral("handler ends");
        };
        m_line->deliver(indication(Connect, 1, connectBody));
        // The alert and response for message 1 follow "handler ends", and the disconnect is
        // handled only after them.
        QCOMPARE(m_line->log,
                 QStringList({QStringLiteral("incoming call"), QStringLiteral("handler ends"),
                              put(alertReq(0x0107, 0x0201)), put(connectResp(0x0107, 1, 0x0201)),
                              QStringLiteral("call end 201 3490"), put(disconnectResp(0x0107, 2, 0x0201))}));
    }

    // The call under way still gets its end, after its handler is done.
    void releaseInsideTheHandlerSendsNoAnswers()
    {
        registeredAndPolling();
        // Releasing inside the handler means no alert or response goes out for this call. The poll
        // ends the call itself with reason 0x3490, the same value the other lost-line cases
        // expect.
        m_duringHandler = [this] { QVERIFY(m_poll->release()); };
        m_line->deliver(indication(Connect, 1, connectBody));
        QCOMPARE(m_line->log, QStringList({QStringLiteral("incoming call"), QStringLiteral("release"),
                                           QStringLiteral("call end 201 3490")}));
        QCOMPARE(m_poll->state(), LineState{Kind::Off});
    }

    void releaseEndsTheRegistrationOnce()
    {
        registeredAndPolling();
        // Release logs "release" once; the second release also returns true without reaching the
        // line again.
        QVERIFY(m_poll->release());
        QVERIFY(!m_poll->isRegistered());
        // Delivered after release: no handler call follows.
        m_line->deliver(indication(Connect, 1, connectBody));
        QVERIFY(m_poll->release());
        QCOMPARE(m_line->log, QStringList{QStringLiteral("release")});
        QVERIFY(m_headers.isEmpty());
    }

    void refusedReleaseIsReported()
    {
        registered();
        // The line refuses; release reports it, after asking the line once.
        m_line->releaseResult = false;
        QVERIFY(!m_poll->release());
        QCOMPARE(m_line->log, QStringList{QStringLiteral("release")});
    }

    void releaseDuringARegistrationGivesItUp()
    {
        m_line->registerOnOpen.reset();
        m_poll->registerAndListen();
        // A registration still pending is abandoned rather than released.
        QVERIFY(m_poll->release());
        QCOMPARE(m_line->log, QStringList({QStringLiteral("open 2 7 2048"), QStringLiteral("abandon")}));
        // Nothing is tried again after the end.
        QCOMPARE(m_timers->activeTimers(), 0);
        // Ten minutes pass and the line is still opened only once.
        m_timers->advance(10 * 60 * 1000);
        QCOMPARE(m_line->opens, 1);
        QCOMPARE(m_poll->state(), LineState{Kind::Off});
    }

    void failuresAreTriedAgainAfterTheBackOff_data()
    {
        QTest::addColumn<CapiLine::Failure>("failure");
        QTest::addColumn<quint16>("info");
        QTest::addColumn<QString>("detail");
        // Each row gives the failure, the line's info value, a detail text and the state expected
        // right after it. Waiting rows show 1 s left, the first back-off step.
        QTest::addColumn<LineState>("shown");
        // The reason names the line's info value and what it means, and what
        // happened to the way to the line when the line could not say it.
        QTest::newRow("refused")
            << CapiLine::Failure::Refused << quint16(0x1008) << QString()
            << LineState{
                   Kind::Waiting,
                   1,
                   {},
                   "Anmeldung an der Leitung abgelehnt (0x1008: Betriebssystem-Fehler (Verbindung oder Speicher))"};
        QTest::newRow("lost") << CapiLine::Failure::Lost << quint16(0x1008) << QString()
                              << LineState{Kind::Waiting,
                                           1,
                                           {},
                                           "Verbindung zur Leitung abgebrochen (0x1008: Betriebssystem-Fehler "
                                           "(Verbindung oder Speicher))"};
        QTest::newRow("lost with the helper")
            << CapiLine::Failure::Lost << quint16(0) << QString("das Hilfsprogramm fernpult-line ist abgestürzt")
            << LineState{Kind::Waiting,
                         1,
                         {},
                         "Verbindung zur Leitung abgebrochen (das Hilfsprogramm fernpult-line ist abgestürzt)"};
        QTest::newRow("not installed") << CapiLine::Failure::NotInstalled << quint16(0x1008) << QString()
                                       << LineState{Kind::NotInstalled};
        QTest::newRow("no line set up") << CapiLine::Failure::NoLine << quint16(0x1009)
                                        << QString("keine ISDN-Leitung eingerichtet")
                                        << LineState{
                                               Kind::NoLine,
                                               0,
                                               {},
                                               "Anmeldung an der Leitung abgelehnt (0x1009: CAPI nicht installiert; "
                                               "keine ISDN-Leitung eingerichtet)"};
    }
    void failuresAreTriedAgainAfterTheBackOff()
    {
        QFETCH(CapiLine::Failure, failure);
        QFETCH(quint16, info);
        QFETCH(QString, detail);
        QFETCH(LineState, shown);
        m_line->registerOnOpen.reset();
        m_poll->registerAndListen();
        m_line->fail(failure, info, detail);
        // The state is set as soon as the failure is reported, before any time passes.
        QCOMPARE(m_poll->state(), shown);
        // One millisecond short of the one-second back-off, no second open has happened yet.
        m_timers->advance(Timing.secondMs - 1);
        QCOMPARE(m_line->opens, 1);
        // The retry comes exactly at one second, for every row, NotInstalled and NoLine included.
        m_timers->advance(1);
        QCOMPARE(m_line->opens, 2);
        QCOMPARE(m_poll->state(), LineState{Kind::Connecting});
        m_line->answerRegistration(0x0107);
        QCOMPARE(m_poll->state(), LineState{Kind::Ready});
        // After the retried registration is granted, LISTEN_REQ is the last thing sent.
        QCOMPARE(m_line->log.last(), put(listenReq(0x0107)));
    }

    // The registration is given up after the registration timeout, not a
    // moment before, and the text says after how long.
    void silentRegistrationIsAbandonedAndTriedAgain_data()
    {
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("silent");
        // The default timeout and 200 ms; the text gives the wait in seconds, 5 s and 0.2 s.
        QTest::newRow("the program's five seconds")
            << Timing.registrationTimeoutMs << "Die Leitung hat die Anmeldung nicht innerhalb von 5 s beantwortet";
        QTest::newRow("part of a second")
            << 200 << "Die Leitung hat die Anmeldung nicht innerhalb von 0.2 s beantwortet";
    }
    void silentRegistrationIsAbandonedAndTriedAgain()
    {
        QFETCH(int, timeoutMs);
        QFETCH(QString, silent);
        delete m_poll;
        // The named field keeps the one-second unit while only the timeout changes.
        m_poll = new CapiPoll(*m_line, {.registrationTimeoutMs = timeoutMs, .secondMs = Timing.secondMs}, *m_timers);
        m_line->registerOnOpen.reset();
        m_poll->registerAndListen();
        QList<LineState> states;
        // Connected after registerAndListen, so the first Connecting is not recorded.
        connect(m_poll, &CapiPoll::stateChanged, this, [&states](const LineState &state) { states << state; });
        // One millisecond before the timeout only the open is logged.
        m_timers->advance(timeoutMs - 1);
        QCOMPARE(m_line->log, QStringList{QStringLiteral("open 2 7 2048")});
        QCOMPARE(m_poll->state(), LineState{Kind::Connecting});
        m_timers->advance(1);
        // The pending registration is abandoned exactly at the timeout.
        QCOMPARE(m_line->log, QStringList({QStringLiteral("open 2 7 2048"), QStringLiteral("abandon")}));
        // The retry follows after the one-second back-off.
        m_timers->advance(Timing.secondMs);
        QCOMPARE(m_line->log, QStringList({QStringLiteral("open 2 7 2048"), QStringLiteral("abandon"),
                                           QStringLiteral("open 2 7 2048")}));
        QCOMPARE(states, (QList<LineState>{{Kind::Waiting, 1, {}, silent}, {Kind::Connecting}}));
    }

    void waitingCountsDownAndDelaysGrowUntilARegistrationWorks()
    {
        m_line->registerOnOpen.reset();
        QList<LineState> states;
        connect(m_poll, &CapiPoll::stateChanged, this, [&states](const LineState &state) { states << state; });
        m_poll->registerAndListen();
        // The back-off doubles, 1, 2 and 4 s, each retry coming exactly at the end of its wait.
        for (const int delay : {1, 2, 4}) {
            const int opens = m_line->opens;
            m_line->fail(CapiLine::Failure::Lost);
            m_timers->advance(delay * Timing.secondMs - 1);
            QCOMPARE(m_line->opens, opens);
            m_timers->advance(1);
            QCOMPARE(m_line->opens, opens + 1);
        }
        const LineState c{Kind::Connecting};
        const QString lost = "Verbindung zur Leitung abgebrochen";
        // While waiting, the count falls by one each second: a 4 s wait shows 4, 3, 2, 1, then
        // Connecting.
        QCOMPARE(states, (QList<LineState>{c,
                                           {Kind::Waiting, 1, {}, lost},
                                           c,
                                           {Kind::Waiting, 2, {}, lost},
                                           {Kind::Waiting, 1, {}, lost},
                                           c,
                                           {Kind::Waiting, 4, {}, lost},
                                           {Kind::Waiting, 3, {}, lost},
                                           {Kind::Waiting, 2, {}, lost},
                                           {Kind::Waiting, 1, {}, lost},
                                           c}));

        // A registration that worked starts the back-off afresh.
        m_line->answerRegistration(0x0107);
        states.clear();
        m_line->fail(CapiLine::Failure::Lost);
        QCOMPARE(states, (QList<LineState>{{Kind::Waiting, 1, {}, "Verbindung zur Leitung abgebrochen"}}));
        QVERIFY(!m_poll->isRegistered());
    }

    // A call of a line that is gone is shown, never answered through the
    // next registration, and ended once its registration's last message was
    // handled: the lost line will never end it.
    void messagesOfALostRegistrationAreShownButNotAnsweredThroughTheNext()
    {
        // Not polling, so the CONNECT_IND stays queued across the loss.
        registered();
        m_line->deliver(indication(Connect, 1, connectBody));
        m_line->fail(CapiLine::Failure::Lost);
        // The reconnect after one second is the second open.
        m_timers->advance(Timing.secondMs);
        QCOMPARE(m_line->opens, 2);
        m_line->log.clear();
        // The queued call is shown but not answered through the new registration, then ended with
        // reason 0x3490.
        m_poll->setPolling(true);
        QCOMPARE(m_line->log, (QStringList{QStringLiteral("incoming call"), QStringLiteral("call end 201 3490")}));
        QCOMPARE(m_headers.size(), 1);
        QCOMPARE(m_poll->openCalls(), 0);
    }

    // Every call that was announced gets its end: from the line, or, when
    // the line is lost or released first, as a caller who hung up.
    void openCallsEndWhenTheLineCanNoLongerEndThem_data()
    {
        QTest::addColumn<bool>("release");
        QTest::newRow("line lost") << false;
        QTest::newRow("line released") << true;
    }
    void openCallsEndWhenTheLineCanNoLongerEndThem()
    {
        QFETCH(bool, release);
        registeredAndPolling();
        // Same as connectBody but for PLCI 0x0301.
        const QByteArray otherCall = hex("01030000 1000 05 81 34373131 0c 21 81 30333031323334353637 000000000000");
        m_line->deliver(indication(Connect, 1, connectBody));
        m_line->deliver(indication(Connect, 2, otherCall));
        // Ends 0x0301, leaving only 0x0201 open.
        m_line->deliver(indication(Disconnect, 3, hex("01030000 9a34")));
        QCOMPARE(m_poll->openCalls(), 1);
        m_line->log.clear();

        if (release)
            QVERIFY(m_poll->release());
        else
            m_line->fail(CapiLine::Failure::Lost);
        // On release or loss the open call is ended first, and only once.
        QCOMPARE(m_line->log.first(), QStringLiteral("call end 201 3490"));
        QCOMPARE(m_line->log.count(QStringLiteral("call end 201 3490")), 1);
        QCOMPARE(m_poll->openCalls(), 0);
    }

    // Released while "AUS": what waited is handed over unannounced, nothing
    // is answered any more, and each call still gets its end.
    void releaseHandsOverWhatWaitedAndEndsItsCalls()
    {
        registered();
        // Not polling, so the call waits.
        m_line->deliver(indication(Connect, 1, connectBody));
        QVERIFY(m_poll->release());
        // Order: the queued call is handed over unannounced, then ended, then the line is
        // released.
        QCOMPARE(m_line->log, (QStringList{QStringLiteral("incoming call, not shown"),
                                           QStringLiteral("call end 201 3490"), QStringLiteral("release")}));
        QCOMPARE(m_poll->waitingMessages(), 0);
    }

private:
    // The grant on open registers at once; the log is cleared so cases see only what follows.
    void registered()
    {
        m_poll->registerAndListen();
        QVERIFY(m_poll->isRegistered());
        m_line->log.clear();
    }
    // Switching polling on after registering makes arriving messages get handled on arrival.
    void registeredAndPolling()
    {
        registered();
        m_poll->setPolling(true);
    }

    ManualTimerSource *m_timers = nullptr;
    ScriptedCapiLine *m_line = nullptr;
    CapiPoll *m_poll = nullptr;
    // Headers and bodies the handler received, in arrival order.
    QList<CapiHeader> m_headers;
    QList<QByteArray> m_bodies;
    // Set by a case to act during the incoming-call handler; empty means nothing extra runs.
    std::function<void()> m_duringHandler;
};

// The poll needs no widgets, so a GUI-less application runs the cases.
QTEST_GUILESS_MAIN(TestCapiPoll)
#include "tst_capi_poll.moc"
