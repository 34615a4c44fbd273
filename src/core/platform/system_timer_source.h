// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/timer_source.h"

#include <QElapsedTimer>

// The system's timers (QTimer) and its steady clock (QElapsedTimer).
class SystemTimerSource final : public TimerSource
{
    Q_DISABLE_COPY_MOVE(SystemTimerSource)

public:
    SystemTimerSource() { m_started.start(); }

    // One for the whole program: the parts that are given no source use it.
    static SystemTimerSource &shared();

    [[nodiscard]] Timer *createTimer(QObject *parent) override;
    qint64 elapsedMs() const override { return m_started.elapsed(); }

private:
    QElapsedTimer m_started;
};
