// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/calllist/call_list_model.h"
#include "core/callerid/handling/call_handler.h"
#include "core/callerid/sources/call_monitor_session.h"
#include "core/callerid/sources/ncid_session.h"
#include "core/files/text_file.h"
#include "recording_browser.h"
#include "settable_clock.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A CONNECT_IND body: PLCI, CIP value, called and calling party numbers, four
// empty structures.
QByteArray connectIndBody(quint32 plci, const QByteArray &msn, quint8 octet3, quint8 octet3a, const QByteArray &digits)
{
    QByteArray body;
    for (int i = 0; i < 4; ++i)
        body.append(char((plci >> (8 * i)) & 0xFF));
    body.append("\x10\x00", 2);
    // This is the length byte, counting 0x81 plus the MSN digits, then 0x81, then the MSN.
    body.append(char(msn.size() + 1)).append('\x81').append(msn);
    // The length counts both octets and the digits: nine digits give 11, the L2 that debug2.txt
    // shows.
    body.append(char(digits.size() + 2)).append(char(octet3)).append(char(octet3a)).append(digits);
    body.append(QByteArray(4, '\0'));
    return body;
}

// Everything a call shows up in, for one way the call came in.
struct Outcome : CallHandler::Listener
{
    // box1 and box2 are copied from the recording browsers after the run. lastOnBox keeps only the
    // latest showCall text; popups and notices grow together, one entry per showPopup.
    QStringList box1;
    QStringList box2;
    QString lastOnBox;
    QStringList popups;
    QList<CallNotice> notices;
    QStringList row;
    QStringList log;

    // bringUp and reportCallLogged record nothing, so no comparison covers them.
    void bringUp() override {}
    void showCall(const QString &calltext) override { lastOnBox = calltext; }
    void showPopup(const QString &calltext, const CallNotice &notice) override
    {
        popups << calltext;
        notices << notice;
    }
    void reportCallLogged(bool) override {}
};

} // namespace

