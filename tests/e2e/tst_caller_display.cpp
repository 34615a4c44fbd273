// SPDX-License-Identifier: GPL-3.0-or-later
#include "caller_settings_lines.h"
#include "line_simulator_process.h"
#include "program_run.h"
#include "recording_http_server.h"

#include <QTest>

namespace {

// Turns a dump written in groups, e.g. "1a00 0100", into the unspaced form "1a000100" that the
// simulator reports; letter case is kept as written.
QString hexLine(const char *spaced)
{
    return QString::fromLatin1(spaced).remove(u' ');
}

// rufmon.ini: MSN 4711 "Büro" reported on box 1; no date or time in the
// text, so that it can be compared whole.
QStringList callerSettings(bool showunknown)
{
    // Only the eighth field follows showunknown, "1" when true and "0" otherwise; the rest stays
    // the same for every test.
    return callerSettingsLines({"", "", "1", "d", "p", "0", "0", showunknown ? "1" : "0", "0", "0"}, {"4711 Büro"},
                               {{1, 0}});
}

} // namespace

// The real program, the real libcapi20 and the line simulator, with a
// loopback box.
class TestCallerDisplay : public QObject
{
    Q_OBJECT

private:
    // Made anew by startProgram for each test and destroyed in cleanup, so no test sees another's
    // box, line or program.
    std::unique_ptr<RecordingHttpServer> m_box;
    std::unique_ptr<LineSimulatorProcess> m_line;
    std::unique_ptr<ProgramRun> m_run;

    // The box is started first because its address goes into the config, and the simulator before
    // the run because .capi20rc comes from it.
    void startProgram(bool showunknown)
    {
        m_box = std::make_unique<RecordingHttpServer>();
        QVERIFY(m_box->listen());
        m_line = std::make_unique<LineSimulatorProcess>();
        // The expected messages carry application id 1.
        QVERIFY(m_line->start(0, {QStringLiteral("--first-appl-id"), QStringLiteral("1")}));
        m_run = std::make_unique<ProgramRun>();
        QVERIFY(m_run->isValid());
        QVERIFY(m_run->writeConfig(m_box->boxAddress(), true));
        QVERIFY(m_run->writeLines("rufmon.ini", callerSettings(showunknown)));
        QVERIFY(m_run->writeLines("rufmon-nrl.txt", {"0301234567 Anna Schmidt"}));
        QVERIFY(m_run->writeHomeFile(".capi20rc", m_line->capi20rc()));
        QVERIFY(m_run->start());
        // On failure, the program's error output is shown as the message.
        QVERIFY2(m_line->waitListening(), m_run->errorOutput().constData());
        // The program's first message to the line; the national-call test checks it byte for byte.
        QVERIFY2(m_line->waitSent(1), qPrintable(m_line->sent().join(u' ')));
        // The start-up requests: box 1's logo and the start page.
        QVERIFY(m_box->waitForRequests(2));
        // Cleared so that later waits and messageTargets count only requests caused by the test's
        // calls.
        m_box->clear();
    }

    // Keeps only the box's message requests and drops every other target.
    QList<QByteArray> messageTargets() const
    {
        QList<QByteArray> messages;
        for (const QByteArray &target : m_box->targets()) {
            if (target.startsWith("/cgi-bin/message"))
                messages << target;
        }
        return messages;
    }

private slots:
    void cleanup()
    {
        // Torn down in the reverse order of creation, so the program goes before the line and the
        // box it uses.
        m_run.reset();
        m_line.reset();
        m_box.reset();
    }

