// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/timer.h"

#include <QTimer>

// A Timer on QTimer, with QTimer's own precision.
class SystemTimer final : public Timer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemTimer)

public:
    explicit SystemTimer(QObject *parent = nullptr);

    void start(int intervalMs) override;
    void startRepeating(int intervalMs) override;
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};
