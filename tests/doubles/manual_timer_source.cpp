// SPDX-License-Identifier: GPL-3.0-or-later
#include "manual_timer_source.h"

#include "manual_timer.h"

#include <limits>
#include <utility>

ManualTimerSource::~ManualTimerSource()
{
    // Timers that outlive the source stay stopped for good.
    for (ManualTimer *timer : std::as_const(m_timers)) {
        timer->m_source = nullptr;
        timer->m_active = false;
    }
}

// The new timer belongs to parent and registers itself with this source.
Timer *ManualTimerSource::createTimer(QObject *parent)
{
    return new ManualTimer(*this, parent);
}

// A linear scan that skips inactive timers and those due after untilMs. The earliest due time
// wins, and a tie goes to the lower order number, so the timer started first fires first.
ManualTimer *ManualTimerSource::nextDue(qint64 untilMs) const
{
    ManualTimer *next = nullptr;
    for (ManualTimer *timer : m_timers) {
        if (!timer->m_active || timer->m_dueAtMs > untilMs)
            continue;
        if (!next || timer->m_dueAtMs < next->m_dueAtMs ||
            (timer->m_dueAtMs == next->m_dueAtMs && timer->m_order < next->m_order))
            next = timer;
    }
    return next;
}

void ManualTimerSource::advance(qint64 ms)
{
    // A negative ms is treated as 0, so time never moves backwards.
    const qint64 targetMs = m_nowMs + std::max<qint64>(ms, 0);
    // The list is looked through afresh after each timer: one that fires may
    // start, stop, create or delete others.
    while (ManualTimer *timer = nextDue(targetMs)) {
        // Time steps to each timer's due time before it fires, so anything it starts counts from
        // that instant.
        m_nowMs = std::max(m_nowMs, timer->m_dueAtMs);
        timer->fire();
    }
    // Time ends at the target even when the last timer fired earlier.
    m_nowMs = targetMs;
}

bool ManualTimerSource::advanceToNext()
{
    const qint64 dueInMs = nextDueInMs();
    if (dueInMs < 0)
        return false;
    advance(dueInMs);
    return true;
}

qint64 ManualTimerSource::nextDueInMs() const
{
    const ManualTimer *next = nextDue(std::numeric_limits<qint64>::max());
    // For example, at 1000 ms with the next timer due at 1250, this returns 250. A timer already
    // due gives 0, not a negative value.
    return next ? std::max<qint64>(next->m_dueAtMs - m_nowMs, 0) : -1;
}

int ManualTimerSource::activeTimers() const
{
    int active = 0;
    for (const ManualTimer *timer : m_timers)
        active += timer->m_active ? 1 : 0;
    return active;
}