class TestCallHandler : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    CallerSettings settings() const
    {
        CallerSettings settings;
        settings.dboxip = QStringLiteral("10.0.0.1");
        settings.dboxip2 = QStringLiteral("10.0.0.2");
        settings.msgstyle = QStringLiteral("1");
        settings.showmsg2box = 1;
        settings.showtime = 1;
        // Both rows carry 4711: row 0 is labelled and marked for box 1, row 5 is unlabelled and
        // marked for box 2. Because the empty label is passed over, the MSN text stays "4711
        // (Büro)".
        settings.msnRows[0] = {.msn = "4711", .label = "Büro", .toBox1 = 1, .toBox2 = 0};
        settings.msnRows[5] = {.msn = "4711", .label = QString(), .toBox1 = 0, .toBox2 = 1};
        return settings;
    }

    static QByteArray readRaw(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs the calls through a fresh handler in a fresh log.
    Outcome run(const std::function<void(CallHandler &)> &calls)
    {
        // Only the log is removed. The data files and the phone book copied in initTestCase stay
        // for every run.
        QFile::remove(m_dir.filePath("rufmon.log"));
        SettableClock clock;
        CallListModel list;
        RecordingBrowser box1;
        RecordingBrowser box2;
        Outcome outcome;
        const CallerSettings inForce = settings();
        // Clock, list, browsers and handler are new for each run, so no call of an earlier run can
        // affect this one.
        CallHandler handler(ProgramDirectory(m_dir.path()), clock, list, box1, box2, inForce, outcome);
        calls(handler);
        outcome.box1 = box1.addresses;
        outcome.box2 = box2.addresses;
        // Up to five cells of row 0 are read, and only when the list has a row.
        for (int column = 0; column < 5 && list.rowCount() > 0; ++column)
            outcome.row << list.cellText(0, column);
        // A log that was never written reads as an empty list.
        outcome.log = TextFile::readLines(m_dir.filePath("rufmon.log")).value_or(QStringList());
        return outcome;
    }

private slots:
    void initTestCase()
    {
        // A German locale makes dates like "12.12.2026" and the German texts match the expected
        // strings.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QDir data(FERNPULT_SOURCE_DIR "/data");
        for (const QString &name : data.entryList(QDir::Files))
            QVERIFY(QFile::copy(data.filePath(name), m_dir.filePath(name)));
        // The phone book entry gives "Meier, Hans" for 0301234567, the caller most tests use.
        QVERIFY(TextFile::writeLines(m_dir.filePath("rufmon-nrl.txt"), {"0301234567 Meier, Hans"}));
    }

    // A router's RING and a caller-id server's CID line reach the boxes, the
    // popup, the call list and the log exactly as a CAPI call with the same
    // numbers does.
    void networkCallsAreHandledAsCapiCalls_data()
    {
        QTest::addColumn<QByteArray>("digits");
        QTest::addColumn<quint8>("octet3");
        QTest::addColumn<quint8>("octet3a");
        QTest::addColumn<QList<QByteArray>>("callMonitor");
        QTest::addColumn<QList<QByteArray>>("ncid");

        // Each router line starts with the same date and time. Each NCID list starts with the
        // startup line before its CID line.
        const QByteArray t = "12.12.26 14:03:22;";
        const QByteArray startup = "300 End of connection startup";
        // The CAPI digits with national octet 3 (0x21) give "0301234567", the number both network
        // sources send.
        QTest::newRow("national, in the phone book")
            << QByteArray("301234567") << quint8(0x21) << quint8(0x80)
            << QList<QByteArray>{t + "RING;0;0301234567;4711;SIP0;", t + "DISCONNECT;0;0;"}
            << QList<QByteArray>{startup, "CID: *DATE*12122026*TIME*1403*LINE*4711*NMBR*0301234567*MESG*NONE*NAME*x*",
                                 "CIDINFO: *LINE*4711*RING*-1*TIME*14:03:30*"};
        // The international octet 3 (0x11) prefixes "00". The router sends "0041441234567" and the
        // NCID server "+41441234567".
        QTest::newRow("international") << QByteArray("41441234567") << quint8(0x11) << quint8(0x80)
                                       << QList<QByteArray>{t + "RING;3;0041441234567;4711;SIP0;",
                                                            t + "DISCONNECT;3;0;"}
                                       << QList<QByteArray>{startup, "CID: *LINE*4711*NMBR*+41441234567*NAME*x*",
                                                            "END: *HTYPE*CANCEL*CTYPE*IN*LINE*4711*"};
        // Empty digits with octet 3a 0xA0 stand for a withheld caller. The router leaves the
        // number empty and the NCID server sends "PRIVATE".
        QTest::newRow("withheld, unknown callers shown")
            << QByteArray() << quint8(0x00) << quint8(0xA0)
            << QList<QByteArray>{t + "RING;1;;4711;ISDN;", t + "DISCONNECT;1;0;"}
            << QList<QByteArray>{startup, "CID: *LINE*4711*NMBR*PRIVATE*NAME*NO NAME*", "CIDINFO: *LINE*4711*RING*-1*"};
    }
    void networkCallsAreHandledAsCapiCalls()
    {
        QFETCH(QByteArray, digits);
        QFETCH(quint8, octet3);
        QFETCH(quint8, octet3a);
        QFETCH(QList<QByteArray>, callMonitor);
        QFETCH(QList<QByteArray>, ncid);

        const Outcome capi = run([&](CallHandler &handler) {
            // PLCI 0x101 ends with 0x3490, which reasonText names "Anrufer hat aufgelegt".
            handler.incomingCall(CapiHeader{}, connectIndBody(0x101, "4711", octet3, octet3a, digits));
            handler.callEnd(0x101, 0x3490);
        });
        // Each source is connected, then fed line by line. IncomingCall events start a call, and
        // every other event kind ends the call with the event's call id and reason.
        const auto throughSession = [this](CallSourceSession &session, const QList<QByteArray> &lines) {
            return run([&](CallHandler &handler) {
                session.connected(0);
                for (const QByteArray &line : lines) {
                    for (const CallSourceEvent &event : session.feed(line, 0)) {
                        if (event.kind == CallSourceEvent::Kind::IncomingCall)
                            handler.incomingCall(event);
                        else
                            handler.callEnd(event.callId, event.reason);
                    }
                }
            });
        };
        CallMonitorSession router;
        NcidSession server;
        // Both network outcomes must equal the CAPI outcome field by field. Notices are not
        // compared.
        for (const Outcome &network : {throughSession(router, callMonitor), throughSession(server, ncid)}) {
            QCOMPARE(network.box1, capi.box1);
            QCOMPARE(network.box2, capi.box2);
            QCOMPARE(network.lastOnBox, capi.lastOnBox);
            QCOMPARE(network.popups, capi.popups);
            QCOMPARE(network.row, capi.row);
            QCOMPARE(network.log, capi.log);
        }
        // Exactly one log line per call. Box 1 gets a request whenever the caller sent digits.
        QCOMPARE(capi.log.size(), 1);
        QVERIFY(!capi.box1.isEmpty() || digits.isEmpty());
    }

    void networkCallNamedAndSentAsWritten()
    {
        CallMonitorSession router;
        const Outcome outcome = run([&](CallHandler &handler) {
            for (const CallSourceEvent &event : router.feed("12.12.26 14:03:22;RING;0;0301234567;4711;SIP0;", 0))
                handler.incomingCall(event);
        });
        // The text names the place, the phone book name, the number, the labelled MSN and the
        // time.
        const QString text = "Eingehender Anruf aus: Berlin von Meier, Hans (0301234567) an 4711 (Büro) um 14:03:22";
        QCOMPARE(outcome.lastOnBox, text);
        QCOMPARE(outcome.box1, QStringList{"http://10.0.0.1/cgi-bin/message?" + text});
        QCOMPARE(outcome.box2, QStringList{"http://10.0.0.2/cgi-bin/message?popup??" + text});
        // The fifth cell is empty because the call has not ended yet.
        QCOMPARE(outcome.row, (QStringList{"0301234567 Meier, Hans", "4711 (Büro)", "12.12.2026", "14:03:22", ""}));
    }

    // Whatever bytes a source puts into a number, the log, the list and the
    // box requests get only what a number can hold.
    void hostileNumbersReachNoFileOrRequestRaw_data()
    {
        QTest::addColumn<QByteArray>("ncidLine"); // empty: a CAPI call from capiCaller
        QTest::addColumn<QByteArray>("capiCaller");
        QTest::addColumn<QString>("callernr");
        QTest::addColumn<QString>("msn");

        // ESC, BEL and NUL in the line's name.
        static const char withControlBytes[] = "CID: *LINE*47\x1B\x07\x00"
                                               "11*NMBR*0301234567*NAME*x*";
        // sizeof - 1 keeps the embedded NUL and drops only the terminator.
        QTest::newRow("control bytes in the caller-id server's line")
            << QByteArray(withControlBytes, sizeof withControlBytes - 1) << QByteArray() << "0301234567"
            << "47???11";
        // Each %, letter and request character becomes "?", while the digits stay, after the
        // national "0".
        QTest::newRow("escapes and request characters in the line's caller")
            << QByteArray() << QByteArray("30%0D%0A&x=1;`$") << "030?0??0????1???"
            << "4711";
    }
    void hostileNumbersReachNoFileOrRequestRaw()
    {
        QFETCH(QByteArray, ncidLine);
        QFETCH(QByteArray, capiCaller);
        QFETCH(QString, callernr);
        QFETCH(QString, msn);

        // The CAPI call uses PLCI 1, and both paths end with callEnd on call id 1.
        const Outcome outcome = run([&](CallHandler &handler) {
            if (ncidLine.isEmpty()) {
                handler.incomingCall(CapiHeader{}, connectIndBody(1, "4711", 0x21, 0x80, capiCaller));
            } else {
                NcidSession server;
                server.connected(0);
                server.feed("300 End of connection startup", 0);
                for (const CallSourceEvent &event : server.feed(ncidLine, 0))
                    handler.incomingCall(event);
            }
            handler.callEnd(1, 0x3490);
        });
        QCOMPARE(outcome.log.size(), 1);
        // The log fields are TAB-separated. The first word of field 0 is the caller and the first
        // word of field 1 is the MSN.
        const QStringList fields = outcome.log.first().split(u'\t');
        QCOMPARE(fields.value(0).section(u' ', 0, 0), callernr);
        QCOMPARE(fields.value(1).section(u' ', 0, 0), msn);
        // No character below 0x20 other than TAB may be in the log line.
        for (QChar c : outcome.log.first())
            QVERIFY2(c.unicode() >= 0x20 || c == u'\t', qPrintable(outcome.log.first()));
        // In each box address, the part after the first '?' may hold none of & % ; ` $. No
        // character of the address may be a control character.
        for (const QString &address : outcome.box1 + outcome.box2) {
            const QString text = address.section(u'?', 1);
            for (QChar c : {u'&', u'%', u';', u'`', u'$'})
                QVERIFY2(!text.contains(c), qPrintable(address));
            for (QChar c : address)
                QVERIFY2(c.unicode() >= 0x20, qPrintable(address));
        }
    }

    // A call handed over unannounced (it waited too long while the display
    // was off) is listed and logged, but shown nowhere.
    void unannouncedCallIsListedAndLoggedOnly()
    {
        CallMonitorSession router;
        const Outcome outcome = run([&](CallHandler &handler) {
            // The false argument hands the call over unannounced.
            for (const CallSourceEvent &event : router.feed("12.12.26 14:03:22;RING;0;0301234567;4711;SIP0;", 0))
                handler.incomingCall(event, false);
            // Call id 1 reaches the router's call, as the fifth cell "Anrufer hat aufgelegt"
            // shows.
            handler.callEnd(1, 0x3490);
        });
        QVERIFY(outcome.box1.isEmpty());
        QVERIFY(outcome.box2.isEmpty());
        QVERIFY(outcome.popups.isEmpty());
        QVERIFY(outcome.lastOnBox.isEmpty());
        QCOMPARE(outcome.row, (QStringList{"0301234567 Meier, Hans", "4711 (Büro)", "12.12.2026", "14:03:22",
                                           "Anrufer hat aufgelegt"}));
        QCOMPARE(outcome.log.size(), 1);
        QVERIFY(outcome.log.first().startsWith("0301234567 Meier, Hans\t4711 (Büro)\t"));
    }

    // A CAPI call reaches the boxes and the popup before its diagnostic files
    // are written; calls that come in together leave the files of the last
    // one, as if each had written them; a call from the network writes none.
    void diagnosticFilesFollowTheBoxesAndShowTheLastCall()
    {
        const QString debug = m_dir.filePath("debug.txt");
        const QString debug2 = m_dir.filePath("debug2.txt");
        // The files are removed first, so their existence shows whether a write has happened
        // since.
        QFile::remove(debug);
        QFile::remove(debug2);
        QStringList seen;
        // Each box navigation and popup records whether either file existed at that moment.
        const auto note = [&](const QString &who) {
            seen << who + (QFile::exists(debug) || QFile::exists(debug2) ? " after the files" : " before the files");
        };
        struct Box final : RecordingBrowser
        {
            std::function<void()> navigated;
            void navigate(const QString &address) override
            {
                // The base class still records the address before the hook runs.
                RecordingBrowser::navigate(address);
                navigated();
            }
        } box1, box2;
        box1.navigated = [&] { note("box 1"); };
        box2.navigated = [&] { note("box 2"); };
        // Only showPopup is overridden, so the other listener calls keep Outcome's behaviour.
        struct : Outcome
        {
            std::function<void()> popup;
            void showPopup(const QString &, const CallNotice &) override { popup(); }
        } listener;
        listener.popup = [&] { note("popup"); };

        SettableClock clock;
        CallListModel list;
        const CallerSettings inForce = settings();
        const QByteArray last = connectIndBody(0x102, "4711", 0x21, 0x80, "301234567");
        {
            CallHandler handler(ProgramDirectory(m_dir.path()), clock, list, box1, box2, inForce, listener);
            handler.incomingCall(CapiHeader{}, connectIndBody(0x101, "4711", 0x11, 0x80, "41441234567"));
            handler.incomingCall(CapiHeader{}, last);
            const QStringList beforeTheFiles{"box 1 before the files", "box 2 before the files",
                                             "popup before the files"};
            // Both calls reach box 1, box 2 and the popup before any file exists. The files appear
            // later, so QTRY_VERIFY waits for them.
            QCOMPARE(seen, beforeTheFiles + beforeTheFiles);
            QTRY_VERIFY(QFile::exists(debug2));
            // debug.txt holds the last call's bytes from offset 6, padded with NUL to 100,
            // followed by CRLF.
            QCOMPARE(readRaw(debug), last.mid(6).leftJustified(100, '\0') + "\r\n");
            // The second call wins: "0301234567", MSN 4711, L1 5, L2 11, and the check line "30
            // 3".
            QCOMPARE(readRaw(debug2), QByteArray("0301234567\r\n4711\r\n5\r\n11\r\n\r\n1\r\n2\r\n30  3\r\n4\r\n"
                                                 "0301234567 Meier, Hans\t4711 (B\xFCro)\t12.12.2026\t14:03:22\r\n"));

            QVERIFY(QFile::remove(debug));
            QVERIFY(QFile::remove(debug2));
            CallMonitorSession router;
            for (const CallSourceEvent &event : router.feed("12.12.26 14:03:22;RING;0;0301234567;4711;SIP0;", 0))
                handler.incomingCall(event);
            // processEvents gives any deferred write the chance to run. Neither file may appear
            // for a network call.
            QCoreApplication::processEvents();
            QVERIFY(!QFile::exists(debug) && !QFile::exists(debug2));

            // A call right before the program ends still leaves its files.
            handler.incomingCall(CapiHeader{}, connectIndBody(0x103, "4711", 0x21, 0x80, "891234"));
        }
        // The handler is destroyed at the end of the block, and the files still show the last CAPI
        // call. "891234" as national gives "0891234" and L2 8, and debug.txt holds 100 bytes plus
        // CRLF.
        QVERIFY(readRaw(debug2).startsWith("0891234\r\n4711\r\n5\r\n8\r\n\r\n1\r\n"));
        QCOMPARE(readRaw(debug).size(), 102);
    }

    // Each call carries its own moment as the locale writes it, also when
    // calls follow each other within a second, cross into the next second or
    // day, or the locale changes between them.
    void eachCallIsStampedWithItsOwnMoment()
    {
        SettableClock clock;
        CallListModel list;
        RecordingBrowser box1;
        RecordingBrowser box2;
        Outcome outcome;
        CallerSettings inForce = settings();
        // showdate adds the date to the box text, as in "12.12.2026 um 14:03:22".
        inForce.showdate = 1;
        CallHandler handler(ProgramDirectory(m_dir.path()), clock, list, box1, box2, inForce, outcome);
        QStringList stamps;
        const auto call = [&](quint32 plci) {
            handler.incomingCall(CapiHeader{}, connectIndBody(plci, "4711", 0x21, 0x80, "301234567"));
            // Row 0 holds the newest call. The box text is taken from after " am ".
            stamps << list.cellText(0, 2) + u' ' + list.cellText(0, 3) + u'|' +
                          box1.addresses.last().section(" am ", 1);
        };
        call(1);
        // 400 ms stay within 14:03:22, and a further 700 ms cross into 14:03:23.
        clock.advanceMilliseconds(400);
        call(2);
        clock.advanceMilliseconds(700);
        call(3);
        clock.setTime(QDateTime(QDate(2026, 12, 13), QTime(14, 3, 23, 100)));
        call(4);
        // The stamp follows the locale at the moment of each call; "um" stays German. The German
        // locale is set back afterwards for the later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        call(5);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(stamps, (QStringList{
                             "12.12.2026 14:03:22|12.12.2026 um 14:03:22", "12.12.2026 14:03:22|12.12.2026 um 14:03:22",
                             "12.12.2026 14:03:23|12.12.2026 um 14:03:23", "13.12.2026 14:03:23|13.12.2026 um 14:03:23",
                             "12/13/2026 2:03:23 PM|12/13/2026 um 2:03:23 PM"}));
    }

    // Ends the program knows no call for (a second end, a call from before the
    // start) write nothing: a copy of the last call's line would be a call
    // that never was.
    void callEndOfNoKnownCallWritesNothing()
    {
        const Outcome outcome = run([&](CallHandler &handler) {
            // 0x301 ends before any call, 0x101 ends twice, and 0x102 never started. Only the
            // first end of 0x101 writes a log line.
            handler.callEnd(0x301, 0x3490);
            handler.incomingCall(CapiHeader{}, connectIndBody(0x101, "4711", 0x21, 0x80, "301234567"));
            handler.callEnd(0x101, 0x3490);
            handler.callEnd(0x101, 0x3490);
            handler.callEnd(0x102, 0x349A);
        });
        QCOMPARE(outcome.log.size(), 1);
        QVERIFY(outcome.log.first().endsWith("\tAnrufer hat aufgelegt"));
    }
};

QTEST_GUILESS_MAIN(TestCallHandler)
#include "tst_call_handler.moc"
