#include "core/callerid/capi_poll.h"
#include "core/platform/capi.h"

#include <QQueue>
#include <QStringList>
#include <QTest>

#include <functional>

using namespace CapiMessages;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Hands out queued messages and writes every call, and what the poll's
// handlers do, into one log, so that the order of events shows.
class ScriptedCapi final : public Capi
{
public:
    std::optional<quint16> registerApplication(quint32 maxLogicalConnection, quint32 maxBDataBlocks,
                                               quint32 maxBDataLen) override
    {
        log << QStringLiteral("register %1 %2 %3").arg(maxLogicalConnection).arg(maxBDataBlocks).arg(maxBDataLen);
        return registration;
    }
    bool putMessage(quint16 applId, const QByteArray &message) override
    {
        log << QStringLiteral("put %1 %2").arg(applId).arg(QString::fromLatin1(message.toHex(' ')));
        return true;
    }
    std::optional<QByteArray> getMessage(quint16 applId) override
    {
        log << QStringLiteral("get %1").arg(applId);
        if (queue.isEmpty())
            return std::nullopt;
        return queue.dequeue();
    }
    bool release(quint16 applId) override
    {
        log << QStringLiteral("release %1").arg(applId);
        return releaseResult;
    }

    std::optional<quint16> registration = 0x0107;
    bool releaseResult = true;
    QQueue<QByteArray> queue;
    QStringList log;
};

QString put(const QByteArray &message)
{
    return QStringLiteral("put 263 ") + QString::fromLatin1(message.toHex(' '));
}

// An indication as the interface delivers it to application 0x0107.
QByteArray indication(quint8 command, quint16 messageNumber, const QByteArray &body)
{
    QByteArray message(8, '\0');
    const int length = 8 + int(body.size());
    message[0] = char(length & 0xFF);
    message[1] = char(length >> 8);
    message[2] = 0x07;
    message[3] = 0x01;
    message[4] = char(command);
    message[5] = char(Ind);
    message[6] = char(messageNumber & 0xFF);
    message[7] = char(messageNumber >> 8);
    return message + body;
}

// PLCI 0x0201, CIP 16, called 4711, caller 0301234567 (national, allowed), six empty structures.
const QByteArray connectBody = hex("01020000 1000 05 81 34373131 0c 21 81 30333031323334353637 000000000000");

} // namespace

