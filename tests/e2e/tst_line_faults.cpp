// SPDX-License-Identifier: GPL-3.0-or-later
#include "caller_settings_lines.h"
#include "line_simulator_process.h"
#include "program_run.h"
#include "recording_http_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// MSN 4711 "Büro" reported on box 1, unknown callers too; with the call
// popup on the PC or without.
QStringList callerSettings(bool popup = false)
{
    return callerSettingsLines({"", "", "1", "d", "p", "0", popup ? "1" : "0", "1", "0", "0"}, {"4711 Büro"}, {{1, 0}});
}

// One running program with its own box and line.
struct Station
{
    RecordingHttpServer box;
    LineSimulatorProcess line;
    ProgramRun run;

    bool start(const QStringList &lineArguments, bool popup = false)
    {
        if (!box.listen() || !line.start(0, lineArguments) || !run.isValid())
            return false;
        if (!run.writeConfig(box.boxAddress(), true) || !run.writeLines("rufmon.ini", callerSettings(popup)))
            return false;
        if (!run.writeHomeFile(".capi20rc", line.capi20rc()))
            return false;
        return run.start() && run.process().waitForStarted(20000);
    }

    QList<QByteArray> messageTargets() const
    {
        QList<QByteArray> messages;
        for (const QByteArray &target : box.targets()) {
            if (target.startsWith("/cgi-bin/message"))
                messages << target;
        }
        return messages;
    }

    // The listening application ids the line knows.
    QStringList listening()
    {
        QStringList ids;
        for (const QString &client : line.control("clients")) {
            if (client.endsWith(" listening"))
                ids << client.section(u' ', 0, 0);
        }
        return ids;
    }

    bool waitForNewRegistration(const QStringList &before, int timeoutMs = 40000)
    {
        return QTest::qWaitFor(
            [&] {
                const QStringList now = listening();
                return !now.isEmpty() && now != before;
            },
            timeoutMs);
    }

    bool running() { return run.process().state() == QProcess::Running; }
};

} // namespace

// The real program with its line helper, the real libcapi20 and a line
// simulator that misbehaves as real lines and routers do.
class TestLineFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Station> m_station;

    Station &startStation(const QStringList &lineArguments = {}, bool popup = false)
    {
        m_station = std::make_unique<Station>();
        if (!m_station->start(lineArguments, popup))
            qWarning("station did not start");
        return *m_station;
    }

    void callReachesTheBox(Station &station, const QString &caller)
    {
        station.box.clear();
        QVERIFY(station.line.controlOk("call 4711 " + caller));
        // The start-up requests of a program just started may still come
        // meanwhile: the call's own message is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!station.messageTargets().isEmpty(), 20000);
        QVERIFY(station.messageTargets().last().contains(caller.toLatin1()));
    }

