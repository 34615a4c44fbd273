// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/system_timer_source.h"

#include "core/platform/system_timer.h"

SystemTimerSource &SystemTimerSource::shared()
{
    // A function-local static is built on the first call, so its steady clock starts counting
    // then.
    static SystemTimerSource source;
    return source;
}

Timer *SystemTimerSource::createTimer(QObject *parent)
{
    // The timer starts stopped; its QObject parent owns and deletes it.
    return new SystemTimer(parent);
}
