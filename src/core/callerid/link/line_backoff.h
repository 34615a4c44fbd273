// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How long to wait before the next attempt to reach the line: 1, 2, 4 …
// units after each failure in a row, never more than 60, and back to 1 once a
// registration has worked.
class LineBackoff final
{
public:
    static constexpr int MaxDelay = 60;

    // The delay before the next attempt, in units, and the step after it.
    int nextDelay();
    void reset() { m_failures = 0; }

private:
    int m_failures = 0;
};
