// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/link/line_backoff.h"

#include <algorithm>

int LineBackoff::nextDelay()
{
    // Past 2^6 the delay stays at the cap; the count stops growing long before
    // any shift could overflow.
    const int exponent = std::min(m_failures, 6);
    m_failures = std::min(m_failures + 1, 1000);
    return std::min(1 << exponent, MaxDelay);
}
