// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/capi_info.h"
#include "core/callerid/capi/capi_messages.h"

#include <QTest>

#include <limits>
#include <vector>

using namespace CapiMessages;

namespace {

// Bytes followed by 0xFF filler in the same allocation: a read past the end of
// the view sees 0xFF instead of the zero that absent bytes must count as.
class Guarded
{
public:
    // Copies the bytes into storage this object owns, then appends 16 bytes of 0xFF filler.
    explicit Guarded(const QByteArray &bytes) : m_storage(bytes.begin(), bytes.end())
    {
        m_storage.resize(m_storage.size() + 16, '\xFF');
        // fromRawData makes a view of only the original length over m_storage without copying. The
        // view stays valid because m_storage is not resized after this line, but only while the
        // Guarded object lives.
        m_view = QByteArray::fromRawData(m_storage.data(), bytes.size());
    }
    const QByteArray &bytes() const { return m_view; }

private:
    std::vector<char> m_storage;
    QByteArray m_view;
};

// Drops the spaces, so expected bytes can be written in readable groups.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

class TestCapiMessages : public QObject
{
    Q_OBJECT

private slots:
    // Compares each builder's output byte for byte with the expected message.
    void builtMessages_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        // Distinct byte values everywhere, so that a swapped or shifted field shows.
        QTest::newRow("LISTEN_REQ") << listenReq(0x0A0B)
                                    << hex("1a00 0b0a 05 80 0100 01000000 00000000 01000000 00000000 00 00");
        QTest::newRow("ALERT_REQ") << alertReq(0x0A0B, 0x44332211) << hex("1100 0b0a 01 80 0000 11223344 0000000000");
        QTest::newRow("CONNECT_RESP") << connectResp(0x0A0B, 0x1234, 0x44332211)
                                      << hex("1b00 0b0a 02 83 3412 11223344 0100 00000000000000000000000000");
        QTest::newRow("INFO_RESP") << infoResp(0x0A0B, 0xBEEF, 0x87654321) << hex("0c00 0b0a 08 83 efbe 21436587");
        QTest::newRow("DISCONNECT_RESP") << disconnectResp(0x0A0B, 0x1234, 0x44332211)
                                         << hex("0c00 0b0a 04 83 3412 11223344");
        // A second id checks that the id field comes from the argument.
        QTest::newRow("LISTEN_REQ, id 7")
            << listenReq(7) << hex("1a00 0700 0580 0100 01000000 00000000 01000000 00000000 00 00");
    }
    void builtMessages()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        // Comparing the hex text with blanks makes a failure show which byte differs.
        QCOMPARE(built.toHex(' '), expected.toHex(' '));
    }

    // parseHeader takes whatever header bytes exist and counts the missing ones as zero; for
    // example, "seven bytes" gives a messageNumber made of its one remaining byte. The length
    // field is returned as written, even when it is larger than the message.
    void headerOfShortOrOddInput_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("applId");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("subcommand");
        QTest::addColumn<int>("messageNumber");
        QTest::newRow("whole CONNECT_IND header")
            << hex("2600 0700 02 82 3412 01020000") << 0x26 << 7 << 2 << 0x82 << 0x1234;
        QTest::newRow("header only") << hex("0800 0201 04 82 fffe") << 8 << 0x0102 << 4 << 0x82 << 0xFEFF;
        QTest::newRow("empty") << QByteArray() << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("one byte") << hex("26") << 0x26 << 0 << 0 << 0 << 0;
        QTest::newRow("five bytes") << hex("2600 0700 02") << 0x26 << 7 << 2 << 0 << 0;
        QTest::newRow("seven bytes") << hex("2600 0700 02 82 34") << 0x26 << 7 << 2 << 0x82 << 0x34;
        QTest::newRow("length field larger than the message")
            << hex("ffff ffff ff ff ffff") << 0xFFFF << 0xFFFF << 0xFF << 0xFF << 0xFFFF;
    }
    void headerOfShortOrOddInput()
    {
        QFETCH(QByteArray, message);
        // If parseHeader read past the view, the 0xFF filler would make the field nonzero and the
        // comparison fail.
        const Guarded guarded(message);
        const CapiHeader header = parseHeader(guarded.bytes());
        QTEST(int(header.length), "length");
        QTEST(int(header.applId), "applId");
        QTEST(int(header.command), "command");
        QTEST(int(header.subcommand), "subcommand");
        QTEST(int(header.messageNumber), "messageNumber");
    }

    // body returns what follows the header, up to the smaller of the length field and the real
    // size; "message longer than its length field" keeps 4 of the 6 bytes after the header. A
    // length field below the header size, or a message shorter than the header, gives an empty
    // body.
    void bodyFollowsTheLengthField_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("as long as the message") << hex("0e00 0700 04 82 0100 01020000 9034") << hex("01020000 9034");
        QTest::newRow("message longer than its length field")
            << hex("0c00 0700 04 82 0100 01020000 9034") << hex("01020000");
        QTest::newRow("length field longer than the message") << hex("4000 0700 04 82 0100 010200") << hex("010200");
        QTest::newRow("header only") << hex("0800 0700 04 82 0100 aaaa") << QByteArray();
        QTest::newRow("length field below the header") << hex("0300 0700 04 82 0100 aaaa") << QByteArray();
        QTest::newRow("short message") << hex("1000 07") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void bodyFollowsTheLengthField()
    {
        QFETCH(QByteArray, message);
        const Guarded guarded(message);
        QTEST(body(guarded.bytes()), "expected");
    }

    // indicationAddress reads the first four body bytes and disconnectReason the two after them,
    // both little-endian, with missing bytes counted as zero; "reason cut after one byte"
    // therefore gives 0x90.
    void indicationFieldsOfShortBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<uint>("address");
        QTest::addColumn<int>("reason");
        QTest::newRow("DISCONNECT_IND body") << hex("01020000 9034") << 0x0201u << 0x3490;
        QTest::newRow("INFO_IND body") << hex("11223344 0180 00") << 0x44332211u << 0x8001;
        QTest::newRow("reason cut after one byte") << hex("01020000 90") << 0x0201u << 0x90;
        QTest::newRow("no reason") << hex("01020000") << 0x0201u << 0;
        QTest::newRow("address cut") << hex("0102") << 0x0201u << 0;
        QTest::newRow("one byte") << hex("ff") << 0xFFu << 0;
        QTest::newRow("empty") << QByteArray() << 0u << 0;
    }
    void indicationFieldsOfShortBodies()
    {
        QFETCH(QByteArray, body);
        const Guarded guarded(body);
        QTEST(uint(indicationAddress(guarded.bytes())), "address");
        QTEST(int(disconnectReason(guarded.bytes())), "reason");
    }

    // readLittleEndian returns 0 for any offset outside the bytes, including negative offsets and
    // the largest offset, where offset plus size would overflow. It reads only the bytes that
    // exist and at most four of them. For example, offset 2 with size 4 over four bytes takes the
    // last two and gives 0x4433.
    void readerNeverLeavesTheBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<int>("size");
        QTest::addColumn<uint>("expected");
        const QByteArray four = hex("11223344");
        QTest::newRow("inside") << four << qsizetype(0) << 4 << 0x44332211u;
        QTest::newRow("one byte") << four << qsizetype(2) << 1 << 0x33u;
        QTest::newRow("running off the end") << four << qsizetype(2) << 4 << 0x4433u;
        QTest::newRow("at the end") << four << qsizetype(4) << 2 << 0u;
        QTest::newRow("far beyond the end") << four << std::numeric_limits<qsizetype>::max() << 4 << 0u;
        QTest::newRow("negative offset") << four << qsizetype(-1) << 2 << 0u;
        QTest::newRow("more than four bytes asked") << hex("1122334455") << qsizetype(0) << 8 << 0x44332211u;
        QTest::newRow("no bytes asked") << four << qsizetype(0) << 0 << 0u;
    }
    void readerNeverLeavesTheBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, offset);
        QFETCH(int, size);
        const Guarded guarded(bytes);
        QTEST(uint(readLittleEndian(guarded.bytes(), offset, size)), "expected");
    }

    // The value always shows, so that an unknown one can still be looked up.
    void infoTexts_data()
    {
        // The value is printed as 0x and four hex digits, zero included, with ": " and a text
        // added only for values that have one.
        QTest::addColumn<int>("info");
        QTest::addColumn<QString>("text");
        QTest::newRow("not installed") << 0x1009 << "0x1009: CAPI nicht installiert";
        QTest::newRow("OS resource error") << 0x1108 << "0x1108: Betriebssystem-Fehler (Verbindung oder Speicher)";
        QTest::newRow("too many applications") << 0x1001 << "0x1001: zu viele Anwendungen";
        QTest::newRow("unknown") << 0x3301 << "0x3301";
        QTest::newRow("zero") << 0 << "0x0000";
    }
    void infoTexts()
    {
        QFETCH(int, info);
        QFETCH(QString, text);
        QCOMPARE(CapiInfo::text(quint16(info)), text);
    }
};

// Generates a main that runs every private slot of the test class without a GUI application.
QTEST_GUILESS_MAIN(TestCapiMessages)
#include "tst_capi_messages.moc"
