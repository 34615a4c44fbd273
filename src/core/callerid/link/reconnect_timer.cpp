#include "core/callerid/link/reconnect_timer.h"

ReconnectTimer::ReconnectTimer(int secondMs, QObject *parent) : QObject(parent), m_secondMs(secondMs)
{
    m_retryTimer.setSingleShot(true);
    m_countdownTimer.setInterval(m_secondMs);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        m_countdownTimer.stop();
        emit due();
    });
    connect(&m_countdownTimer, &QTimer::timeout, this, &ReconnectTimer::onCountdown);
}

int ReconnectTimer::startAfterFailure()
{
    const int delay = m_backoff.nextDelay();
    m_secondsLeft = delay;
    m_retryTimer.start(delay * m_secondMs);
    m_countdownTimer.start();
    return delay;
}

void ReconnectTimer::stop()
{
    m_retryTimer.stop();
    m_countdownTimer.stop();
}

void ReconnectTimer::onCountdown()
{
    if (m_secondsLeft <= 1) {
        m_countdownTimer.stop();
        return;
    }
    emit secondsLeftChanged(--m_secondsLeft);
}
