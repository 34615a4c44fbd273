// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/system_timer.h"

SystemTimer::SystemTimer(QObject *parent) : Timer(parent)
{
    // QTimer's timeout is forwarded as the Timer signal through one connection made here,
    // whichever start mode runs.
    connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
}

void SystemTimer::start(int intervalMs)
{
    // The mode is set on every start because the same QTimer serves both one-shot and repeating
    // use.
    m_timer.setSingleShot(true);
    m_timer.start(intervalMs);
}

void SystemTimer::startRepeating(int intervalMs)
{
    m_timer.setSingleShot(false);
    m_timer.start(intervalMs);
}
