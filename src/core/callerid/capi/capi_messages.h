// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

// The first 8 bytes of every CAPI message.
struct CapiHeader
{
    quint16 length = 0; // of the whole message, header included
    quint16 applId = 0;
    quint8 command = 0;
    quint8 subcommand = 0;
    quint16 messageNumber = 0;

    friend bool operator==(const CapiHeader &, const CapiHeader &) = default;
};

// The CAPI 2.0 messages the caller display sends, and the fields it reads from
// the ones it receives. All integers are little-endian.
namespace CapiMessages {

inline constexpr quint8 Alert = 0x01;
inline constexpr quint8 Connect = 0x02;
inline constexpr quint8 Disconnect = 0x04;
inline constexpr quint8 Listen = 0x05;
inline constexpr quint8 Info = 0x08;

inline constexpr quint8 Req = 0x80;
inline constexpr quint8 Conf = 0x81;
inline constexpr quint8 Ind = 0x82;
inline constexpr quint8 Resp = 0x83;

// Reasons of a DISCONNECT_IND that the program gives calls of its own accord.
inline constexpr quint16 NormalClearing = 0x3490;        // "Anrufer hat aufgelegt"
inline constexpr quint16 NonSelectedClearing = 0x349A;   // "Angenommen am S0-Bus"
inline constexpr quint16 RecoveryOnTimerExpiry = 0x34E6; // "Abbruch durch VSt"

inline constexpr qsizetype HeaderLength = 8;

// size bytes (1 to 4) from offset, least significant first. Bytes beyond the end
// count as zero, and so does the whole value when offset lies outside bytes.
quint32 readLittleEndian(const QByteArray &bytes, qsizetype offset, int size);
inline quint16 readU16(const QByteArray &bytes, qsizetype offset)
{
    return static_cast<quint16>(readLittleEndian(bytes, offset, 2));
}
inline quint32 readU32(const QByteArray &bytes, qsizetype offset)
{
    return readLittleEndian(bytes, offset, 4);
}

CapiHeader parseHeader(const QByteArray &message);
// The bytes after the header, as many as the header's length promises and the
// message holds.
QByteArray body(const QByteArray &message);

// The first four bytes of an indication's body: its PLCI (or, for an INFO_IND,
// PLCI or NCCI).
quint32 indicationAddress(const QByteArray &body);
// The reason that follows the PLCI in a DISCONNECT_IND's body.
quint16 disconnectReason(const QByteArray &body);

// Controller 1, every service (CIP mask bit 0), no info mask; message number 1.
QByteArray listenReq(quint16 applId);
// 17 bytes, message number 0.
QByteArray alertReq(quint16 applId, quint32 plci);
// Ignores the call (reject 1); 27 bytes.
QByteArray connectResp(quint16 applId, quint16 messageNumber, quint32 plci);
QByteArray infoResp(quint16 applId, quint16 messageNumber, quint32 address);
QByteArray disconnectResp(quint16 applId, quint16 messageNumber, quint32 plci);

} // namespace CapiMessages
