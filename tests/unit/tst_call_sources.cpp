// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/call_monitor_line.h"
#include "core/callerid/sources/call_monitor_session.h"
#include "core/callerid/sources/ncid_line.h"
#include "core/callerid/sources/ncid_session.h"
#include "core/callerid/sources/source_number.h"

#include <QTest>

using Kind = CallSourceEvent::Kind;

namespace {

// Builds the IncomingCall event a session should emit, with reason fixed at 0. The callId values
// passed below count 1, 2, 3 in the order a session first reports calls, apart from the connection
// id in the line: ids 0 then 1 become callIds 1 and 2, and a reused id 0 becomes callId 2.
CallSourceEvent incoming(quint32 callId, const QString &callernr, const QString &calledmsn)
{
    return {.kind = Kind::IncomingCall, .callId = callId, .callernr = callernr, .calledmsn = calledmsn, .reason = 0};
}

// Builds the expected CallEnd event. Both number fields stay empty, so only callId and reason tell
// ends apart. In the rows below an unanswered call ends with 0x3490, and a call seen as answered
// ends with 0x349A.
CallSourceEvent ended(quint32 callId, quint16 reason)
{
    return {.kind = Kind::CallEnd, .callId = callId, .callernr = {}, .calledmsn = {}, .reason = reason};
}

// Feeds every line at the given millisecond and collects what came out.
QList<CallSourceEvent> feedAll(CallSourceSession &session, const QList<QByteArray> &lines, qint64 nowMs = 100000)
{
    // Events are appended in feed order across all lines, so each expected list checks the order
    // as well as the content.
    QList<CallSourceEvent> events;
    // Every line gets the same nowMs, so within one row no open call can reach its expiry and no
    // start-up grace time can elapse.
    for (const QByteArray &line : lines)
        events += session.feed(line, nowMs);
    return events;
}

} // namespace

// Registers the call monitor kind enum as a metatype, which QTest::addColumn and QTEST need to
// store and compare it per row.
Q_DECLARE_METATYPE(CallMonitorEvent::Kind)

class TestCallSources : public QObject
{
    Q_OBJECT

private slots:
    // Rows that must fail to parse still fill every column, because QTest wants a value for each
    // one. callMonitorLine returns before reading those placeholders. seconds is -1 wherever no
    // valid duration is expected.
    void callMonitorLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<CallMonitorEvent::Kind>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("called");
        QTest::addColumn<int>("seconds");

        using K = CallMonitorEvent::Kind;
        // Fields are separated by semicolons: timestamp, kind, connection id, then fields that
        // depend on the kind. For RING the fourth field is the caller and the fifth the called
        // number, and the trailing CR LF ends up in neither.
        QTest::newRow("ring") << QByteArray("13.12.26 20:15:01;RING;0;0301234567;4711;SIP0;\r\n") << true << K::Ring
                              << "0"
                              << "0301234567"
                              << "4711" << -1;
        // An empty caller field is accepted and yields an empty caller; the line is not refused.
        // The session tests below show it turning into "Unbekannt" later.
        QTest::newRow("ring withheld") << QByteArray("13.12.26 20:15:01;RING;1;;4711;ISDN;") << true << K::Ring << "1"
                                       << ""
                                       << "4711" << -1;
        // The line-name field after the called number may be missing or empty, and further fields
        // after it are ignored.
        QTest::newRow("ring without final ;")
            << QByteArray("13.12.26 20:15:01;RING;2;089123;4711;POTS") << true << K::Ring << "2"
            << "089123"
            << "4711" << -1;
        QTest::newRow("ring without line name")
            << QByteArray("13.12.26 20:15:01;RING;2;089123;4711;") << true << K::Ring << "2"
            << "089123"
            << "4711" << -1;
        QTest::newRow("ring with extra fields")
            << QByteArray("13.12.26 20:15:01;RING;3;089;4711;SIP0;x;y;") << true << K::Ring << "3"
            << "089"
            << "4711" << -1;
        // For CALL and CONNECT only kind and id are carried over; caller and called come back
        // empty even though the line holds numbers.
        QTest::newRow("call") << QByteArray("13.12.26 20:16:00;CALL;4;10;4711;0891234;SIP0;") << true << K::Call << "4"
                              << ""
                              << "" << -1;
        QTest::newRow("connect") << QByteArray("13.12.26 20:15:09;CONNECT;0;10;0301234567;") << true << K::Connect
                                 << "0"
                                 << ""
                                 << "" << -1;
        // DISCONNECT's fourth field is the duration in seconds, here 120.
        QTest::newRow("disconnect") << QByteArray("13.12.26 20:17:09;DISCONNECT;0;120;") << true << K::Disconnect << "0"
                                    << ""
                                    << "" << 120;
        // A missing or negative duration does not make the line invalid; seconds simply stays -1.
        QTest::newRow("disconnect without seconds")
            << QByteArray("13.12.26 20:17:09;DISCONNECT;0;") << true << K::Disconnect << "0"
            << ""
            << "" << -1;
        QTest::newRow("disconnect bad seconds")
            << QByteArray("13.12.26 20:17:09;DISCONNECT;0;-5;") << true << K::Disconnect << "0"
            << ""
            << "" << -1;