    void nationalCallReachesTheBoxAndTheLog()
    {
        startProgram(false);
        // QVERIFY inside startProgram leaves only that helper, so the test has to stop here
        // itself.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_line->sent(), QStringList{hexLine("1a00 0100 0580 0100 01000000 00000000 01000000 00000000 00 00")});

        // The --msgno 5 reappears below as 0500, little-endian, and the --plci 0x101 as 01010000
        // in both answers.
        QVERIFY(m_line->controlOk("call 4711 301234567 --type national --plci 0x101 --msgno 5"));
        // Three messages in all: the LISTEN_REQ, then the alert and the connect response for this
        // call.
        QVERIFY2(m_line->waitSent(3), qPrintable(m_line->sent().join(u' ')));
        QCOMPARE(m_line->sent().mid(1),
                 QStringList({hexLine("1100 0100 0180 0000 01010000 00 00000000"),
                              hexLine("1b00 0100 0283 0500 01010000 0100 00000000 00 00000000 00000000")}));
        QVERIFY(m_box->waitForRequests(1));
        // Spaces are percent-encoded as %20, and the ü of Büro appears as its UTF-8 bytes %C3%BC.
        QCOMPARE(messageTargets(),
                 QList<QByteArray>{"/cgi-bin/message?Eingehender%20Anruf%20aus:%20Berlin%20von%20Anna%20Schmidt%20"
                                   "(0301234567)%20an%204711%20(B%C3%BCro)"});

        QVERIFY(m_line->controlOk("hangup 0x101 0x3490 --msgno 6"));
        QVERIFY2(m_line->waitSent(4), qPrintable(m_line->sent().join(u' ')));
        // The DISCONNECT_RESP carries message number 6 from --msgno and the call's PLCI.
        QCOMPARE(m_line->sent().last(), hexLine("0c00 0100 0483 0600 01010000"));
        // Polled because the other process writes the log at its own pace; the second line is this
        // call's entry.
        QTRY_VERIFY_WITH_TIMEOUT(m_run->readLines("rufmon.log").size() == 2, 10000);
        const QStringList log = m_run->readLines("rufmon.log");
        // An empty line comes before the first entry.
        QCOMPARE(log.first(), QString());
        const QStringList fields = log.last().split(u'\t');
        // Tab-separated: caller with name, MSN with label, date, time and the reason the call
        // ended, here the text for cause 0x3490.
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields[0], "0301234567 Anna Schmidt");
        QCOMPARE(fields[1], "4711 (Büro)");
        QVERIFY2(QDate::fromString(fields[2], "dd.MM.yyyy").isValid(), qPrintable(fields[2]));
        QVERIFY2(QTime::fromString(fields[3], "HH:mm:ss").isValid(), qPrintable(fields[3]));
        QCOMPARE(fields[4], "Anrufer hat aufgelegt");
    }

    void withheldCallIsNotReportedWhenUnknownCallersAreOff()
    {
        startProgram(false);
        if (QTest::currentTestFailed())
            return;
        // The withheld call comes first, so any message it caused would come before the others.
        QVERIFY(m_line->controlOk("call 4711 - --presentation restricted --type unknown --plci 0x201"));
        QVERIFY(m_line->controlOk("call 4711 301234567 --plci 0x301"));
        // Both calls answered: the first was handled a tick before the second.
        QVERIFY2(m_line->waitSent(5), qPrintable(m_line->sent().join(u' ')));
        // The withheld call does not follow: a later call's message is next.
        QVERIFY(m_line->controlOk("call 4711 302222222 --plci 0x401"));
        QVERIFY(m_box->waitForRequests(2));
        const QList<QByteArray> messages = messageTargets();
        // Had the withheld call been reported, its message would come first and the first entry
        // would lack 0301234567.
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages.at(0).contains("0301234567"));
        QVERIFY(messages.at(1).contains("0302222222"));
    }

    void withheldCallIsReportedWhenWanted()
    {
        startProgram(true);
        if (QTest::currentTestFailed())
            return;
        // As the network sources name such a caller, and with no type-of-number prefix.
        QVERIFY(m_line->controlOk("call 4711 - --presentation restricted --type national"));
        QVERIFY(m_box->waitForRequests(1));
        // With showunknown set, the withheld caller is named Unbekannt, and no place appears
        // before "von".
        QCOMPARE(messageTargets(),
                 QList<QByteArray>{"/cgi-bin/message?Eingehender%20Anruf%20von%20Unbekannt%20an%204711%20(B%C3%BCro)"});
    }
};

// Only a QCoreApplication is made; the program under test runs in a process of its own.
QTEST_GUILESS_MAIN(TestCallerDisplay)
#include "tst_caller_display.moc"
