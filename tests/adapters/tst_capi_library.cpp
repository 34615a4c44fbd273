// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/line_helper/capi_library.h"
#include "core/callerid/capi/capi_messages.h"

#include <QStringList>
#include <QTest>

#include <sys/time.h>

#include <array>
#include <cstring>

namespace {

// Stands in for libcapi20's entry points; plain functions, so the state is global.
struct FakeLibrary
{
    // Returned by register, release, put and get alike; 0 is the success value the tests expect
    // back.
    unsigned result = 0;
    // Written through applId by fakeRegister, even when result reports a failure.
    unsigned registeredId = 9;
    // Kept apart from result so wait can be steered independently of the other calls.
    unsigned waitResult = 0;
    // Makes fakeGetMessage hand back a null pointer while still returning result.
    bool nullMessage = false;
    // Records each call to an entry point together with its arguments; tests compare this list to
    // check which calls reached the library.
    QStringList calls;
    QByteArray handedOver;
    // The buffer fakeGetMessage points at, standing in for the library's own receive buffer that
    // is reused at each call.
    std::array<unsigned char, 2048> queued{};
    // Passed straight through by fakeFileNo; waitPassesItsTimeout expects 17 back.
    int fileNo = 17;
};
// Global because the entry points are plain function pointers with no context argument; init
// resets it before each test.
FakeLibrary fake;

unsigned fakeRegister(unsigned connections, unsigned blocks, unsigned blockSize, unsigned *applId)
{
    fake.calls << QStringLiteral("register %1 %2 %3").arg(connections).arg(blocks).arg(blockSize);
    *applId = fake.registeredId;
    return fake.result;
}

unsigned fakeRelease(unsigned applId)
{
    fake.calls << QStringLiteral("release %1").arg(applId);
    return fake.result;
}

unsigned fakePutMessage(unsigned applId, unsigned char *message)
{
    fake.calls << QStringLiteral("put %1").arg(applId);
    // As the library does: it copies its whole send buffer, whatever the message says.
    fake.handedOver = QByteArray(reinterpret_cast<const char *>(message), CapiLibrary::SendBufferSize - 3);
    return fake.result;
}

unsigned fakeGetMessage(unsigned applId, unsigned char **message)
{
    fake.calls << QStringLiteral("get %1").arg(applId);
    *message = fake.nullMessage ? nullptr : fake.queued.data();
    return fake.result;
}

unsigned fakeWaitForMessage(unsigned applId, struct timeval *timeout)
{
    // The timeout is logged as seconds.microseconds; for example, 1500 ms becomes tv_sec 1 and
    // tv_usec 500000, logged as "wait 9 1.500000".
    fake.calls << QStringLiteral("wait %1 %2.%3").arg(applId).arg(timeout->tv_sec).arg(timeout->tv_usec);
    return fake.waitResult;
}

int fakeFileNo(unsigned applId)
{
    fake.calls << QStringLiteral("fileno %1").arg(applId);
    return fake.fileNo;
}

CapiLibrary::EntryPoints fakeEntryPoints()
{
    // The order must match the order of CapiLibrary::EntryPoints' members.
    return {fakeRegister, fakeRelease, fakePutMessage, fakeGetMessage, fakeWaitForMessage, fakeFileNo};
}

void queue(const QByteArray &message)
{
    // Filled with 0xEE first, so a reader that runs past the message's length field sees non-zero
    // bytes and the comparison fails.
    fake.queued.fill(0xEE);
    std::memcpy(fake.queued.data(), message.constData(), size_t(message.size()));
}

QByteArray hex(const char *text)
{
    // Spaces only make the test data readable; "0e00 0900" becomes the four bytes 0e 00 09 00.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

class TestCapiLibrary : public QObject
{
    Q_OBJECT

private slots:
    void init() { fake = FakeLibrary(); }

    void unusableLibraryFailsEveryCall_data()
    {
        QTest::addColumn<QString>("libraryName");
        QTest::addColumn<int>("version");
        QTest::newRow("library missing") << QStringLiteral("fernpult-no-such-capi") << 3;
        // zlib loads but has none of the CAPI entry points.
        QTest::newRow("entry points missing") << QStringLiteral("z") << 1;
    }
    void unusableLibraryFailsEveryCall()
    {
        QFETCH(QString, libraryName);
        QFETCH(int, version);
        CapiLibrary capi(libraryName, version);
        QVERIFY(!capi.load());
        quint16 applId = 0;
        // Even registration fails without calling anything, and applId keeps its 0.
        QCOMPARE(capi.registerApplication(2, 7, 2048, applId), CapiLibrary::RegisterNotInstalled);
        QCOMPARE(applId, quint16(0));
        QCOMPARE(capi.putMessage(1, CapiMessages::listenReq(1)), CapiLibrary::NotInstalled);
        QByteArray message;
        QCOMPARE(capi.getMessage(1, message), CapiLibrary::NotInstalled);
        QCOMPARE(capi.waitForMessage(1, 0), CapiLibrary::NotInstalled);
        QCOMPARE(capi.release(1), CapiLibrary::NotInstalled);
        QCOMPARE(capi.fileNo(1), -1);
        // A second round fails the same way.
        QCOMPARE(capi.registerApplication(2, 7, 2048, applId), CapiLibrary::RegisterNotInstalled);
    }

    void registration_data()
    {
        QTest::addColumn<unsigned>("result");
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<unsigned>("info");
        QTest::addColumn<int>("expected"); // -1: no registration
        // A non-zero result is passed on as info with no id; a zero result with id 0 or above
        // 0xFFFF is still refused, while 0xFFFF itself is accepted.
        QTest::newRow("registered") << 0u << 9u << 0u << 9;
        QTest::newRow("not installed") << 0x1009u << 0u << 0x1009u << -1;
        QTest::newRow("refused, id written anyway") << 0x1008u << 9u << 0x1008u << -1;
        QTest::newRow("id 0") << 0u << 0u << 0x1108u << -1;
        QTest::newRow("id beyond 16 bits") << 0u << 0x10001u << 0x1108u << -1;
        QTest::newRow("largest id") << 0u << 0xFFFFu << 0u << 0xFFFF;
    }
    void registration()
    {
        QFETCH(unsigned, result);
        QFETCH(unsigned, id);
        QFETCH(unsigned, info);
        QFETCH(int, expected);
        fake.result = result;
        fake.registeredId = id;
        CapiLibrary capi(fakeEntryPoints());
        quint16 applId = 0;
        QCOMPARE(capi.registerApplication(2, 7, 2048, applId), info);
        // The -1 rows expect applId to be left at 0.
        QCOMPARE(int(applId), expected < 0 ? 0 : expected);
        QCOMPARE(fake.calls, QStringList{QStringLiteral("register 2 7 2048")});
    }

    void messageIsHandedOverInAWholeSendBuffer()
    {
        CapiLibrary capi(fakeEntryPoints());
        const QByteArray listen = CapiMessages::listenReq(9);
        QCOMPARE(capi.putMessage(9, listen), 0u);
        QCOMPARE(fake.calls, QStringList{QStringLiteral("put 9")});
        QCOMPARE(fake.handedOver.left(listen.size()), listen);
        // Everything after the message, up to the full send buffer, must be zero bytes.
        QCOMPARE(fake.handedOver.mid(listen.size()), QByteArray(fake.handedOver.size() - listen.size(), '\0'));

        fake.result = 0x1103;
        // A failure from the library is passed through unchanged.
        QCOMPARE(capi.putMessage(9, listen), 0x1103u);
    }

    void malformedMessagesAreNotHandedOver_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("shorter than a header") << hex("0600 0900 0883");
        // The message is 12 bytes long; its little-endian length field says 11 here and 13 in the
        // next row, and both are refused.
        QTest::newRow("length field too small") << hex("0b00 0900 0883 0100 01020000");
        QTest::newRow("length field too large") << hex("0d00 0900 0883 0100 01020000");
        // The length field matches the real size, but SendBufferSize bytes exceed what putMessage
        // hands over.
        QByteArray huge(CapiLibrary::SendBufferSize, '\0');
        huge[0] = char(CapiLibrary::SendBufferSize & 0xFF);
        huge[1] = char(CapiLibrary::SendBufferSize >> 8);
        QTest::newRow("larger than the send buffer") << huge;
    }
    void malformedMessagesAreNotHandedOver()
    {
        QFETCH(QByteArray, message);
        CapiLibrary capi(fakeEntryPoints());
        QCOMPARE(capi.putMessage(9, message), CapiLibrary::IllegalMessage);
        // A refused message never reaches the library, so not even a put call is logged.
        QVERIFY(fake.calls.isEmpty());
    }

    void waitPassesItsTimeout()
    {
        CapiLibrary capi(fakeEntryPoints());
        fake.waitResult = 0x1104;
        // The fake's 0x1104 comes back as CapiLibrary::QueueEmpty.
        QCOMPARE(capi.waitForMessage(9, 0), CapiLibrary::QueueEmpty);
        fake.waitResult = 0;
        QCOMPARE(capi.waitForMessage(9, 1500), 0u);
        QCOMPARE(fake.calls, QStringList({QStringLiteral("wait 9 0.0"), QStringLiteral("wait 9 1.500000")}));
        QCOMPARE(capi.fileNo(9), 17);
    }

    void takenMessageIsACopy()
    {
        CapiLibrary capi(fakeEntryPoints());
        const QByteArray disconnect = hex("0e00 0900 0482 0200 01020000 9034");
        queue(disconnect);
        QByteArray message;
        QCOMPARE(capi.getMessage(9, message), 0u);
        // The library reuses its buffer at the next call.
        queue(hex("0e00 0900 0181 0300 01030000 0000"));
        QCOMPARE(message, disconnect);
        QCOMPARE(fake.calls, QStringList{QStringLiteral("get 9")});
    }

    void unusableMessagesAreNotTaken_data()
    {
        QTest::addColumn<QByteArray>("queued");
        QTest::addColumn<unsigned>("result");
        QTest::addColumn<bool>("nullMessage");
        QTest::addColumn<unsigned>("info");
        // A non-zero result is returned as info; a null message or a bad length field gets its own
        // info code even though the library reported 0.
        QTest::newRow("queue empty") << hex("0e00 0900 0581 0100 01000000 0000") << 0x1104u << false << 0x1104u;
        QTest::newRow("connection gone") << hex("0e00 0900 0581 0100 01000000 0000") << 0x1108u << false << 0x1108u;
        QTest::newRow("no message") << QByteArray() << 0u << true << 0x1108u;
        // Length 7 is below the 8 bytes given; in the next row, 0108 read little-endian is 2049,
        // one more than the 2048-byte queued buffer.
        QTest::newRow("length field below the header") << hex("0700 0900 0581 0100") << 0u << false << 0x1102u;
        QTest::newRow("length field beyond the buffer")
            << hex("0108 0900 0482 0200 01020000 9034") << 0u << false << 0x1102u;
    }
    void unusableMessagesAreNotTaken()
    {
        QFETCH(QByteArray, queued);
        QFETCH(bool, nullMessage);
        QFETCH(unsigned, result);
        QFETCH(unsigned, info);
        fake.result = result;
        fake.nullMessage = nullMessage;
        queue(queued);
        CapiLibrary capi(fakeEntryPoints());
        // A sentinel: getMessage must leave the caller's array alone whenever it reports a
        // failure.
        QByteArray message("untouched");
        QCOMPARE(capi.getMessage(9, message), info);
        QCOMPARE(message, QByteArray("untouched"));
    }

    void releaseReportsTheResult()
    {
        CapiLibrary capi(fakeEntryPoints());
        QCOMPARE(capi.release(9), 0u);
        // Release passes the library's result through; both calls reach the fake.
        fake.result = 0x1101;
        QCOMPARE(capi.release(9), 0x1101u);
        QCOMPARE(fake.calls, QStringList({QStringLiteral("release 9"), QStringLiteral("release 9")}));
    }
};

QTEST_GUILESS_MAIN(TestCapiLibrary)
#include "tst_capi_library.moc"
