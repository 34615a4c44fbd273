// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/files/cut_text.h"

#include "core/files/windows1252.h"

namespace CutText {

QString decodeWindows1252(QByteArrayView bytes, qsizetype limit)
{
    if (bytes.size() <= limit)
        return Windows1252::decode(bytes);
    // limit - 1 bytes plus the one ellipsis make exactly limit characters. With limit 5, "abcdefg"
    // gives "abcd…".
    return Windows1252::decode(bytes.first(limit - 1)) + Ellipsis;
}

} // namespace CutText
