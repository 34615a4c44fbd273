// SPDX-License-Identifier: GPL-3.0-or-later
#include "caller_settings_lines.h"
#include "program_run.h"
#include "recording_http_server.h"
#include "simulator_process.h"

#include <QTest>

namespace {

// rufmon.ini: MSN 4711 "Büro" reported on box 1, unknown callers shown; no
// date or time in the text, so that it can be compared whole.
QStringList callerSettings()
{
    return callerSettingsLines({"", "", "1", "d", "p", "0", "0", "1", "0", "0"}, {"4711 Büro"}, {{1, 0}});
}

// What a CAPI call from 0301234567 to 4711 shows on an Enigma1 box with these
// settings (the same numbers through the line give the same text).
const QByteArray CapiCallText = "/cgi-bin/message?Eingehender%20Anruf%20aus:%20Berlin%20von%20Anna%20Schmidt%20"
                                "(0301234567)%20an%204711%20(B%C3%BCro)";

struct Source
{
    const char *script;
    const char *kind;    // the word of its announcement
    const char *iniName; // Art= in fernpult.ini
    const char *ring;    // the simulator command for a call from 0301234567 to 4711
    const char *hangUp;  // and for its end before anyone answered
};

const Source CallMonitor{"call_monitor_simulator.py", "monitor", "fritzbox", "ring 0301234567 4711", "disconnect 0 0"};
const Source CallerIdServer{"ncid_simulator.py", "ncid", "ncid", "cid 0301234567 --line 4711",
                            "end 0301234567 --line 4711"};

} // namespace

Q_DECLARE_METATYPE(const Source *)

// The real program with a call monitor or caller-id server simulator as its
// call source, and a loopback box.
class TestNetworkCallSources : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RecordingHttpServer> m_box;
    std::unique_ptr<SimulatorProcess> m_source;
    std::unique_ptr<ProgramRun> m_run;

    // Starts the source simulator and the program; returns once the program
    // is connected and the start-up requests reached the box.
    void startProgram(const Source &source, const QByteArray &boxType = "enigma1",
                      const QStringList &simulatorArguments = {}, const QStringList &settings = callerSettings())
    {
        m_box = std::make_unique<RecordingHttpServer>();
        QVERIFY(m_box->listen());
        m_source = std::make_unique<SimulatorProcess>();
        QVERIFY(m_source->start(QString::fromLatin1(source.script), QString::fromLatin1(source.kind),
                                QStringList{QStringLiteral("--port"), QStringLiteral("0")} + simulatorArguments));
        m_run = std::make_unique<ProgramRun>();
        QVERIFY(m_run->isValid());
        QVERIFY(m_run->writeConfig(m_box->boxAddress(), true));
        QVERIFY(m_run->writeLines("rufmon.ini", settings));
        QVERIFY(m_run->writeLines("rufmon-nrl.txt", {"0301234567 Anna Schmidt"}));
        QVERIFY(m_run->writeFile("fernpult.ini",
                                 "[Anrufquelle]\nArt=" + QByteArray(source.iniName) + "\nAdresse=127.0.0.1:" +
                                     QByteArray::number(m_source->servedPort()) + "\n[Box1]\nTyp=" + boxType + "\n"));
        QVERIFY(m_run->start());
        QVERIFY2(m_source->controlOk(QStringLiteral("wait-clients 1 30")), m_run->errorOutput().constData());
        // The start-up requests: box 1's status page and the start page; no
        // message among them.
        QVERIFY(m_box->waitForRequests(2));
        QCOMPARE(messageTargets(), QList<QByteArray>{});
        m_box->clear();
    }

    QList<QByteArray> messageTargets() const
    {
        QList<QByteArray> messages;
        for (const QByteArray &target : m_box->targets()) {
            if (target.startsWith("/cgi-bin/message") || target.startsWith("/web/message"))
                messages << target;
        }
        return messages;
    }

    [[nodiscard]] bool waitForLogLines(int count)
    {
        return QTest::qWaitFor([&] { return m_run->readLines("rufmon.log").size() == count; }, 15000);
    }

    void verifyLogLine(const QString &line, const QString &handling)
    {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields[0], "0301234567 Anna Schmidt");
        QCOMPARE(fields[1], "4711 (Büro)");
        QVERIFY2(QDate::fromString(fields[2], "dd.MM.yyyy").isValid(), qPrintable(fields[2]));
        QVERIFY2(QTime::fromString(fields[3], "HH:mm:ss").isValid(), qPrintable(fields[3]));
        QCOMPARE(fields[4], handling);
    }

