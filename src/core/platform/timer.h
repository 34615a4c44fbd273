// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// A timer as the logic uses it: the waits of the line and the call sources
// and the popup's life run on these, so that a test can let minutes of them
// pass in no time (see TimerSource). It starts stopped.
class Timer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Timer)

public:
    using QObject::QObject;

    // Fires once, intervalMs from now; a timer that runs starts afresh.
    virtual void start(int intervalMs) = 0;
    // Fires every intervalMs from now on until stopped; a timer that runs starts afresh.
    virtual void startRepeating(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};
