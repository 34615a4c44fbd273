// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

// Free texts read from the program's files have a longest length: a name of
// ten megabytes in a hand-edited file would otherwise go into every window,
// request and log line it is shown in. What is longer is cut and ends in
// "…", so that the user sees that something is missing.
namespace CutText {

// One character, U+2026; in Windows-1252 the byte 0x85, so a cut text written
// back to a file of the program reads the same again.
inline constexpr QChar Ellipsis{0x2026};

// The Windows-1252 bytes decoded when they are at most limit characters,
// else their beginning and the Ellipsis, limit characters together (limit is
// at least 1). The code page has one byte per character, so only the bytes
// that are kept are decoded: a line of megabytes costs no more than a short
// one.
QString decodeWindows1252(QByteArrayView bytes, qsizetype limit);

} // namespace CutText