private slots:
    void cleanup()
    {
        m_run.reset();
        m_source.reset();
        m_box.reset();
    }

    void callReachesTheBoxAndTheLogLikeACapiCall_data()
    {
        QTest::addColumn<const Source *>("source");
        QTest::newRow("router call monitor") << &CallMonitor;
        QTest::newRow("caller-id server") << &CallerIdServer;
    }
    void callReachesTheBoxAndTheLogLikeACapiCall()
    {
        QFETCH(const Source *, source);
        startProgram(*source);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_source->controlOk(QString::fromLatin1(source->ring)));
        QVERIFY(m_box->waitForRequests(1));
        QCOMPARE(messageTargets(), QList<QByteArray>{CapiCallText});
        // Without a call end there is no log line yet, only the one the start leaves.
        QCOMPARE(m_run->readLines("rufmon.log"), QStringList{QString()});

        QVERIFY(m_source->controlOk(QString::fromLatin1(source->hangUp)));
        QVERIFY(waitForLogLines(2));
        verifyLogLine(m_run->readLines("rufmon.log").last(), "Anrufer hat aufgelegt");
    }

    void enigma2BoxGetsItsOwnMessage()
    {
        startProgram(CallMonitor, "enigma2");
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_source->controlOk(QStringLiteral("ring 0301234567 4711")));
        QVERIFY(m_box->waitForRequests(1));
        // "Popup" is chosen: an information message that closes itself after 10 s.
        QCOMPARE(messageTargets(),
                 QList<QByteArray>{"/web/message?text=Eingehender%20Anruf%20aus%3A%20Berlin%20von%20Anna%20Schmidt%20"
                                   "%280301234567%29%20an%204711%20%28B%C3%BCro%29&type=1&timeout=10"});
        // No Enigma1 request follows: the next call's message comes first.
        QVERIFY(m_source->controlOk(QStringLiteral("ring 0301234567 4711")));
        QVERIFY(m_box->waitForRequests(2));
        QCOMPARE(messageTargets().size(), 2);
        for (const QByteArray &target : m_box->targets())
            QVERIFY2(!target.startsWith("/cgi-bin/"), target.constData());
    }

    void droppedSourceIsReconnectedAndReportsTheNextCall()
    {
        startProgram(CallMonitor);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_source->controlOk(QStringLiteral("ring 0301234567 4711")));
        QVERIFY(m_box->waitForRequests(1));

        // The router restarts: connections cut, nobody listening for a while.
        QVERIFY(m_source->controlOk(QStringLiteral("drop --down 1.5")));
        // The call that was open when the source went has its log line.
        QVERIFY(waitForLogLines(2));
        verifyLogLine(m_run->readLines("rufmon.log").last(), "Anrufer hat aufgelegt");

        QVERIFY(m_source->controlOk(QStringLiteral("wait-clients 1 90")));
        m_box->clear();
        QVERIFY(m_source->controlOk(QStringLiteral("ring 0301234567 4711")));
        QVERIFY(m_box->waitForRequests(1));
        QCOMPARE(messageTargets(), QList<QByteArray>{CapiCallText});
    }

    // The server names no line unless it knows it ("-"): such a call matches
    // every empty row of the MSN table, and still puts one message on the TV.
    void callWithoutALineIsOneMessage()
    {
        // MSN 4711 in row 1, rows 2 to 10 empty: all ten to box 1.
        startProgram(CallerIdServer, "enigma1", {},
                     callerSettingsLines({"", "", "1", "d", "p", "0", "0", "1", "0", "0"}, {"4711 Büro"},
                                         QList<QPair<int, int>>(10, {1, 0})));
        if (QTest::currentTestFailed())
            return;

        QVERIFY(m_source->controlOk(QStringLiteral("cid 0301234567")));
        // A later call to a line of its own is the barrier: the box's
        // requests go out in order, so all of the first call's are in before it.
        QVERIFY(m_source->controlOk(QStringLiteral("cid 0309999999 --line 4711")));
        QVERIFY(QTest::qWaitFor(
            [&] { return messageTargets().size() >= 1 && messageTargets().last().contains("0309999999"); }, 15000));
        const QList<QByteArray> messages = messageTargets();
        QCOMPARE(messages.size(), 2);
        QVERIFY2(messages.first().contains("0301234567"), messages.first().constData());
    }

    void replayedCallLogDoesNotReachTheTv()
    {
        startProgram(CallerIdServer, "enigma1", {QStringLiteral("--log-entries"), QStringLiteral("5")});
        if (QTest::currentTestFailed())
            return;
        // A live call after the replayed ones, on the same connection, is read
        // after them: once its message is at the box, theirs would be too.
        QVERIFY(m_source->controlOk(QStringLiteral("cid 0301234567 --line 4711")));
        QVERIFY(m_box->waitForRequests(1));
        QCOMPARE(messageTargets(), QList<QByteArray>{CapiCallText});
        QCOMPARE(m_run->readLines("rufmon.log"), QStringList{QString()});
    }
};

QTEST_GUILESS_MAIN(TestNetworkCallSources)
#include "tst_network_call_sources.moc"
