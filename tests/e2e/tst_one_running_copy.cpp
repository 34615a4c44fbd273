// SPDX-License-Identifier: GPL-3.0-or-later
#include "caller_settings_lines.h"
#include "line_simulator_process.h"
#include "program_run.h"
#include "recording_http_server.h"

#include <QDir>
#include <QTest>

// The program runs once per program directory: a later start, from the menu
// while the program sits in the tray, hands over to the running copy and
// ends; a "/sndmsg" start still sends its message beside it.
class TestOneRunningCopy : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RecordingHttpServer> m_box;
    std::unique_ptr<LineSimulatorProcess> m_line;
    std::unique_ptr<ProgramRun> m_run;

    // The running copy, with the caller display on and the line registered.
    void startFirstCopy()
    {
        m_box = std::make_unique<RecordingHttpServer>();
        QVERIFY(m_box->listen());
        m_line = std::make_unique<LineSimulatorProcess>();
        QVERIFY(m_line->start());
        m_run = std::make_unique<ProgramRun>();
        QVERIFY(m_run->isValid());
        QVERIFY(m_run->writeConfig(m_box->boxAddress(), true));
        QVERIFY(m_run->writeLines("rufmon.ini", callerSettingsLines({"", "", "1", "d", "p", "0", "0", "0", "0", "0"},
                                                                    {"4711 Büro"}, {{1, 0}})));
        QVERIFY(m_run->writeHomeFile(".capi20rc", m_line->capi20rc()));
        QVERIFY(m_run->start());
        QVERIFY2(m_line->waitListening(), m_run->errorOutput().constData());
        QVERIFY2(m_line->waitSent(1), qPrintable(m_line->sent().join(u' ')));
        // Box 1's logo and the start page.
        QVERIFY(m_box->waitForRequests(2));
    }

    // Another start of the same installation, with the same home and runtime folder.
    void startAgain(QProcess &process, const QStringList &arguments)
    {
        process.setProcessEnvironment(m_run->process().processEnvironment());
        process.setWorkingDirectory(m_run->process().workingDirectory());
        process.start(m_run->filePath("fernpult"), arguments);
        QVERIFY(process.waitForStarted(20000));
    }

    QList<QByteArray> messageTargets() const
    {
        QList<QByteArray> messages;
        for (const QByteArray &target : m_box->targets()) {
            if (target.startsWith("/cgi-bin/message"))
                messages << target;
        }
        return messages;
    }

    // The log's lines of calls from number.
    qsizetype loggedCallsFrom(const QByteArray &number) const
    {
        const QString caller = u'0' + QString::fromLatin1(number);
        qsizetype count = 0;
        for (const QString &line : m_run->readLines("rufmon.log"))
            count += line.startsWith(caller) ? 1 : 0;
        return count;
    }

    // A call through the line, ended: one message on the box, one line in the log.
    void callAndHangUp(const QByteArray &number, const QByteArray &plci)
    {
        const qsizetype messagesBefore = messageTargets().size();
        QVERIFY(m_line->controlOk("call 4711 " + number + " --plci " + plci));
        QTRY_COMPARE_WITH_TIMEOUT(messageTargets().size(), messagesBefore + 1, 15000);
        QVERIFY(messageTargets().last().contains(number));
        QVERIFY(m_line->controlOk("hangup " + plci + " 0x3490"));
        QTRY_COMPARE_WITH_TIMEOUT(loggedCallsFrom(number), 1, 15000);
        QTest::qWait(1000); // bounded wait for a second copy's message or log line that must not come
        QCOMPARE(messageTargets().size(), messagesBefore + 1);
        QCOMPARE(loggedCallsFrom(number), 1);
    }

private slots:
    void cleanup()
    {
        m_run.reset();
        m_line.reset();
        m_box.reset();
    }

    void laterStartHandsOverAndEnds()
    {
        startFirstCopy();
        if (QTest::currentTestFailed())
            return;
        const qsizetype lineMessages = m_line->sent().size();
        const qsizetype boxRequests = m_box->targets().size();

        QProcess later;
        startAgain(later, {});
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 20000);
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QVERIFY2(later.readAllStandardError().isEmpty(), "a handed-over start says nothing");
        // It neither registered with the line nor asked the box for anything.
        QCOMPARE(m_line->sent().size(), lineMessages);
        QCOMPARE(m_box->targets().size(), boxRequests);
        QCOMPARE(m_run->process().state(), QProcess::Running);

        // Each call is shown and logged once.
        callAndHangUp("301111111", "0x101");
        // A third start finds the same copy.
        startAgain(later, {});
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 20000);
        QCOMPARE(later.exitCode(), 0);
        callAndHangUp("302222222", "0x201");
        QCOMPARE(m_run->process().state(), QProcess::Running);
    }

    void sndmsgStillSendsBesideTheRunningCopy()
    {
        startFirstCopy();
        if (QTest::currentTestFailed())
            return;
        const qsizetype lineMessages = m_line->sent().size();

        QProcess sender;
        startAgain(sender, {"/sndmsg", "Hallo", "Welt"});
        QTRY_COMPARE_WITH_TIMEOUT(messageTargets(), QList<QByteArray>{"/cgi-bin/message?Hallo%20Welt"}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(sender.state(), QProcess::NotRunning, 15000);
        QCOMPARE(sender.exitCode(), 0);
        // The sender is no copy of the program: no line of its own, no caller
        // display asking for the logo, no start page.
        QCOMPARE(m_line->sent().size(), lineMessages);
        QCOMPARE(m_box->requestsFor("/logo.gif"), 1);
        QCOMPARE(m_box->requestsFor("/"), 1);
        QCOMPARE(m_run->process().state(), QProcess::Running);
        callAndHangUp("301111111", "0x101");
    }

    // The copy that ran was killed: its lock and socket stay behind, and the
    // next start runs the program all the same.
    void startAfterACrashRuns()
    {
        startFirstCopy();
        if (QTest::currentTestFailed())
            return;
        m_run->process().kill();
        QVERIFY(m_run->process().waitForFinished(10000));
        const QDir runtime(m_run->process().processEnvironment().value("XDG_RUNTIME_DIR"));
        QVERIFY2(!runtime.entryList({"fernpult-*.socket"}, QDir::System).isEmpty(), "the crash left its socket");
        m_box->clear();

        QVERIFY(m_run->start());
        QVERIFY2(m_box->waitForRequests(2, 20000), m_run->errorOutput().constData());
        QCOMPARE(m_box->requestsFor("/"), 1);
        QTest::qWait(1500); // bounded wait: the program must not end by itself
        QCOMPARE(m_run->process().state(), QProcess::Running);

        QProcess later;
        startAgain(later, {});
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, 20000);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(m_run->process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestOneRunningCopy)
#include "tst_one_running_copy.moc"
