// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/handling/call_notice.h"

#include <algorithm>

// Empty is no number, and so is a marker such as "Unbekannt" or anything with a "+" or blank.
bool CallNotice::hasNumber() const
{
    return !callernr.isEmpty() &&
           std::all_of(callernr.cbegin(), callernr.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
