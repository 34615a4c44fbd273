// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/windows1252.h"

#include <array>

namespace {

// The bytes 0x80 to 0x9F in order, looked up as byte - 0x80: 0x80 is index 0 and gives U+20AC. The
// five undefined bytes hold their own value (0x0081 and so on), so they come back as the same
// byte.
constexpr std::array<char16_t, 32> HighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

char16_t toUnicode(unsigned char byte)
{
    // Only 0x80 to 0x9F differ from Latin-1. Every other byte is its own code point, so 0xE4
    // decodes to U+00E4.
    if (byte >= 0x80 && byte < 0xA0)
        return HighControlRange[byte - 0x80];
    return byte;
}

} // namespace

namespace Windows1252 {

QString decode(QByteArrayView bytes)
{
    // There is exactly one QChar per byte, so the string is sized once and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(toUnicode(static_cast<unsigned char>(byte)));
    return text;
}

QByteArray encode(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Other characters are found by a linear search of the 32 entries: U+20AC is at index 0
        // and becomes 0x80. Anything not in the table becomes '?', including U+0080 and the other
        // C1 codes except the five.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(static_cast<char>(u));
            continue;
        }
        char encoded = '?';
        for (std::size_t i = 0; i < HighControlRange.size(); ++i) {
            if (HighControlRange[i] == u) {
                encoded = static_cast<char>(0x80 + i);
                break;
            }
        }
        bytes.append(encoded);
    }
    return bytes;
}

} // namespace Windows1252
