// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/link/line_number.h"

namespace {

// Each UTF-16 unit of text is either kept or replaced by "?", so the result is exactly as long as
// the input: "030\n12" gives "030?12".
template <typename Allowed> QString keepOnly(QStringView text, Allowed allowed)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        kept.append(allowed(c.unicode()) ? c : QChar(u'?'));
    return kept;
}

// Only the ASCII digits count, so digits of other scripts become "?" too.
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString LineNumber::callerDigits(QStringView digits)
{
    return keepOnly(digits, isDigit);
}

QString LineNumber::calledNumber(QStringView number)
{
    return keepOnly(number, [](char16_t c) {
        return isDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'*' || c == u'#' ||
               c == u'-' || c == u'_' || c == u'.';
    });
}
