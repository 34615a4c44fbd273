// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/timer.h"

class ManualTimerSource;

// A timer of a ManualTimerSource: it fires only when the test moves the
// source's time past its due time.
class ManualTimer final : public Timer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManualTimer)

public:
    ManualTimer(ManualTimerSource &source, QObject *parent);
    ~ManualTimer() override;

    void start(int intervalMs) override;
    void startRepeating(int intervalMs) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    // When it fires next, on the source's time; meaningful while active.
    qint64 dueAtMs() const { return m_dueAtMs; }
    int intervalMs() const { return m_intervalMs; }
    bool isRepeating() const { return m_repeating; }

private:
    friend class ManualTimerSource;

    void arm(int intervalMs, bool repeating);
    // Called by the source at the due time.
    void fire();

    ManualTimerSource *m_source;
    bool m_active = false;
    bool m_repeating = false;
    int m_intervalMs = 0;
    qint64 m_dueAtMs = 0;
    // Of two timers due at the same time, the one started first fires first.
    quint64 m_order = 0;
};
