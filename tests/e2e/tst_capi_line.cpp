#include "adapters/libcapi20.h"
#include "core/callerid/capi_poll.h"
#include "line_simulator_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <future>
#include <thread>

using namespace CapiMessages;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString hexLine(const char *text)
{
    return QString::fromLatin1(hex(text).toHex());
}

// Forwards to the real adapter and keeps every message a poll took.
class ObservedCapi final : public Capi
{
public:
    explicit ObservedCapi(Capi &capi) : m_capi(capi) {}

    std::optional<quint16> registerApplication(quint32 maxLogicalConnection, quint32 maxBDataBlocks,
                                               quint32 maxBDataLen) override
    {
        return m_capi.registerApplication(maxLogicalConnection, maxBDataBlocks, maxBDataLen);
    }
    bool putMessage(quint16 applId, const QByteArray &message) override { return m_capi.putMessage(applId, message); }
    std::optional<QByteArray> getMessage(quint16 applId) override
    {
        ++gets;
        std::optional<QByteArray> message = m_capi.getMessage(applId);
        if (message)
            taken << *message;
        return message;
    }
    bool release(quint16 applId) override { return m_capi.release(applId); }

    int gets = 0;
    QList<QByteArray> taken;

private:
    Capi &m_capi;
};

// Runs work on a thread of its own; false when it has not come back after a
// while, that is when it hangs.
bool comesBack(const std::function<void()> &work)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([work, done] {
        work();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

} // namespace

// libcapi20 reads its configuration at its first use, so the whole run shares
// one $HOME/.capi20rc: it names a loopback port that stays closed until the line
// simulator takes it over, and the test functions run in this order.
class TestCapiLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_reservation.bind(QHostAddress::LocalHost, 0));
        m_port = m_reservation.localPort();
        QFile rc(QDir(m_home.path()).filePath(QStringLiteral(".capi20rc")));
        QVERIFY(rc.open(QIODevice::WriteOnly));
        rc.write(QStringLiteral("REMOTE fritzbox 127.0.0.1 %1\nTRACELEVEL 0\n").arg(m_port).toLatin1());
        rc.close();
        qputenv("HOME", QFile::encodeName(m_home.path()));

        m_poll.setIncomingCallHandler([this](const CapiHeader &header, const QByteArray &body) {
            m_headers << header;
            m_bodies << body;
        });
        m_poll.setCallEndHandler([this](quint32 plci, quint16 reason) { m_callEnds << qMakePair(plci, reason); });
    }

    void closedLineFailsWithoutHanging()
    {
        LibCapi20 capi;
        CapiPoll poll(capi);
        std::optional<quint16> registration = 1;
        std::optional<QByteArray> message = QByteArray();
        bool put = true;
        bool released = true;
        QVERIFY(comesBack([&] {
            registration = capi.registerApplication(2, 7, 2048);
            message = capi.getMessage(1);
            put = capi.putMessage(1, listenReq(1));
            released = capi.release(1);
            poll.RegisterAndListen();
            poll.Get_Capi_Message();
        }));
        QCOMPARE(registration, std::nullopt);
        QCOMPARE(message, std::nullopt);
        QVERIFY(!put);
        QVERIFY(!released);
        QVERIFY(!poll.isRegistered());
        QVERIFY(poll.release());
    }

    void registersAndListens()
    {
        QVERIFY(startLine());
        m_poll.RegisterAndListen();
        QVERIFY(m_poll.isRegistered());
        QCOMPARE(m_poll.applId(), quint16(7));
        QCOMPARE(control(QStringLiteral("wait-sent 1 20")), QStringList{QStringLiteral("ok 1")});
        QCOMPARE(control(QStringLiteral("sent")),
                 QStringList({hexLine("1a00 0700 0580 0100 01000000 00000000 01000000 00000000 00 00"),
                              QStringLiteral("ok 1")}));
        QCOMPARE(control(QStringLiteral("clients")),
                 QStringList({QStringLiteral("7 listening"), QStringLiteral("ok 1")}));
    }

    void listenConfirmationIsDropped()
    {
        const std::optional<QByteArray> message = pollUntilTaken();
        QVERIFY(message);
        QCOMPARE(message->toHex(' '), hex("0e00 0700 0581 0100 01000000 0000").toHex(' '));
        QVERIFY(m_headers.isEmpty());
    }

    void incomingCallIsAlertedAndIgnored()
    {
        QCOMPARE(control(QStringLiteral("call 4711 0301234567 --plci 0x0201 --msgno 0x1234")),
                 QStringList{QStringLiteral("ok plci=0x0201 msgno=4660 appl=7")});
        QVERIFY(pollUntilTaken());
        QCOMPARE(m_headers.size(), 1);
        QCOMPARE(m_headers.first(), (CapiHeader{0x27, 7, Connect, Ind, 0x1234}));
        QCOMPARE(m_bodies.first().toHex(' '),
                 hex("01020000 1000 05 81 34373131 0c 21 81 30333031323334353637 000000000000").toHex(' '));

        // Nothing but these two answers, and nothing for the LISTEN_CONF before.
        QCOMPARE(control(QStringLiteral("wait-sent 3 20")), QStringList{QStringLiteral("ok 3")});
        QCOMPARE(control(QStringLiteral("sent")).mid(1),
                 QStringList({hexLine("1100 0700 0180 0000 01020000 00 00000000"),
                              hexLine("1b00 0700 0283 3412 01020000 0100 00 00 00 00 00 0000000000000000"),
                              QStringLiteral("ok 3")}));
    }

    void alertConfirmationIsDropped()
    {
        const std::optional<QByteArray> message = pollUntilTaken();
        QVERIFY(message);
        QCOMPARE(message->toHex(' '), hex("0e00 0700 0181 0000 01020000 0000").toHex(' '));
        QCOMPARE(m_headers.size(), 1);
    }

    void infoIsAnsweredWithItsNumberAndAddress()
    {
        QCOMPARE(control(QStringLiteral("info 0x00010201 --msgno 0x42")).last(), QStringLiteral("ok msgno=66 appl=7"));
        QVERIFY(pollUntilTaken());
        QCOMPARE(control(QStringLiteral("wait-sent 4 20")), QStringList{QStringLiteral("ok 4")});
        QCOMPARE(control(QStringLiteral("sent")).mid(3),
                 QStringList({hexLine("0c00 0700 0883 4200 01020100"), QStringLiteral("ok 4")}));
        QCOMPARE(m_headers.size(), 1);
        QVERIFY(m_callEnds.isEmpty());
    }

    void callEndIsAnswered()
    {
        QCOMPARE(control(QStringLiteral("hangup 0x0201 0x3490 --msgno 0x77")).last(),
                 QStringLiteral("ok msgno=119 appl=7"));
        QVERIFY(pollUntilTaken());
        QCOMPARE(m_callEnds, (QList<QPair<quint32, quint16>>{{0x0201, 0x3490}}));
        QCOMPARE(control(QStringLiteral("wait-sent 5 20")), QStringList{QStringLiteral("ok 5")});
        QCOMPARE(control(QStringLiteral("sent")).mid(4),
                 QStringList({hexLine("0c00 0700 0483 7700 01020000"), QStringLiteral("ok 5")}));
    }

    void waitingMessagesAreTakenOnePerPollInOrder()
    {
        QCOMPARE(control(QStringLiteral("call 4712 - --presentation restricted --plci 0x0301 --msgno 0x2001")).last(),
                 QStringLiteral("ok plci=0x0301 msgno=8193 appl=7"));
        QCOMPARE(control(QStringLiteral("hangup 0x0301 0x349a --msgno 0x2002")).last(),
                 QStringLiteral("ok msgno=8194 appl=7"));

        QVERIFY(pollUntilTaken());
        QCOMPARE(m_headers.size(), 2);
        QCOMPARE(m_headers.last().messageNumber, quint16(0x2001));
        QCOMPARE(m_callEnds.size(), 1);

        QVERIFY(pollUntilTaken());
        QCOMPARE(m_callEnds.last(), (QPair<quint32, quint16>(0x0301, 0x349A)));

        const std::optional<QByteArray> alertConf = pollUntilTaken();
        QVERIFY(alertConf);
        QCOMPARE(parseHeader(*alertConf).command, Alert);

        QCOMPARE(control(QStringLiteral("wait-sent 8 20")), QStringList{QStringLiteral("ok 8")});
        QCOMPARE(control(QStringLiteral("sent")).mid(5),
                 QStringList({hexLine("1100 0700 0180 0000 01030000 00 00000000"),
                              hexLine("1b00 0700 0283 0120 01030000 0100 00 00 00 00 00 0000000000000000"),
                              hexLine("0c00 0700 0483 0220 01030000"), QStringLiteral("ok 8")}));
    }

    void pollComesBackWhenNothingWaits()
    {
        const int gets = m_capi.gets;
        const qsizetype taken = m_capi.taken.size();
        QVERIFY(comesBack([this] {
            for (int tick = 0; tick < 3; ++tick)
                m_poll.Get_Capi_Message();
        }));
        QCOMPARE(m_capi.gets, gets + 3);
        QCOMPARE(m_capi.taken.size(), taken);
    }

    void malformedMessagesAreNotHandedOn()
    {
        QByteArray wrongLength = infoResp(7, 0x99, 0x0301);
        wrongLength[0] = 0x20;
        QVERIFY(!m_libCapi.putMessage(7, wrongLength));
        QVERIFY(!m_libCapi.putMessage(7, hex("0600 0700 0883")));
        QVERIFY(m_libCapi.putMessage(7, infoResp(7, 0x99, 0x0301)));
        QCOMPARE(control(QStringLiteral("wait-sent 9 20")), QStringList{QStringLiteral("ok 9")});
        QCOMPARE(control(QStringLiteral("sent")).mid(8),
                 QStringList({hexLine("0c00 0700 0883 9900 01030000"), QStringLiteral("ok 9")}));
    }

    void releaseEndsTheRegistration()
    {
        QVERIFY(m_poll.release());
        QVERIFY(!m_poll.isRegistered());
        QTRY_COMPARE_WITH_TIMEOUT(control(QStringLiteral("clients")), QStringList{QStringLiteral("ok 0")}, 20000);
        const int gets = m_capi.gets;
        m_poll.Get_Capi_Message();
        QCOMPARE(m_capi.gets, gets);
        QVERIFY(m_poll.release());
    }

