// SPDX-License-Identifier: GPL-3.0-or-later
#include "manual_timer.h"

#include "manual_timer_source.h"

#include <algorithm>

// Registers with the source so that advance() can find it. The destructor unregisters unless the
// source has already gone and cleared m_source.
ManualTimer::ManualTimer(ManualTimerSource &source, QObject *parent) : Timer(parent), m_source(&source)
{
    m_source->add(this);
}

ManualTimer::~ManualTimer()
{
    if (m_source)
        m_source->remove(this);
}

void ManualTimer::start(int intervalMs)
{
    arm(intervalMs, false);
}

void ManualTimer::startRepeating(int intervalMs)
{
    arm(intervalMs, true);
}

void ManualTimer::arm(int intervalMs, bool repeating)
{
    // A timer armed after its source was destroyed stays inactive.
    m_active = m_source != nullptr;
    m_repeating = repeating;
    m_intervalMs = std::max(intervalMs, 0);
    // The due time counts from the source's current time: at 500 ms, start(200) is due at 700. A
    // negative interval counts as 0.
    m_dueAtMs = (m_source ? m_source->elapsedMs() : 0) + m_intervalMs;
    // A fresh order number means that a restarted timer fires after the others due at the same
    // time.
    m_order = m_source ? m_source->nextOrder() : 0;
}

void ManualTimer::fire()
{
    if (m_repeating) {
        // A repeating timer of 0 ms would fire without end at one instant.
        m_dueAtMs += std::max(m_intervalMs, 1);
        m_order = m_source->nextOrder();
    } else {
        m_active = false;
    }
    // Emitted after the state is updated, so a slot may restart or stop this timer.
    emit timeout();
}