private slots:
    void cleanup() { m_station.reset(); }

    void oversizedFrameCostsOnlyTheHelper()
    {
        Station &station = startStation();
        QVERIFY2(station.line.waitListening(), station.run.errorOutput().constData());
        const QStringList first = station.listening();
        QVERIFY(station.line.control("oversize --length 8192").last().startsWith("ok"));
        QVERIFY(station.waitForNewRegistration(first));
        QVERIFY(station.running());
        callReachesTheBox(station, "301234567");
    }

    void silentLineLetsTheProgramStart()
    {
        Station &station = startStation({"--silent"});
        // Box 1's logo and the start page: the load went past the registration.
        QVERIFY(station.box.waitForRequests(2, 15000));
        QVERIFY(station.running());
        // Once the line speaks, the program registers by itself.
        QVERIFY(station.line.control("silent off").last().startsWith("ok"));
        QVERIFY(station.waitForNewRegistration({}));
        callReachesTheBox(station, "301234567");
    }

    // The call that rang when the line dropped gets its line in the log: the
    // line that is gone will never end it.
    void droppedLineComesBackOnTheSamePort()
    {
        Station &station = startStation();
        QVERIFY(station.line.waitListening());
        const QStringList first = station.listening();
        QVERIFY(station.line.waitSent(1));
        QVERIFY(station.line.control("call 4711 301234567").last().startsWith("ok"));
        QVERIFY(station.line.waitSent(1 + 2));
        QVERIFY(station.line.control("drop --down 3").last().startsWith("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(station.run.readLines("rufmon.log").size(), 2, 20000);
        const QString logged = station.run.readLines("rufmon.log").last();
        QVERIFY2(logged.startsWith("0301234567 \t4711 (Büro)\t"), qPrintable(logged));
        QVERIFY2(logged.endsWith("\tAnrufer hat aufgelegt"), qPrintable(logged));
        QVERIFY(station.waitForNewRegistration(first));
        QVERIFY(station.running());
        callReachesTheBox(station, "301234567");
    }

    // A thousand calls with their ends at once: each answered, in the order
    // they came, and each in the call log.
    void burstIsWorkedOffInOrder()
    {
        Station &station = startStation({"--first-appl-id", "1"});
        QVERIFY(station.line.waitListening());
        QVERIFY(station.line.waitSent(1));
        // An MSN outside the table: logged, not sent to the box.
        const QStringList calls = station.line.control("burst 1000 9999 30 --hangup", 60000);
        QCOMPARE(calls.size(), 1001);
        QVERIFY(calls.last().startsWith("ok count=1000"));
        // Each call rewrites the diagnostic files with a sync to disk: on a busy
        // disk a thousand of them take minutes.
        QVERIFY2(station.line.waitSent(1 + 3 * 1000, 600),
                 qPrintable(QStringLiteral("%1 answers").arg(station.line.sent().size())));
        const QStringList sent = station.line.sent();
        QCOMPARE(sent.size(), 3001);
        const auto le16 = [](uint value) {
            return QStringLiteral("%1%2").arg(value & 0xFF, 2, 16, QChar(u'0')).arg(value >> 8, 2, 16, QChar(u'0'));
        };
        const auto le32 = [&le16](uint value) { return le16(value & 0xFFFF) + le16(value >> 16); };
        for (int i = 0; i < 1000; ++i) {
            const QStringList fields = calls[i].split(u' ');
            const uint plci = fields[0].toUInt(nullptr, 0);
            const uint msgno = fields[1].toUInt(nullptr, 0);
            const uint hangupMsgno = fields[2].toUInt(nullptr, 0);
            QCOMPARE(sent[1 + 3 * i], "110001000180" + le16(0) + le32(plci) + "0000000000");
            QCOMPARE(sent[2 + 3 * i].left(24), "1b0001000283" + le16(msgno) + le32(plci));
            QCOMPARE(sent[3 + 3 * i], "0c0001000483" + le16(hangupMsgno) + le32(plci));
        }
        QTRY_COMPARE_WITH_TIMEOUT(station.run.readLines("rufmon.log").size(), 1001, 30000);
        const QStringList log = station.run.readLines("rufmon.log");
        for (int i = 0; i < 1000; ++i)
            QVERIFY2(log[1 + i].startsWith(QStringLiteral("030%1 \t9999\t").arg(i + 1)), qPrintable(log[1 + i]));
    }

    // A call whose log line cannot be written is reported in a message box
    // while the call popup is up; the popup closes itself after ten seconds
    // and must not take the message box, in the middle of being shown, with it.
    void unwritableLogUnderThePopupDoesNotEndTheProgram()
    {
        Station &station = startStation({"--first-appl-id", "1"}, true);
        QVERIFY(station.line.waitListening());
        QVERIFY(station.line.waitSent(1));
        const QString log = station.run.filePath("rufmon.log");
        QTRY_VERIFY(QFile::exists(log));
        // Root may write any file: a folder in its place fails for everyone.
        QVERIFY(QFile::remove(log));
        QVERIFY(QDir().mkdir(log));

        const QStringList call = station.line.control("call 4711 301234567");
        QVERIFY(call.last().startsWith("ok plci="));
        QVERIFY(station.box.waitForRequests(1, 20000));
        QVERIFY(station.line.control("hangup " + call.last().section(u'=', 1, 1).section(u' ', 0, 0))
                    .last()
                    .startsWith("ok"));
        QVERIFY(station.line.waitSent(1 + 3));
        // Bounded wait for the end that must not come: the popup's ten seconds
        // and some.
        QVERIFY2(!QTest::qWaitFor([&station] { return !station.running(); }, 13000),
                 station.run.errorOutput().constData());
        callReachesTheBox(station, QStringLiteral("301111119"));
    }

    // A caller's number from the line is digits: escapes, request and shell
    // characters reach neither the box nor the log; and ends the line sends
    // again for a call already ended add no copies of its line to the log.
    void hostileNumberAndRepeatedEndsReachTheLogOnce()
    {
        Station &station = startStation({"--first-appl-id", "1"});
        QVERIFY(station.line.waitListening());
        QVERIFY(station.line.waitSent(1));
        QVERIFY(station.box.waitForRequests(2));
        station.box.clear();

        // "30%0D%0A&x;$`", NUL, ESC, BEL, "1".
        const QStringList call = station.line.control("call 4711 hex:333025304425304126783b2460001b0731");
        QVERIFY(call.last().startsWith("ok plci="));
        const QString plci = call.last().section(u'=', 1, 1).section(u' ', 0, 0);
        QVERIFY(station.box.waitForRequests(1, 20000));
        const QByteArray target = station.messageTargets().value(0);
        QVERIFY2(target.contains("von%20030?0??0?????????1%20an"), target.constData());
        for (const char *raw : {"%0D", "%0A", "&", ";", "$", "`"})
            QVERIFY2(!target.contains(raw), target.constData());

        for (int end = 0; end < 3; ++end)
            QVERIFY(station.line.control("hangup " + plci).last().startsWith("ok"));
        // Each end is answered after it was handled.
        QVERIFY(station.line.waitSent(1 + 2 + 3));
        const QStringList log = station.run.readLines("rufmon.log");
        QCOMPARE(log.size(), 2);
        QVERIFY2(log.last().startsWith("030?0??0?????????1 \t4711 (Büro)\t"), qPrintable(log.last()));
        QVERIFY(log.last().endsWith("\tAnrufer hat aufgelegt"));
    }

    // A burst of calls to the box opens only a few connections at once,
    // and every call is in the log, none missing.
    void burstToTheBoxKeepsEveryCallInTheLog()
    {
        Station &station = startStation({"--first-appl-id", "1"}, true);
        QVERIFY(station.line.waitListening());
        QVERIFY(station.line.waitSent(1));
        QVERIFY(station.box.waitForRequests(2));
        station.box.clear();
        // The pane may keep its connection to the start page open meanwhile.
        const int openBefore = station.box.connectionsOpen();
        const QStringList calls = station.line.control("burst 1000 4711 30 --hangup", 60000);
        QVERIFY(calls.last().startsWith("ok count=1000"));
        QVERIFY2(station.line.waitSent(1 + 3 * 1000, 600),
                 qPrintable(QStringLiteral("%1 answers").arg(station.line.sent().size())));
        QTRY_COMPARE_WITH_TIMEOUT(station.run.readLines("rufmon.log").size(), 1001, 30000);
        const QStringList logLines = station.run.readLines("rufmon.log");
        for (int i = 0; i < 1000; ++i)
            QVERIFY2(logLines[1 + i].startsWith(QStringLiteral("030%1 \t4711 (Büro)\t").arg(i + 1)),
                     qPrintable(logLines[1 + i]));
        QVERIFY(station.running());

        // The newest call always reaches the box; the messages that do come
        // come in the order of the calls.
        QVERIFY(station.box.waitForRequests(1));
        QTRY_VERIFY_WITH_TIMEOUT(station.messageTargets().last().contains("von%200301000%20"), 60000);
        int previous = 0;
        for (const QByteArray &target : station.messageTargets()) {
            const qsizetype from = target.indexOf("von%20030");
            QVERIFY2(from >= 0, target.constData());
            const int caller = target.mid(from + 9).split('%').first().toInt();
            QVERIFY2(caller > previous, target.constData());
            previous = caller;
        }
        QVERIFY2(
            station.box.maxConnectionsOpen() - openBefore <= 4,
            qPrintable(QStringLiteral("%1 open, %2 before").arg(station.box.maxConnectionsOpen()).arg(openBefore)));
    }

    // Two programs, each with its own line, at the same time: each hears its
    // own calls and answers its own line.
    // Each line hands out ids of its own, as separate routers do (libcapi20
    // keeps one machine-wide table from id to connection).
    void twoProgramsDoNotDisturbEachOther()
    {
        const QString firstId = "5";
        const QString secondId = "6";
        Station one;
        Station two;
        QVERIFY(one.start({"--first-appl-id", firstId}));
        QVERIFY(two.start({"--first-appl-id", secondId}));
        QVERIFY(one.line.waitListening());
        QVERIFY(two.line.waitListening());
        QVERIFY(one.line.waitSent(1));
        QVERIFY(two.line.waitSent(1));
        for (int round = 0; round < 3; ++round) {
            callReachesTheBox(one, QStringLiteral("30111111%1").arg(round));
            if (QTest::currentTestFailed())
                return;
            callReachesTheBox(two, QStringLiteral("30222222%1").arg(round));
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(one.messageTargets().size(), 1);
        QVERIFY(one.line.waitSent(7));
        QVERIFY(two.line.waitSent(7));
        for (Station *station : {&one, &two}) {
            const QString id = station == &one ? firstId : secondId;
            const QString idField = QStringLiteral("%1").arg(id.toUInt(), 2, 16, QChar(u'0')) + "00";
            for (const QString &message : station->line.sent())
                QCOMPARE(message.mid(4, 4), idField);
        }
    }
};

QTEST_GUILESS_MAIN(TestLineFaults)
#include "tst_line_faults.moc"