class TestCapiPoll : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_capi = new ScriptedCapi;
        m_poll = new CapiPoll(*m_capi);
        m_poll->setIncomingCallHandler([this](const CapiHeader &header, const QByteArray &body) {
            m_headers << header;
            m_bodies << body;
            m_capi->log << QStringLiteral("incoming call");
            if (m_duringHandler)
                m_duringHandler();
        });
        m_poll->setCallEndHandler([this](quint32 plci, quint16 reason) {
            m_capi->log << QStringLiteral("call end %1 %2").arg(plci, 0, 16).arg(reason, 0, 16);
        });
    }
    void cleanup()
    {
        delete m_poll;
        delete m_capi;
        m_headers.clear();
        m_bodies.clear();
        m_duringHandler = nullptr;
    }

    void registersAndListensWithoutWaiting()
    {
        m_poll->RegisterAndListen();
        QCOMPARE(m_capi->log, QStringList({QStringLiteral("register 2 7 2048"), put(listenReq(0x0107))}));
        QCOMPARE(m_poll->applId(), quint16(0x0107));
        QVERIFY(m_poll->isRegistered());

        // Once per run: a second call leaves the registration alone.
        m_poll->RegisterAndListen();
        QCOMPARE(m_capi->log.size(), 2);
    }

    void emptyQueueSendsNothing()
    {
        registered();
        m_poll->Get_Capi_Message();
        m_poll->Get_Capi_Message();
        QCOMPARE(m_capi->log, QStringList({QStringLiteral("get 263"), QStringLiteral("get 263")}));
    }

    void confirmationsAndUnhandledMessagesAreDropped_data()
    {
        QTest::addColumn<QByteArray>("message");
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
        registered();
        m_capi->queue << message;
        m_poll->Get_Capi_Message();
        QCOMPARE(m_capi->log, QStringList{QStringLiteral("get 263")});
        QVERIFY(m_headers.isEmpty());
    }

    void incomingCallIsHandedOverThenAlertedAndIgnored()
    {
        registered();
        m_capi->queue << indication(Connect, 0x1234, connectBody);
        m_poll->Get_Capi_Message();
        QCOMPARE(m_capi->log, QStringList({QStringLiteral("get 263"), QStringLiteral("incoming call"),
                                           put(alertReq(0x0107, 0x0201)), put(connectResp(0x0107, 0x1234, 0x0201))}));
        QCOMPARE(m_headers.size(), 1);
        QCOMPARE(m_headers.first(), (CapiHeader{quint16(8 + connectBody.size()), 0x0107, Connect, Ind, 0x1234}));
        QCOMPARE(m_bodies.first(), connectBody);
    }

    void incomingCallWithoutBody()
    {
        registered();
        m_capi->queue << indication(Connect, 3, QByteArray());
        m_poll->Get_Capi_Message();
        QCOMPARE(m_bodies, QList<QByteArray>{QByteArray()});
        QCOMPARE(m_capi->log.mid(2), QStringList({put(alertReq(0x0107, 0)), put(connectResp(0x0107, 3, 0))}));
    }

    void oneMessagePerCall()
    {
        registered();
        m_capi->queue << indication(Connect, 0x0011, connectBody)
                      << indication(Disconnect, 0x0012, hex("01020000 9034"));
        m_poll->Get_Capi_Message();
        QCOMPARE(m_capi->log.size(), 4);
        QCOMPARE(m_capi->queue.size(), 1);
        QVERIFY(!m_capi->log.join(u'\n').contains(QStringLiteral("call end")));

        m_capi->log.clear();
        m_poll->Get_Capi_Message();
        QCOMPARE(m_capi->log, QStringList({QStringLiteral("get 263"), QStringLiteral("call end 201 3490"),
                                           put(disconnectResp(0x0107, 0x0012, 0x0201))}));
        QCOMPARE(m_headers.size(), 1);
    }

    void infoIndicationIsAnsweredOnly()
    {
        registered();
        m_capi->queue << indication(Info, 0x4242, hex("01020100 0180 00"));
        m_poll->Get_Capi_Message();
        QCOMPARE(m_capi->log, QStringList({QStringLiteral("get 263"), put(infoResp(0x0107, 0x4242, 0x00010201))}));
    }

    void callEndAnswersWithItsOwnPlci()
    {
        registered();
        m_capi->queue << indication(Connect, 1, connectBody) << indication(Disconnect, 0x0777, hex("01030000 9a34"));
        m_poll->Get_Capi_Message();
        m_capi->log.clear();
        m_poll->Get_Capi_Message();
        QCOMPARE(m_capi->log, QStringList({QStringLiteral("get 263"), QStringLiteral("call end 301 349a"),
                                           put(disconnectResp(0x0107, 0x0777, 0x0301))}));
    }

    void shortCallEndReadsMissingBytesAsZero()
    {
        registered();
        m_capi->queue << indication(Disconnect, 9, hex("0102"));
        m_poll->Get_Capi_Message();
        QCOMPARE(m_capi->log, QStringList({QStringLiteral("get 263"), QStringLiteral("call end 201 0"),
                                           put(disconnectResp(0x0107, 9, 0x0201))}));
    }

    void handlerCannotStartTheNextTick()
    {
        registered();
        m_capi->queue << indication(Connect, 1, connectBody) << indication(Disconnect, 2, hex("01020000 9034"));
        m_duringHandler = [this] { m_poll->Get_Capi_Message(); };
        m_poll->Get_Capi_Message();
        QCOMPARE(m_capi->log, QStringList({QStringLiteral("get 263"), QStringLiteral("incoming call"),
                                           put(alertReq(0x0107, 0x0201)), put(connectResp(0x0107, 1, 0x0201))}));
        QCOMPARE(m_capi->queue.size(), 1);
    }

    void releaseInsideTheHandlerSendsNoAnswers()
    {
        registered();
        m_capi->queue << indication(Connect, 1, connectBody);
        m_duringHandler = [this] { QVERIFY(m_poll->release()); };
        m_poll->Get_Capi_Message();
        QCOMPARE(m_capi->log, QStringList({QStringLiteral("get 263"), QStringLiteral("incoming call"),
                                           QStringLiteral("release 263")}));
    }

    void failedRegistrationLeavesThePollHarmless()
    {
        m_capi->registration = std::nullopt;
        m_poll->RegisterAndListen();
        QVERIFY(!m_poll->isRegistered());
        QCOMPARE(m_poll->applId(), quint16(0));
        m_capi->queue << indication(Connect, 1, connectBody);
        m_poll->Get_Capi_Message();
        QVERIFY(m_poll->release());
        QCOMPARE(m_capi->log, QStringList{QStringLiteral("register 2 7 2048")});
        QVERIFY(m_headers.isEmpty());
    }

    void releaseEndsTheRegistrationOnce()
    {
        registered();
        QVERIFY(m_poll->release());
        QVERIFY(!m_poll->isRegistered());
        m_capi->queue << indication(Connect, 1, connectBody);
        m_poll->Get_Capi_Message();
        QVERIFY(m_poll->release());
        QCOMPARE(m_capi->log, QStringList{QStringLiteral("release 263")});
    }

    void refusedReleaseIsReported()
    {
        registered();
        m_capi->releaseResult = false;
        QVERIFY(!m_poll->release());
        QCOMPARE(m_capi->log, QStringList{QStringLiteral("release 263")});
    }

private:
    void registered()
    {
        m_poll->RegisterAndListen();
        QVERIFY(m_poll->isRegistered());
        m_capi->log.clear();
    }

    ScriptedCapi *m_capi = nullptr;
    CapiPoll *m_poll = nullptr;
    QList<CapiHeader> m_headers;
    QList<QByteArray> m_bodies;
    std::function<void()> m_duringHandler;
};

QTEST_GUILESS_MAIN(TestCapiPoll)
#include "tst_capi_poll.moc"
