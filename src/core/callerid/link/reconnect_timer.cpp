// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/link/reconnect_timer.h"

#include "core/platform/system_timer_source.h"
#include "core/platform/timer.h"

// Runs on the shared system timer source.
ReconnectTimer::ReconnectTimer(int secondMs, QObject *parent)
    : ReconnectTimer(SystemTimerSource::shared(), secondMs, parent)
{}

ReconnectTimer::ReconnectTimer(TimerSource &timers, int secondMs, QObject *parent)
    : QObject(parent), m_secondMs(secondMs), m_retryTimer(timers.createTimer(this)),
      m_countdownTimer(timers.createTimer(this))
{
    // Stopping the count-down when the wait is due keeps a late secondsLeftChanged from following
    // the due signal.
    connect(m_retryTimer, &Timer::timeout, this, [this] {
        m_countdownTimer->stop();
        emit due();
    });
    connect(m_countdownTimer, &Timer::timeout, this, &ReconnectTimer::onCountdown);
}

// After the third failure in a row the delay is 4, so the retry fires after 4 steps and the
// count-down emits 3, 2 and 1 in between.
int ReconnectTimer::startAfterFailure()
{
    const int delay = m_backoff.nextDelay();
    m_secondsLeft = delay;
    m_retryTimer->start(delay * m_secondMs);
    m_countdownTimer->startRepeating(m_secondMs);
    return delay;
}

void ReconnectTimer::stop()
{
    m_retryTimer->stop();
    m_countdownTimer->stop();
}

bool ReconnectTimer::isWaiting() const
{
    return m_retryTimer->isActive();
}

void ReconnectTimer::onCountdown()
{
    // Stops at 1 without emitting 0, because the retry timer's timeout ends the wait.
    if (m_secondsLeft <= 1) {
        m_countdownTimer->stop();
        return;
    }
    emit secondsLeftChanged(--m_secondsLeft);
}
