// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/notification_icon.h"

// A tray icon whose state the test sets and reads directly: available decides whether add() can
// succeed, and the counters and toolTip record what was asked.
class FakeNotificationIcon final : public NotificationIcon
{
    Q_OBJECT
public:
    bool add() override;
    void remove() override;
    bool isInTray() const override { return inTray; }
    bool isAvailable() const override { return available; }
    void setToolTip(const QString &text) override { toolTip = text; }

    bool inTray = false;
    bool available = true;
    int addCount = 0;
    int removeCount = 0;
    QString toolTip;
};
