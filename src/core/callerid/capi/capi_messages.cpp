// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/capi_messages.h"

namespace CapiMessages {

namespace {

void writeLittleEndian(QByteArray &bytes, qsizetype offset, quint32 value, int size)
{
    // Least significant byte first. Callers only pass offsets that lie inside the length chosen in
    // request().
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Every byte that is not set stays zero.
QByteArray request(qsizetype length, quint16 applId, quint8 command, quint8 subcommand, quint16 messageNumber,
                   quint32 address)
{
    // Zero-filled, so parameters that are not written read as zero or as empty structures.
    QByteArray message(length, '\0');
    writeLittleEndian(message, 0, static_cast<quint32>(length), 2);
    writeLittleEndian(message, 2, applId, 2);
    writeLittleEndian(message, 4, command, 1);
    writeLittleEndian(message, 5, subcommand, 1);
    writeLittleEndian(message, 6, messageNumber, 2);
    // The address field (controller, PLCI or NCCI) at bytes 8 to 11 completes the header.
    writeLittleEndian(message, 8, address, 4);
    return message;
}

} // namespace

quint32 readLittleEndian(const QByteArray &bytes, qsizetype offset, int size)
{
    if (offset < 0 || offset >= bytes.size())
        return 0;
    // size is clamped to 0..4 and then to the bytes present: {0x34, 0x12} read with size 4 from
    // offset 0 gives 0x1234.
    const qsizetype present = qMin<qsizetype>(qBound(0, size, 4), bytes.size() - offset);
    quint32 value = 0;
    for (qsizetype i = 0; i < present; ++i)
        value |= static_cast<quint32>(static_cast<quint8>(bytes[offset + i])) << (8 * i);
    return value;
}

CapiHeader parseHeader(const QByteArray &message)
{
    CapiHeader header;
    header.length = readU16(message, 0);
    header.applId = readU16(message, 2);
    header.command = static_cast<quint8>(readLittleEndian(message, 4, 1));
    header.subcommand = static_cast<quint8>(readLittleEndian(message, 5, 1));
    header.messageNumber = readU16(message, 6);
    return header;
}

QByteArray body(const QByteArray &message)
{
    // Takes the smaller of the promised and the received length. A header of 30 with only 20 bytes
    // received gives 12 body bytes; a header of 5 gives an empty body.
    const qsizetype length = qMin<qsizetype>(readU16(message, 0), message.size());
    if (length <= HeaderLength)
        return {};
    return message.mid(HeaderLength, length - HeaderLength);
}

quint32 indicationAddress(const QByteArray &body)
{
    return readU32(body, 0);
}

quint16 disconnectReason(const QByteArray &body)
{
    // The PLCI takes body bytes 0 to 3, so the reason is the 16-bit value at bytes 4 and 5.
    return readU16(body, 4);
}

QByteArray listenReq(quint16 applId)
{
    // The address 1 selects controller 1.
    QByteArray message = request(26, applId, Listen, Req, 1, 1);
    writeLittleEndian(message, 16, 1, 4); // CIP mask: every service
    return message;
}

QByteArray alertReq(quint16 applId, quint32 plci)
{
    // A request of its own rather than an answer, so it carries message number 0.
    return request(17, applId, Alert, Req, 0, plci);
}

QByteArray connectResp(quint16 applId, quint16 messageNumber, quint32 plci)
{
    // A response carries the message number of the indication it answers.
    QByteArray message = request(27, applId, Connect, Resp, messageNumber, plci);
    // The reject value sits right after the 8-byte header and the 4-byte PLCI. The remaining bytes
    // stay zero.
    writeLittleEndian(message, 12, 1, 2); // reject: ignore the call
    return message;
}

QByteArray infoResp(quint16 applId, quint16 messageNumber, quint32 address)
{
    // Header and address only, 12 bytes.
    return request(12, applId, Info, Resp, messageNumber, address);
}

QByteArray disconnectResp(quint16 applId, quint16 messageNumber, quint32 plci)
{
    return request(12, applId, Disconnect, Resp, messageNumber, plci);
}

} // namespace CapiMessages