private:
    bool startLine()
    {
        m_reservation.close();
        return m_line.start(m_port, {QStringLiteral("--first-appl-id"), QStringLiteral("7")});
    }

    QStringList control(const QString &command) { return m_line.control(command); }

    // Polls, as the timer would, until a poll takes a message off the queue.
    std::optional<QByteArray> pollUntilTaken()
    {
        const qsizetype before = m_capi.taken.size();
        QDeadlineTimer deadline(20000);
        while (m_capi.taken.size() == before && !deadline.hasExpired()) {
            m_poll.Get_Capi_Message();
            if (m_capi.taken.size() == before)
                QTest::qWait(10);
        }
        if (m_capi.taken.size() != before + 1)
            return std::nullopt;
        return m_capi.taken.last();
    }

    QTemporaryDir m_home;
    QTcpSocket m_reservation;
    quint16 m_port = 0;
    LineSimulatorProcess m_line;
    LibCapi20 m_libCapi;
    ObservedCapi m_capi{m_libCapi};
    CapiPoll m_poll{m_capi};
    QList<CapiHeader> m_headers;
    QList<QByteArray> m_bodies;
    QList<QPair<quint32, quint16>> m_callEnds;
};

QTEST_GUILESS_MAIN(TestCapiLine)
#include "tst_capi_line.moc"
