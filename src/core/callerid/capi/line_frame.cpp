// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/line_frame.h"

namespace {

void appendU16(QByteArray &bytes, quint16 value)
{
    // Low byte first: 2048 (0x0800) is appended as 0x00 then 0x08.
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

} // namespace

quint16 LineFrame::value() const
{
    // A payload too short to hold a value, such as the empty one of NotInstalled, reads as 0.
    if (payload.size() < 2)
        return 0;
    return quint16(quint8(payload[0]) | quint8(payload[1]) << 8);
}

QByteArray LineFrame::encode(Type type, const QByteArray &payload)
{
    // The length field holds only 16 bits.
    Q_ASSERT(payload.size() <= 0xFFFF);
    QByteArray frame;
    frame.reserve(HeaderLength + payload.size());
    frame.append(char(type));
    appendU16(frame, quint16(payload.size()));
    // The type byte and the two length bytes make up the HeaderLength of 3.
    return frame + payload;
}

QByteArray LineFrame::encodeValue(Type type, quint16 value)
{
    QByteArray payload;
    appendU16(payload, value);
    return encode(type, payload);
}

QByteArray LineFrame::encodeRegister(quint16 maxLogicalConnection, quint16 maxBDataBlocks, quint16 maxBDataLen)
{
    QByteArray payload;
    appendU16(payload, maxLogicalConnection);
    appendU16(payload, maxBDataBlocks);
    appendU16(payload, maxBDataLen);
    // Six payload bytes, which is the only length the decoder accepts for Register.
    return encode(Type::Register, payload);
}

bool LineFrame::isCapiMessage(const QByteArray &bytes)
{
    if (bytes.size() < MinMessageLength || bytes.size() > MaxMessageLength)
        return false;
    // A CAPI message begins with its own total length, low byte first; for example, a 12-byte
    // message starts with 0x0C 0x00.
    return (quint8(bytes[0]) | quint8(bytes[1]) << 8) == bytes.size();
}
