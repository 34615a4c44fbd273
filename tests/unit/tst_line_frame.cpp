// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/line_frame_decoder.h"

#include <QRandomGenerator>
#include <QTest>

using Type = LineFrame::Type;

namespace {

// Drops the spaces first, so the expected bytes can be written in groups; "0e00" gives the two
// bytes 0x0e and 0x00.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A LISTEN_CONF as the line sends it: its length field says 14.
const QByteArray listenConf = hex("0e00 0700 0581 0100 01000000 0000");

// Takes frames until next() gives none, which it does both when bytes are missing and once the
// stream is corrupt; the tests tell these apart with isCorrupt() and pending().
QList<LineFrame> decodeAll(LineFrameDecoder &decoder)
{
    QList<LineFrame> frames;
    while (const std::optional<LineFrame> frame = decoder.next())
        frames << *frame;
    return frames;
}

} // namespace

class TestLineFrame : public QObject
{
    Q_OBJECT

private slots:
    // Every frame is a type byte, a two-byte little-endian payload length and the payload:
    // register(2, 7, 2048) gives three little-endian values, 2048 = 0x0800 written "0008", so a
    // length of 6, written "0600".
    void encodedBytes_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("register") << LineFrame::encodeRegister(2, 7, 2048) << hex("01 0600 0200 0700 0008");
        QTest::newRow("put") << LineFrame::encode(Type::Put, listenConf) << hex("02 0e00") + listenConf;
        QTest::newRow("release") << LineFrame::encode(Type::Release) << hex("03 0000");
        QTest::newRow("registered") << LineFrame::encodeValue(Type::Registered, 0x03AB) << hex("81 0200 ab03");
        QTest::newRow("refused") << LineFrame::encodeValue(Type::Refused, 0x1008) << hex("82 0200 0810");
        QTest::newRow("not installed") << LineFrame::encode(Type::NotInstalled) << hex("83 0000");
        QTest::newRow("message") << LineFrame::encode(Type::Message, listenConf) << hex("84 0e00") + listenConf;
        QTest::newRow("lost") << LineFrame::encodeValue(Type::Lost, 0x1108) << hex("85 0200 0811");
        QTest::newRow("released") << LineFrame::encodeValue(Type::Released, 0) << hex("86 0200 0000");
    }
    void encodedBytes()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        QCOMPARE(encoded.toHex(' '), expected.toHex(' '));

        // Whatever the pieces it arrives in, the stream gives back the same frame.
        for (qsizetype cut = 0; cut <= encoded.size(); ++cut) {
            // Splits the frame at every point from 0 to its full size: a first piece short of the
            // whole frame gives nothing yet, and with the rest fed the one frame comes back,
            // re-encodes to the same bytes and leaves nothing held.
            LineFrameDecoder decoder;
            decoder.feed(encoded.left(cut));
            // When cut is the full size the first piece is already a whole frame, so only shorter
            // pieces are checked for giving nothing.
            if (cut < encoded.size())
                QVERIFY(!decoder.next());
            decoder.feed(encoded.mid(cut));
            const std::optional<LineFrame> frame = decoder.next();
            QVERIFY(frame);
            QCOMPARE(LineFrame::encode(frame->type, frame->payload), encoded);
            QVERIFY(!decoder.next());
            QVERIFY(!decoder.isCorrupt());
            QCOMPARE(decoder.pending(), 0);
        }
    }

    // value() reads the two payload bytes back little-endian; 0xFFFF checks the top of the
    // unsigned range. A register frame gives its six payload bytes back as written.
    void valuesAndRegisterFieldsReadBack()
    {
        LineFrameDecoder decoder;
        decoder.feed(LineFrame::encodeValue(Type::Registered, 0xFFFF) + LineFrame::encodeRegister(2, 7, 2048));
        QCOMPARE(decoder.next()->value(), quint16(0xFFFF));
        QCOMPARE(decoder.next()->payload, hex("0200 0700 0008"));
    }

    void framesKeepTheirOrderInOneStream()
    {
        const QByteArray alertConf = hex("0e00 0700 0181 0000 01020000 0000");
        LineFrameDecoder decoder;
        // Four frames in one feed come out in the order written; the value 7 comes back as the
        // payload "0700".
        decoder.feed(LineFrame::encodeValue(Type::Registered, 7) + LineFrame::encode(Type::Message, listenConf) +
                     LineFrame::encode(Type::Message, alertConf) + LineFrame::encodeValue(Type::Lost, 0x1108));
        const QList<LineFrame> frames = decodeAll(decoder);
        QCOMPARE(frames, (QList<LineFrame>{{Type::Registered, hex("0700")},
                                           {Type::Message, listenConf},
                                           {Type::Message, alertConf},
                                           {Type::Lost, hex("0811")}}));
    }

    // Rejected: type bytes outside 01–03 and 81–86 (00, 7f, 99, or the "l" of a text line), a
    // release with any payload, a registered value of other than two bytes, a register shorter
    // than six, a message shorter than the 8-byte header, a message length of 0x0801 or 0xFFFF
    // seen in the header alone, and a message whose own length field (0x0f) differs from the
    // frame's (0x0e).
    void hostileInputIsCorruptForGood_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("unknown type") << hex("00 0000");
        QTest::newRow("unknown type, alone") << hex("7f");
        QTest::newRow("text on the pipe") << QByteArray("libcapi20: cannot connect\n");
        QTest::newRow("release with a payload") << hex("03 0100 00");
        QTest::newRow("registered too short") << hex("81 0100 07");
        QTest::newRow("registered too long") << hex("81 0300 070000");
        QTest::newRow("register too short") << hex("01 0400 0200 0700");
        QTest::newRow("message shorter than a header") << hex("84 0700 0700 0700 058101");
        QTest::newRow("message longer than the buffer") << hex("84 0108");
        QTest::newRow("message of 64 KB announced") << hex("84 ffff");
        QTest::newRow("message whose length field differs") << hex("84 0e00 0f00 0700 0581 0100 01000000 0000");
        QTest::newRow("after a good frame") << LineFrame::encodeValue(Type::Registered, 7) + hex("99");
    }
    // Once corrupt, the decoder drops what it holds and everything fed later: a well-formed frame
    // after it gives nothing and leaves pending() at 0, so it never looks for a frame boundary
    // again.
    void hostileInputIsCorruptForGood()
    {
        QFETCH(QByteArray, bytes);
        LineFrameDecoder decoder;
        decoder.feed(bytes);
        decodeAll(decoder);
        QVERIFY(decoder.isCorrupt());
        // Nothing after it is taken as a frame, good as it may look.
        decoder.feed(LineFrame::encodeValue(Type::Registered, 7));
        QVERIFY(!decoder.next());
        QCOMPARE(decoder.pending(), 0);
    }

    // Any prefix of a valid frame, down to no bytes, is not corrupt; the header-only case
    // announces 14 bytes and waits for them.
    void truncatedInputWaits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("type only") << hex("84");
        QTest::newRow("half a length") << hex("84 0e");
        QTest::newRow("header only") << hex("84 0e00");
        QTest::newRow("all but one byte") << LineFrame::encode(Type::Message, listenConf).chopped(1);
    }
    void truncatedInputWaits()
    {
        QFETCH(QByteArray, bytes);
        LineFrameDecoder decoder;
        decoder.feed(bytes);
        QVERIFY(!decoder.next());
        QVERIFY(!decoder.isCorrupt());
        // Every byte fed is held until its frame is whole.
        QCOMPARE(decoder.pending(), bytes.size());
    }

    // Any bytes at all: the decoder ends each time with frames that fit their
    // type, "need more" or "corrupt", and never takes more bytes than it got.
    void randomBytesGiveADefinedResult()
    {
        // A fixed seed makes each round repeat exactly; lengths run from 1 to 63, and the even
        // rounds cycle through all nine type bytes.
        QRandomGenerator random(20261213);
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes(random.bounded(1, 64), '\0');
            for (char &byte : bytes)
                byte = char(random.bounded(256));
            // Valid type bytes now and then, so that the deeper checks run too.
            if (round % 2 == 0)
                bytes[0] = char(QList<int>{0x01, 0x02, 0x03, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86}[round / 2 % 9]);
            LineFrameDecoder decoder;
            qsizetype offset = 0;
            while (offset < bytes.size()) {
                // Pieces of 1 to 8 bytes; the last one may reach past the end, and mid() then
                // gives only what is left.
                const qsizetype piece = random.bounded(1, 9);
                decoder.feed(bytes.mid(offset, piece));
                offset += piece;
                // Every frame given out must pass fits(), the decoder's own test of a payload
                // against its type.
                for (const LineFrame &frame : decodeAll(decoder))
                    QVERIFY(LineFrameDecoder::fits(frame.type, frame.payload));
            }
            QVERIFY(decoder.pending() <= bytes.size());
            // A corrupt decoder holds no bytes.
            QVERIFY(!decoder.isCorrupt() || decoder.pending() == 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestLineFrame)
#include "tst_line_frame.moc"
