// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/helper_capi_line.h"
#include "core/callerid/capi/capi_poll.h"
#include "line_simulator_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

using namespace CapiMessages;
using Kind = LineState::Kind;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString hexLine(const char *text)
{
    return QString::fromLatin1(hex(text).toHex());
}

// Short steps, so that the line comes back within a test's patience.
constexpr CapiPoll::Timing FastTiming{3000, 100};

bool processRuns(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

} // namespace

// The program's side of the line as it runs: the line helper (fernpult-line),
// the real libcapi20 in it and the line simulator, driven through the helper's
// client and the poll. Every helper reads $HOME/.capi20rc afresh.
class TestCapiLine : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::unique_ptr<LineSimulatorProcess> m_line;
    std::unique_ptr<HelperCapiLine> m_capi;
    std::unique_ptr<CapiPoll> m_poll;
    QList<CapiHeader> m_headers;
    QList<QByteArray> m_bodies;
    QList<QPair<quint32, quint16>> m_callEnds;

    bool pointAt(quint16 port)
    {
        QFile rc(QDir(m_home.path()).filePath(QStringLiteral(".capi20rc")));
        return rc.open(QIODevice::WriteOnly) &&
               rc.write(QStringLiteral("REMOTE fritzbox 127.0.0.1 %1\nTRACELEVEL 0\n").arg(port).toLatin1()) > 0;
    }

    bool startLine(const QStringList &arguments = {QStringLiteral("--first-appl-id"), QStringLiteral("7")})
    {
        m_line = std::make_unique<LineSimulatorProcess>();
        return m_line->start(0, arguments) && pointAt(m_line->capiPort());
    }

    void startPoll()
    {
        m_capi = std::make_unique<HelperCapiLine>();
        m_poll = std::make_unique<CapiPoll>(*m_capi, FastTiming);
        m_poll->setIncomingCallHandler([this](const CapiHeader &header, const QByteArray &body, bool, qint64) {
            m_headers << header;
            m_bodies << body;
        });
        m_poll->setCallEndHandler([this](quint32 plci, quint16 reason) { m_callEnds << qMakePair(plci, reason); });
        m_poll->setPolling(true);
        m_poll->registerAndListen();
    }

    QStringList control(const QString &command) { return m_line->control(command); }

    // Until the poll's state is kind; the line answers from another process.
    bool reaches(Kind kind, int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return m_poll->state().kind == kind; }, timeoutMs);
    }

    // Waits for count messages at the simulator while this thread's event
    // loop runs: the helper's client hands a message on from there, so a
    // wait that blocks the thread (LineSimulatorProcess::waitSent) would
    // keep it from ever arriving.
    bool sentReaches(int count)
    {
        return QTest::qWaitFor([&] { return m_line->sent().size() >= count; }, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QVERIFY(QFile::exists(HelperCapiLine::defaultHelperPath()));
    }

    void cleanup()
    {
        m_poll.reset();
        m_capi.reset();
        m_line.reset();
        m_headers.clear();
        m_bodies.clear();
        m_callEnds.clear();
    }

    void closedLineFailsAndIsTriedAgain()
    {
        QTcpServer reservation;
        QVERIFY(reservation.listen(QHostAddress::LocalHost));
        const quint16 port = reservation.serverPort();
        reservation.close();
        QVERIFY(pointAt(port));
        startPoll();
        QVERIFY(reaches(Kind::Waiting));
        QVERIFY(!m_poll->isRegistered());
        QVERIFY(reaches(Kind::Connecting));
        QVERIFY(m_poll->release());
    }

    void callsAreAnsweredByteForByteAsTheyArrive()
    {
        QVERIFY(startLine());
        startPoll();
        QVERIFY(reaches(Kind::Ready));
        QCOMPARE(m_poll->applId(), quint16(7));
        QVERIFY(sentReaches(1));
        QCOMPARE(m_line->sent(), QStringList{hexLine("1a00 0700 0580 0100 01000000 00000000 01000000 00000000 00 00")});
        QCOMPARE(control(QStringLiteral("clients")),
                 QStringList({QStringLiteral("7 listening"), QStringLiteral("ok 1")}));

        QCOMPARE(control(QStringLiteral("call 4711 0301234567 --plci 0x0201 --msgno 0x1234")),
                 QStringList{QStringLiteral("ok plci=0x0201 msgno=4660 appl=7")});
        QVERIFY(sentReaches(3));
        QCOMPARE(m_headers.size(), 1);
        QCOMPARE(m_headers.first(), (CapiHeader{0x27, 7, Connect, Ind, 0x1234}));
        QCOMPARE(m_bodies.first().toHex(' '),
                 hex("01020000 1000 05 81 34373131 0c 21 81 30333031323334353637 000000000000").toHex(' '));

        QCOMPARE(control(QStringLiteral("info 0x00010201 --msgno 0x42")).last(), QStringLiteral("ok msgno=66 appl=7"));
        QVERIFY(sentReaches(4));
        QCOMPARE(control(QStringLiteral("hangup 0x0201 0x3490 --msgno 0x77")).last(),
                 QStringLiteral("ok msgno=119 appl=7"));
        QVERIFY(sentReaches(5));
        QCOMPARE(m_callEnds, (QList<QPair<quint32, quint16>>{{0x0201, 0x3490}}));

        // Two at once keep their order.
        QCOMPARE(control(QStringLiteral("call 4712 - --presentation restricted --plci 0x0301 --msgno 0x2001")).last(),
                 QStringLiteral("ok plci=0x0301 msgno=8193 appl=7"));
        QCOMPARE(control(QStringLiteral("hangup 0x0301 0x349a --msgno 0x2002")).last(),
                 QStringLiteral("ok msgno=8194 appl=7"));
        QVERIFY(sentReaches(8));
        QCOMPARE(m_line->sent(),
                 QStringList({hexLine("1a00 0700 0580 0100 01000000 00000000 01000000 00000000 00 00"),
                              hexLine("1100 0700 0180 0000 01020000 00 00000000"),
                              hexLine("1b00 0700 0283 3412 01020000 0100 00 00 00 00 00 0000000000000000"),
                              hexLine("0c00 0700 0883 4200 01020100"), hexLine("0c00 0700 0483 7700 01020000"),
                              hexLine("1100 0700 0180 0000 01030000 00 00000000"),
                              hexLine("1b00 0700 0283 0120 01030000 0100 00 00 00 00 00 0000000000000000"),
                              hexLine("0c00 0700 0483 0220 01030000")}));
        QCOMPARE(m_headers.size(), 2);
        QCOMPARE(m_callEnds.last(), (QPair<quint32, quint16>(0x0301, 0x349A)));

        // Malformed messages never reach the line.
        QByteArray wrongLength = infoResp(7, 0x99, 0x0301);
        wrongLength[0] = 0x20;
        m_capi->put(wrongLength);
        m_capi->put(hex("0600 0700 0883"));
        m_capi->put(infoResp(7, 0x99, 0x0301));
        QVERIFY(sentReaches(9));
        QCOMPARE(m_line->sent().last(), hexLine("0c00 0700 0883 9900 01030000"));

        const qint64 helper = m_capi->helperProcessId();
        QVERIFY(processRuns(helper));
        QVERIFY(m_poll->release());
        // The library sends the release and does not wait for the line to take it.
        QTRY_COMPARE(control(QStringLiteral("clients")), QStringList{QStringLiteral("ok 0")});
        QTRY_VERIFY(!processRuns(helper));
    }

    // The failures the line helper exists for: each one ends or stalls only
    // the helper; the poll releases, waits and registers again, and the next
    // call is answered.
    void lineComesBackAfter_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("mend");
        // What the state says while the poll waits.
        QTest::addColumn<QString>("reason");
        QTest::newRow("oversized frame (library crash)")
            << QStringLiteral("oversize --length 8192") << QString()
            << QStringLiteral("Verbindung zur Leitung abgebrochen (das Hilfsprogramm fernpult-line");
        QTest::newRow("dropped connection")
            << QStringLiteral("drop") << QString() << QStringLiteral("Verbindung zur Leitung abgebrochen");
        QTest::newRow("router restart, port closed a while")
            << QStringLiteral("drop --down 2") << QString() << QStringLiteral("Verbindung zur Leitung abgebrochen");
        QTest::newRow("silent server (registration never answered)")
            << QStringLiteral("silent on") << QStringLiteral("silent off")
            << QStringLiteral("Die Leitung hat die Anmeldung nicht innerhalb von");
    }
    void lineComesBackAfter()
    {
        QFETCH(QString, fault);
        QFETCH(QString, mend);
        QFETCH(QString, reason);
        QVERIFY(startLine({}));
        startPoll();
        QVERIFY(reaches(Kind::Ready));
        const qint64 firstHelper = m_capi->helperProcessId();

        QVERIFY(control(fault).last().startsWith(QStringLiteral("ok")));
        if (fault.startsWith(QStringLiteral("silent"))) {
            // Only a new registration meets the silence. It is given up by
            // its timeout and nothing else: no other state comes between.
            // (When the timeout falls due is the unit test's to show.)
            QVERIFY(control(QStringLiteral("drop")).last().startsWith(QStringLiteral("ok")));
            QVERIFY(reaches(Kind::Connecting));
            QSignalSpy states(m_poll.get(), &CapiPoll::stateChanged);
            QVERIFY(reaches(Kind::Waiting));
            // The wait's count-down may follow.
            QVERIFY(!states.isEmpty());
            for (const QVariantList &state : std::as_const(states))
                QCOMPARE(state.first().value<LineState>().kind, Kind::Waiting);
            const QString said = states.first().first().value<LineState>().reason;
            QVERIFY2(said.startsWith(reason), qPrintable(said));
        } else {
            QVERIFY(reaches(Kind::Waiting));
        }
        QVERIFY2(m_poll->state().reason.startsWith(reason), qPrintable(m_poll->state().reason));
        // The lost line's helper is ended, if it has not ended by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(firstHelper), 10000);
        if (!mend.isEmpty())
            QVERIFY(control(mend).last().startsWith(QStringLiteral("ok")));
        QVERIFY(reaches(Kind::Ready, 30000));
        QVERIFY(m_capi->helperProcessId() != firstHelper);
        QVERIFY(m_poll->applId() != 0);

        QVERIFY(m_line->waitListening());
        control(QStringLiteral("clear"));
        QVERIFY(control(QStringLiteral("call 4711 301234567 --plci 0x0501 --msgno 9")).last().startsWith("ok"));
        QVERIFY(sentReaches(2));
        const quint16 applId = m_poll->applId();
        const QByteArray applIdField = QByteArray().append(char(applId & 0xFF)).append(char(applId >> 8));
        QCOMPARE(m_line->sent().at(1).left(16), QString::fromLatin1("1b00" + applIdField.toHex() + "02830900"));
        QCOMPARE(m_headers.last().messageNumber, quint16(9));
    }

    // capi20_get_message blocks until a message is whole; the helper waits,
    // this thread does not.
    void messageInPiecesLeavesThisThreadFree()
    {
        QVERIFY(startLine());
        startPoll();
        QVERIFY(reaches(Kind::Ready));
        QVERIFY(sentReaches(1));
        QVERIFY(control(QStringLiteral("piecemeal 3")).last().startsWith("ok"));
        QVERIFY(control(QStringLiteral("call 4711 301234567 --plci 0x0601")).last().startsWith("ok"));
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(50);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 10, 2500);
        QVERIFY(m_headers.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_headers.size(), 1, 10000);
        QCOMPARE(m_poll->state().kind, Kind::Ready);
    }

    void stuckLineIsLeftOnRelease()
    {
        QVERIFY(startLine());
        startPoll();
        QVERIFY(reaches(Kind::Ready));
        QVERIFY(sentReaches(1)); // listening
        const qint64 helper = m_capi->helperProcessId();
        // The helper sits in the library's read of a message that never completes.
        QVERIFY(control(QStringLiteral("piecemeal 30")).last().startsWith("ok"));
        QVERIFY(control(QStringLiteral("call 4711 301234567")).last().startsWith("ok"));
        // Bounded wait: nothing outside the helper marks its read of the first part.
        QTest::qWait(200);
        QDeadlineTimer bound(10000);
        m_poll->release();
        QVERIFY(!bound.hasExpired());
        QTRY_VERIFY(!processRuns(helper));
    }

    void missingHelperIsALostLine()
    {
        QVERIFY(startLine());
        HelperCapiLine capi(QDir(m_home.path()).filePath(QStringLiteral("no-such-helper")));
        QSignalSpy failed(&capi, &CapiLine::failed);
        capi.open(2, 7, 2048);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().value<CapiLine::Failure>(), CapiLine::Failure::Lost);
    }
};

QTEST_GUILESS_MAIN(TestCapiLine)
#include "tst_capi_line.moc"
