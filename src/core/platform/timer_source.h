// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QObject;
class Timer;

// Where timers and the steady time come from: the system's in the program
// (SystemTimerSource), a manual one in tests, which fires the timers that
// fall due when the test moves the time on.
class TimerSource
{
public:
    virtual ~TimerSource() = default;

    // A stopped timer, owned by parent.
    [[nodiscard]] virtual Timer *createTimer(QObject *parent) = 0;
    // Milliseconds on a clock that never goes back, from a start of its own:
    // only differences between two readings mean anything.
    virtual qint64 elapsedMs() const = 0;
};
