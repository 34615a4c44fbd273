// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/timer_source.h"

#include <QList>

class ManualTimer;

// Timers whose time stands still until the test moves it on: advance() lets
// the waits of seconds or minutes pass in no time, each timer firing at its
// own due time, the earliest first, and those due together in the order they
// were started, as the system's would. What a timer starts while it fires is
// due from that moment on.
class ManualTimerSource final : public TimerSource
{
    Q_DISABLE_COPY_MOVE(ManualTimerSource)

public:
    ManualTimerSource() = default;
    ~ManualTimerSource() override;

    [[nodiscard]] Timer *createTimer(QObject *parent) override;
    qint64 elapsedMs() const override { return m_nowMs; }

    // Moves the time on by ms, firing every timer that falls due meanwhile.
    void advance(qint64 ms);
    // Moves the time on to the next timer that runs and fires it (and every
    // other timer due at that same time); false when none runs.
    bool advanceToNext();
    // How long until the next timer fires; -1 when none runs.
    qint64 nextDueInMs() const;
    // The timers that run now.
    int activeTimers() const;

private:
    friend class ManualTimer;

    void add(ManualTimer *timer) { m_timers.append(timer); }
    void remove(ManualTimer *timer) { m_timers.removeOne(timer); }
    quint64 nextOrder() { return ++m_lastOrder; }
    // The active timer that fires first, if it is due by untilMs.
    ManualTimer *nextDue(qint64 untilMs) const;

    QList<ManualTimer *> m_timers;
    qint64 m_nowMs = 0;
    quint64 m_lastOrder = 0;
};
