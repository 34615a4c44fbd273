// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/clock.h"

#include <QElapsedTimer>

// A clock that runs with real time from a set start, for code that sets its
// timers from the time it reads, and that counts how often it is read.
class RunningClock final : public Clock
{
public:
    explicit RunningClock(const QDateTime &start) : m_start(start) { m_elapsed.start(); }

    QDateTime now() const override
    {
        ++reads;
        return m_start.addMSecs(m_elapsed.elapsed());
    }

    mutable int reads = 0;

private:
    QDateTime m_start;
    QElapsedTimer m_elapsed;
};
