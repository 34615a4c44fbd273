// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/notification_icon.h"

#include <QIcon>
#include <QSystemTrayIcon>

class SystemTrayIcon final : public NotificationIcon
{
    Q_OBJECT
public:
    SystemTrayIcon(const QIcon &icon, const QString &tip, QObject *parent = nullptr);

    bool add() override;
    void remove() override;
    // Whether the icon is in the tray is read from the Qt icon's visibility; no separate flag is
    // kept.
    bool isInTray() const override { return m_icon.isVisible(); }
    bool isAvailable() const override;
    void setToolTip(const QString &text) override;

private:
    // Held by value, so the Qt tray icon lives and dies with this object.
    QSystemTrayIcon m_icon;
};
