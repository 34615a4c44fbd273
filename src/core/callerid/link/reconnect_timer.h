// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/link/line_backoff.h"

#include <QObject>

class Timer;
class TimerSource;

// The wait between a failed attempt to reach a line or call source and the
// next one: 1, 2, 4 … 60 s after failures in a row, counted down second by
// second so that the window can show how long is left.
class ReconnectTimer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReconnectTimer)

public:
    // secondMs: the length of one back-off step and of one count-down step.
    // Runs on the system's timers.
    explicit ReconnectTimer(int secondMs, QObject *parent = nullptr);
    ReconnectTimer(TimerSource &timers, int secondMs, QObject *parent = nullptr);

    // Starts the wait after a failure; the delay in seconds.
    int startAfterFailure();
    // A working connection: the next failure waits one step again.
    void succeeded() { m_backoff.reset(); }
    void stop();
    bool isWaiting() const;

signals:
    void due();
    // Once a second while waiting, down to 1.
    void secondsLeftChanged(int secondsLeft);

private:
    void onCountdown();

    int m_secondMs;
    LineBackoff m_backoff;
    Timer *m_retryTimer;
    Timer *m_countdownTimer;
    int m_secondsLeft = 0;
};
