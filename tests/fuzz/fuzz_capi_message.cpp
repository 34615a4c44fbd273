// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes from the CAPI connection: the header and body fields must come out
// without a read past the message, and the messages the program builds must
// read back as what was put in.

#include "core/callerid/capi/capi_messages.h"
#include "fuzz_support.h"

namespace {

// The byte at index, or zero beyond either end.
quint32 byteOrZero(const QByteArray &bytes, qsizetype index)
{
    return index >= 0 && index < bytes.size() ? static_cast<quint8>(bytes[index]) : 0;
}

quint32 expectedLittleEndian(const QByteArray &bytes, qsizetype offset, int size)
{
    if (offset < 0 || offset >= bytes.size())
        return 0;
    quint32 value = 0;
    for (int i = 0; i < qBound(0, size, 4); ++i)
        value |= byteOrZero(bytes, offset + i) << (8 * i);
    return value;
}

void checkBuilt(const QByteArray &message, quint16 applId, quint8 command, quint8 subcommand, quint16 number,
                quint32 address)
{
    using namespace CapiMessages;
    const CapiHeader header = parseHeader(message);
    FUZZ_CHECK(header.length == message.size());
    FUZZ_CHECK(header.applId == applId);
    FUZZ_CHECK(header.command == command);
    FUZZ_CHECK(header.subcommand == subcommand);
    FUZZ_CHECK(header.messageNumber == number);
    FUZZ_CHECK(indicationAddress(body(message)) == address);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace CapiMessages;
    const QByteArray message = FuzzSupport::rawBytes(data, size);

    const CapiHeader header = parseHeader(message);
    FUZZ_CHECK(header.length == expectedLittleEndian(message, 0, 2));
    FUZZ_CHECK(header.applId == expectedLittleEndian(message, 2, 2));
    FUZZ_CHECK(header.command == expectedLittleEndian(message, 4, 1));
    FUZZ_CHECK(header.subcommand == expectedLittleEndian(message, 5, 1));
    FUZZ_CHECK(header.messageNumber == expectedLittleEndian(message, 6, 2));

    // The body is what the length promises and the message holds, never more.
    const QByteArray content = body(message);
    const qsizetype held = qMin<qsizetype>(header.length, message.size());
    FUZZ_CHECK(content.size() == qMax<qsizetype>(0, held - HeaderLength));
    FUZZ_CHECK(content.isEmpty() || content == message.mid(HeaderLength, content.size()));
    FUZZ_CHECK(indicationAddress(content) == expectedLittleEndian(content, 0, 4));
    FUZZ_CHECK(disconnectReason(content) == expectedLittleEndian(content, 4, 2));

    // Offsets and sizes from the message itself, near and far outside it.
    for (qsizetype i = 0; i + 2 <= message.size() && i < 64; i += 2) {
        const qsizetype offset = static_cast<qint8>(message[i]);
        const int width = static_cast<qint8>(message[i + 1]) % 7;
        FUZZ_CHECK(readLittleEndian(message, offset, width) == expectedLittleEndian(message, offset, width));
        FUZZ_CHECK(readLittleEndian(message, message.size() + offset, width) ==
                   expectedLittleEndian(message, message.size() + offset, width));
    }

    const quint16 applId = static_cast<quint16>(expectedLittleEndian(message, 0, 2));
    const quint16 number = static_cast<quint16>(expectedLittleEndian(message, 2, 2));
    const quint32 address = expectedLittleEndian(message, 4, 4);
    checkBuilt(listenReq(applId), applId, Listen, Req, 1, 1);
    checkBuilt(alertReq(applId, address), applId, Alert, Req, 0, address);
    checkBuilt(connectResp(applId, number, address), applId, Connect, Resp, number, address);
    checkBuilt(infoResp(applId, number, address), applId, Info, Resp, number, address);
    checkBuilt(disconnectResp(applId, number, address), applId, Disconnect, Resp, number, address);
    return 0;
}