        // From here on every row is invalid. An empty line and a line of bare separators both
        // fail.
        QTest::newRow("empty") << QByteArray() << false << K::Ring << ""
                               << ""
                               << "" << -1;
        QTest::newRow("only separators") << QByteArray(";;;;;;") << false << K::Ring << ""
                                         << ""
                                         << "" << -1;
        // The kind must match exactly and in upper case, so both RINGING and ring are refused.
        QTest::newRow("unknown kind") << QByteArray("13.12.26 20:15:01;RINGING;0;1;2;3;") << false << K::Ring << ""
                                      << ""
                                      << "" << -1;
        QTest::newRow("lower case kind") << QByteArray("13.12.26 20:15:01;ring;0;1;2;3;") << false << K::Ring << ""
                                         << ""
                                         << "" << -1;
        // A RING line that stops before the called-number field is refused, unlike one that only
        // lacks the line name.
        QTest::newRow("ring missing called")
            << QByteArray("13.12.26 20:15:01;RING;0;0301234567") << false << K::Ring << ""
            << ""
            << "" << -1;
        // An empty connection id makes the line invalid.
        QTest::newRow("no id") << QByteArray("13.12.26 20:15:01;RING;;0301234567;4711;SIP0;") << false << K::Ring << ""
                               << ""
                               << "" << -1;
        // A caller field of 100000 digits makes the whole line invalid.
        QTest::newRow("huge field") << QByteArray("13.12.26 20:15:01;RING;0;" + QByteArray(100000, '1') + ";4711;")
                                    << false << K::Ring << ""
                                    << ""
                                    << "" << -1;
        // The explicit length keeps the NUL byte and what follows it, where the C-string
        // constructor would stop. The literal is split so that "\x01" is not read together with
        // the following digits as one longer hex escape.
        QTest::newRow("binary bytes") << QByteArray("13.12.26 20:15:01;RING;0;030\x00\x01"
                                                    "12;4711;",
                                                    31)
                                      << false << K::Ring << ""
                                      << ""
                                      << "" << -1;
        // A line break inside the line makes it invalid, while a trailing CR LF, as in the first
        // row, is accepted.
        QTest::newRow("line break inside")
            << QByteArray("13.12.26 20:15:01;RING;0;030\n12;4711;") << false << K::Ring << ""
            << ""
            << "" << -1;
    }
    void callMonitorLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        // parse returns std::optional, so validity is compared first and fields are read only for
        // rows that parsed.
        const std::optional<CallMonitorEvent> event = CallMonitorEvent::parse(line);
        QCOMPARE(event.has_value(), valid);
        if (!valid)
            return;
        // QTEST compares the member with the named column of the current row.
        QTEST(event->kind, "kind");
        QTEST(event->connectionId, "id");
        QTEST(event->caller, "caller");
        QTEST(event->called, "called");
        QTEST(event->seconds, "seconds");
    }

    // The kind column is stored as int because NcidMessage::Kind is not declared as a metatype
    // here. The test casts message.kind the same way.
    void ncidLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lineId");

        using K = NcidMessage::Kind;
        // A line that starts with a three-digit code followed by a blank, or by nothing, is a
        // Status carrying that code. Every other kind reports code 0.
        QTest::newRow("greeting") << QByteArray("200 Server: ncidd (NCID) 1.12\r\n") << int(K::Status) << 200 << ""
                                  << ""
                                  << "";
        QTest::newRow("end of startup") << QByteArray("300 End of connection startup") << int(K::Status) << 300 << ""
                                        << ""
                                        << "";
        QTest::newRow("bare code") << QByteArray("252") << int(K::Status) << 252 << ""
                                   << ""
                                   << "";
        // CID lines carry name/value pairs delimited by '*', such as NMBR*value. field() looks up
        // a value by name and yields an empty string for names not present.
        QTest::newRow("cid") << QByteArray("CID: *DATE*12132026*TIME*2015*LINE*4711*NMBR*0301234567*MESG*NONE*NAME*"
                                           "Meier, Hans*\r\n")
                             << int(K::Call) << 0 << "0301234567"
                             << "Meier, Hans"
                             << "4711";
        // Pair order does not matter and unknown names such as CTRY are skipped. A value of "-" is
        // returned as it stands.
        QTest::newRow("cid pairs reordered, unknown pair")
            << QByteArray("CID: *NAME*Eva*CTRY*DE*NMBR*089123*LINE*-*DATE*12132026*TIME*2015*") << int(K::Call) << 0
            << "089123"
            << "Eva"
            << "-";
        // After NAME*a, the lone b with no value of its own is dropped, so NAME stays "a".
        QTest::newRow("cid with * in name, dangling")
            << QByteArray("CID: *LINE*1*NMBR*089*NAME*a*b*") << int(K::Call) << 0 << "089"
            << "a"
            << "1";
        // A CID tag with no pairs is still a Call, with every field empty.
        QTest::newRow("cid missing fields") << QByteArray("CID:") << int(K::Call) << 0 << ""
                                            << ""
                                            << "";
        // Log replays, both CIDLOG and plain LOG, are LogEntry and expose no pairs: NMBR looks up
        // empty although the line holds one.
        QTest::newRow("replayed call") << QByteArray("CIDLOG: *DATE*12132026*TIME*2015*LINE*1*NMBR*089*MESG*NONE*NAME*"
                                                     "X*")
                                       << int(K::LogEntry) << 0 << ""
                                       << ""
                                       << "";
        QTest::newRow("replayed plain line") << QByteArray("LOG: something") << int(K::LogEntry) << 0 << ""
                                             << ""
                                             << "";
        // CIDINFO is CallInfo, and of the three checked fields only LINE is exposed.
        QTest::newRow("cidinfo") << QByteArray("CIDINFO: *LINE*1*RING*-1*TIME*20:15:09*") << int(K::CallInfo) << 0 << ""
                                 << ""
                                 << "1";
        // END is CallEnd and exposes NMBR, NAME and LINE.
        QTest::newRow("end") << QByteArray("END: *HTYPE*BYE*DATE*12132026*TIME*2015*CTYPE*IN*LINE*1*NMBR*089*NAME*X*")
                             << int(K::CallEnd) << 0 << "089"
                             << "X"
                             << "1";
        // MSG and HUP fall into Other, with no fields exposed.
        QTest::newRow("message") << QByteArray("MSG: Hallo *DATE*12132026*") << int(K::Other) << 0 << ""
                                 << ""
                                 << "";
        QTest::newRow("hup") << QByteArray("HUP: *LINE*1*NMBR*089*") << int(K::Other) << 0 << ""
                             << ""
                             << "";
        // Bytes that form no known tag or code give Other.
        QTest::newRow("garbage") << QByteArray("\x01\x02\xff:*NMBR*1*") << int(K::Other) << 0 << ""
                                 << ""
                                 << "";
        // Digits followed directly by another character are not read as a status code.
        QTest::newRow("code without blank") << QByteArray("200x") << int(K::Other) << 0 << ""
                                            << ""
                                            << "";
        // An oversized CID line is classed Other rather than Call, so it never reaches the caller
        // as a call.
        QTest::newRow("huge line") << QByteArray("CID: *NMBR*" + QByteArray(100000, '1') + "*") << int(K::Other) << 0
                                   << ""
                                   << ""
                                   << "";
    }
    void ncidLine()
    {
        QFETCH(QByteArray, line);
        // parse returns a message for every input, so all five columns are checked on every row.
        const NcidMessage message = NcidMessage::parse(line);
        QTEST(int(message.kind), "kind");
        QTEST(message.code, "code");
        QTEST(message.field(QStringLiteral("NMBR")), "number");
        QTEST(message.field(QStringLiteral("NAME")), "name");
        QTEST(message.field(QStringLiteral("LINE")), "lineId");
    }

    // SourceNumber::callernr keeps the digits, turns a leading '+' into "00" and drops blanks,
    // parentheses, dashes and slashes, so "+41 44 123 45 67" becomes "0041441234567". Empty input,
    // the withheld markers, a lone "-" or "+", and any letter inside the number all give
    // "Unbekannt".
    void sourceNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("callernr");
        QTest::newRow("national") << "0301234567"
                                  << "0301234567";
        QTest::newRow("international") << "0041441234567"
                                       << "0041441234567";
        QTest::newRow("plus") << "+41 44 123 45 67"
                              << "0041441234567";
        QTest::newRow("separators") << "(030) 123-45/67"
                                    << "0301234567";
        QTest::newRow("empty") << ""
                               << "Unbekannt";
        QTest::newRow("private") << "PRIVATE"
                                 << "Unbekannt";
        QTest::newRow("anonymous") << "ANONYMOUS"
                                   << "Unbekannt";
        QTest::newRow("out of area") << "OUT-OF-AREA"
                                     << "Unbekannt";
        QTest::newRow("dash") << "-"
                              << "Unbekannt";
        QTest::newRow("plus alone") << "+"
                                    << "Unbekannt";
        QTest::newRow("letters inside") << "0301x4"
                                        << "Unbekannt";
    }
    void sourceNumber()
    {
        QFETCH(QString, number);
        QTEST(SourceNumber::callernr(number), "callernr");
    }

    void callMonitorSession_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QList<CallSourceEvent>>("events");

        // t prefixes each line with the timestamp field the parser expects ahead of the kind.
        const QByteArray t = "13.12.26 20:15:01;";
        // With no CONNECT between RING and DISCONNECT, the end carries reason 0x3490.
        QTest::newRow("ring, caller hangs up")
            << QList<QByteArray>{t + "RING;0;0301234567;4711;SIP0;", t + "DISCONNECT;0;0;"}
            << QList<CallSourceEvent>{incoming(1, "0301234567", "4711"), ended(1, 0x3490)};
        // A CONNECT on the same id marks the call answered, so its end carries 0x349A instead.
        QTest::newRow("ring, answered") << QList<QByteArray>{t + "RING;0;0301234567;4711;SIP0;",
                                                             t + "CONNECT;0;10;0301234567;", t + "DISCONNECT;0;42;"}
                                        << QList<CallSourceEvent>{incoming(1, "0301234567", "4711"), ended(1, 0x349A)};
        // An empty caller field is reported as "Unbekannt".
        QTest::newRow("withheld") << QList<QByteArray>{t + "RING;0;;4711;SIP0;"}
                                  << QList<CallSourceEvent>{incoming(1, "Unbekannt", "4711")};
        // A CALL line opens no call, so the CONNECT and DISCONNECT on its id produce nothing.
        QTest::newRow("outgoing calls are not reported")
            << QList<QByteArray>{t + "CALL;1;10;4711;0891234;SIP0;", t + "CONNECT;1;10;0891234;", t + "DISCONNECT;1;5;"}
            << QList<CallSourceEvent>{};
        // Open calls are tracked per connection id, and each DISCONNECT closes only the call on
        // its own id.
        QTest::newRow("two calls overlapping")
            << QList<QByteArray>{t + "RING;0;030;4711;SIP0;", t + "RING;1;089;4712;SIP1;", t + "DISCONNECT;0;0;",
                                 t + "DISCONNECT;1;0;"}
            << QList<CallSourceEvent>{incoming(1, "030", "4711"), incoming(2, "089", "4712"), ended(1, 0x3490),
                                      ended(2, 0x3490)};
        // A second RING on an id that is still open first ends the old call, then opens a new one
        // with the next callId.
        QTest::newRow("id reused before its end was seen")
            << QList<QByteArray>{t + "RING;0;030;4711;SIP0;", t + "RING;0;089;4711;SIP0;"}
            << QList<CallSourceEvent>{incoming(1, "030", "4711"), ended(1, 0x3490), incoming(2, "089", "4711")};
        // A DISCONNECT for an id with no open call is dropped.
        QTest::newRow("end of an unknown call") << QList<QByteArray>{t + "DISCONNECT;7;0;"} << QList<CallSourceEvent>{};
        // Lines that fail to parse are skipped without disturbing the open call.
        QTest::newRow("garbage between") << QList<QByteArray>{"garbage", t + "RING;0;030;4711;SIP0;",
                                                              QByteArray("\xff\xfe;;"), t + "DISCONNECT;0;0;"}
                                         << QList<CallSourceEvent>{incoming(1, "030", "4711"), ended(1, 0x3490)};
    }
    void callMonitorSession()
    {
        QFETCH(QList<QByteArray>, lines);
        // Each row gets a fresh session, so callIds start at 1 every time.
        CallMonitorSession session;
        QTEST(feedAll(session, lines), "events");
    }

    void ncidSession_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QList<CallSourceEvent>>("events");

        // Mimics a full start-up: status lines, a replayed log between the 254 and 250 lines, an
        // option line and finally 300.
        const QList<QByteArray> startup{
            "200 Server: ncidd (NCID) 1.12", "210 API: 1.12 Feature Set 1 2",
            "254 Start of call log",         "CIDLOG: *DATE*12122026*TIME*1010*LINE*1*NMBR*089*MESG*NONE*NAME*Old*",
            "250 End of call log",           "OPT: country: DE",
            "300 End of connection startup"};
        const QByteArray cid = "CID: *DATE*12132026*TIME*2015*LINE*4711*NMBR*0301234567*MESG*NONE*NAME*Meier*";
        // Nothing before the 300 line is reported, and that includes the replayed CIDLOG.
        QTest::newRow("replayed log does not ring") << startup << QList<CallSourceEvent>{};
        // After start-up a CID opens a call. A CIDINFO with RING*1 changes nothing, and one with
        // RING*-1 ends the call with 0x3490.
        QTest::newRow("live call, caller hangs up")
            << startup + QList<QByteArray>{cid, "CIDINFO: *LINE*4711*RING*1*TIME*20:15:01*",
                                           "CIDINFO: *LINE*4711*RING*-1*TIME*20:15:09*"}
            << QList<CallSourceEvent>{incoming(1, "0301234567", "4711"), ended(1, 0x3490)};
        // RING*-2 emits nothing itself but marks the call answered, so the END that follows closes
        // it with 0x349A.
        QTest::newRow("answered, then the gateway's end")
            << startup + QList<QByteArray>{cid, "CIDINFO: *LINE*4711*RING*-2*TIME*20:15:09*",
                                           "END: *HTYPE*BYE*CTYPE*IN*LINE*4711*NMBR*0301234567*"}
            << QList<CallSourceEvent>{incoming(1, "0301234567", "4711"), ended(1, 0x349A)};
        // An END with no CIDINFO before it ends the call as unanswered.
        QTest::newRow("end line alone") << startup + QList<QByteArray>{cid, "END: *HTYPE*CANCEL*CTYPE*IN*LINE*4711*"}
                                        << QList<CallSourceEvent>{incoming(1, "0301234567", "4711"), ended(1, 0x3490)};
        // An END with CTYPE*OUT is ignored, and the incoming call stays open with no end reported.
        QTest::newRow("outgoing end ignored")
            << startup + QList<QByteArray>{cid, "END: *HTYPE*BYE*CTYPE*OUT*LINE*4711*"}
            << QList<CallSourceEvent>{incoming(1, "0301234567", "4711")};
        // NMBR*PRIVATE becomes "Unbekannt", and LINE*- becomes an empty called number.
        QTest::newRow("withheld, no line")
            << startup + QList<QByteArray>{"CID: *DATE*12132026*TIME*2015*LINE*-*NMBR*PRIVATE*MESG*NONE*NAME*NO NAME*"}
            << QList<CallSourceEvent>{incoming(1, "Unbekannt", "")};
        // With this greeting, the CID before the 300 line counts as log replay and only the one
        // after it is reported. A 300 line with other text after the code also ends start-up.
        QTest::newRow("old server replays its log as CID lines")
            << QList<QByteArray>{"200 Network CallerID Server Version 0.60", cid, "300 End of call log", cid}
            << QList<CallSourceEvent>{incoming(1, "0301234567", "4711")};
    }
    void ncidSession()
    {
        QFETCH(QList<QByteArray>, lines);
        NcidSession session;
        // connected() starts start-up at the same millisecond feedAll uses. The grace time
        // therefore never elapses in these rows, and only a 300 line ends start-up.
        session.connected(100000);
        QTEST(feedAll(session, lines), "events");
    }

    void ncidServerWithoutStartupEnd()
    {
        // An old server with an empty log never says "300": after the grace
        // time its calls are live.
        NcidSession session;
        session.connected(1000);
        const QByteArray cid = "CID: *LINE*1*NMBR*089*NAME*X*";
        QCOMPARE(session.feed("200 Network CallerID Server Version 0.60", 1000), QList<CallSourceEvent>{});
        // One millisecond short of StartupGraceMs after connecting, the CID still counts as
        // start-up and is dropped.
        QCOMPARE(session.feed(cid, 1000 + NcidSession::StartupGraceMs - 1), QList<CallSourceEvent>{});
        // At exactly StartupGraceMs the limit is reached and the call is reported.
        QCOMPARE(session.feed(cid, 1000 + NcidSession::StartupGraceMs),
                 QList<CallSourceEvent>{incoming(1, "089", "1")});
        // A reconnect starts the start-up again.
        session.connected(20000);
        // One millisecond after the reconnect, start-up is running again, so the same CID yields
        // nothing.
        QCOMPARE(session.feed(cid, 20001), (QList<CallSourceEvent>{}));
    }

    void openCallsEndOnce()
    {
        CallMonitorSession session;
        const QByteArray t = "13.12.26 20:15:01;";
        session.feed(t + "RING;0;030;4711;SIP0;", 1000);
        session.feed(t + "RING;1;089;4711;SIP0;", 2000);
        // The expiry is counted from the oldest open call, so the RING at 1000 ms sets it, not the
        // one at 2000 ms.
        QCOMPARE(session.nextExpiry(), 1000 + SourceCallTable::MaxOpenMs);
        // One millisecond before the limit nothing expires.
        QCOMPARE(session.expire(1000 + SourceCallTable::MaxOpenMs - 1), QList<CallSourceEvent>{});
        // At the limit only call 1 ends, since call 2 is 1000 ms younger.
        QCOMPARE(session.expire(1000 + SourceCallTable::MaxOpenMs), QList<CallSourceEvent>{ended(1, 0x3490)});
        // connectionLost ends the call that is still open. Calling it a second time finds nothing
        // left to end.
        QCOMPARE(session.connectionLost(), QList<CallSourceEvent>{ended(2, 0x3490)});
        QCOMPARE(session.connectionLost(), QList<CallSourceEvent>{});
        // Call 2 was already ended by connectionLost, so its DISCONNECT brings no second end.
        QCOMPARE(session.feed(t + "DISCONNECT;1;0;", 3000), QList<CallSourceEvent>{});
        // -1 means no call is open.
        QCOMPARE(session.nextExpiry(), qint64(-1));
    }

    void expiryFollowsTheOldestOpenCall()
    {
        // Calls end out of order and a new call replaces the one on its key:
        // the next expiry is always the oldest call still open.
        CallMonitorSession session;
        const QByteArray t = "13.12.26 20:15:01;";
        session.feed(t + "RING;0;030;4711;SIP0;", 1000);
        session.feed(t + "RING;1;089;4711;SIP0;", 2000);
        session.feed(t + "RING;2;040;4711;SIP0;", 3000);
        // Once the call from 1000 ms ends, the oldest open call is the one from 2000 ms.
        session.feed(t + "DISCONNECT;0;0;", 3500);
        QCOMPARE(session.nextExpiry(), 2000 + SourceCallTable::MaxOpenMs);
        // A new RING on id 1 replaces the call from 2000 ms, whose end is in the discarded return
        // value. The new call starts at 4000 ms, so the oldest open call is now the one from 3000
        // ms.
        session.feed(t + "RING;1;089;4711;SIP0;", 4000);
        QCOMPARE(session.nextExpiry(), 3000 + SourceCallTable::MaxOpenMs);
        // Expiring at that limit ends callId 3, the call on id 2. The replacement on id 1 is
        // callId 4 and sets the next expiry.
        QCOMPARE(session.expire(3000 + SourceCallTable::MaxOpenMs), QList<CallSourceEvent>{ended(3, 0x3490)});
        QCOMPARE(session.nextExpiry(), 4000 + SourceCallTable::MaxOpenMs);
    }
};

// QTEST_APPLESS_MAIN runs the slots without creating an application object; the tests call parsers
// and sessions directly.
QTEST_APPLESS_MAIN(TestCallSources)
#include "tst_call_sources.moc"
