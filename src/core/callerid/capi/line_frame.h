// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

// One frame between the program and its line helper (fernpult-line) over the
// helper's stdin and stdout: a type byte, a 16-bit little-endian payload
// length, the payload. Messages from the line travel whole, never in parts.
struct LineFrame
{
    enum class Type : quint8 {
        // Program to helper.
        Register = 0x01, // three 16-bit values: logical connections, data blocks, block size
        Put = 0x02,      // one CAPI message
        Release = 0x03,  // empty
        // Helper to program.
        Registered = 0x81,   // the 16-bit application id
        Refused = 0x82,      // the library's 16-bit info code of the failed registration
        NotInstalled = 0x83, // empty: libcapi20 or one of its entry points is missing
        Message = 0x84,      // one CAPI message from the line
        Lost = 0x85,         // the 16-bit info code that showed the registration dead
        Released = 0x86,     // the 16-bit info code of the release
    };

    static constexpr qsizetype HeaderLength = 3;
    // A CAPI message is never longer than the library's receive buffer.
    static constexpr qsizetype MaxMessageLength = 2048;
    static constexpr qsizetype MinMessageLength = 8;

    Type type = Type::Release;
    QByteArray payload;

    // The 16-bit value of a Registered, Refused, Lost or Released frame.
    quint16 value() const;

    static QByteArray encode(Type type, const QByteArray &payload = {});
    static QByteArray encodeValue(Type type, quint16 value);
    static QByteArray encodeRegister(quint16 maxLogicalConnection, quint16 maxBDataBlocks, quint16 maxBDataLen);
    // Whether bytes are one CAPI message as the frames carry it: header-long
    // at least, no longer than the receive buffer, its length field its size.
    static bool isCapiMessage(const QByteArray &bytes);

    friend bool operator==(const LineFrame &, const LineFrame &) = default;
};
