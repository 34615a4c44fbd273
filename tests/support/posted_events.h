// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTest>

// A barrier for checks that a reaction the code posts to the event loop
// (a queued call, QTimer::singleShot(0, …)) did not come: returns once a
// call posted now has run, and with it everything posted before it.
[[nodiscard]] inline bool deliverPostedEvents(int timeoutMs = 5000)
{
    QObject context;
    bool delivered = false;
    QMetaObject::invokeMethod(
        &context, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&delivered] { return delivered; }, timeoutMs);
}
