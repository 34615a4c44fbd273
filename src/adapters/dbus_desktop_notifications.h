// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/desktop_notifications.h"

#include <QDBusConnection>
#include <QHash>

// Notices through the desktop's notification service on the session bus
// (org.freedesktop.Notifications). Every call to it is asynchronous: a
// service that is slow or missing never holds up the window.
class DBusDesktopNotifications final : public DesktopNotifications
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DBusDesktopNotifications)

public:
    explicit DBusDesktopNotifications(QObject *parent = nullptr);
    DBusDesktopNotifications(const QDBusConnection &bus, QObject *parent = nullptr);

    void notify(const QString &summary, const QString &body, const QList<Action> &actions, const QString &context,
                int lifeMs) override;

private slots:
    // Only the service's own signals reach these: the bus delivers those of
    // the name's owner alone.
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    void fail(const QString &context, const QString &reason);

    QDBusConnection m_bus;
    // Whether the service shows the body as markup, as it says when asked:
    // until it has answered, the body is escaped as for markup.
    bool m_bodyIsPlain = false;
    // The notices shown and not yet closed, by the service's id.
    QHash<uint, QString> m_contexts;
};
