// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The desktop's own notifications (on Linux the org.freedesktop.Notifications
// service): a notice with a few actions the user may choose from it.
class DesktopNotifications : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifications)

public:
    struct Action
    {
        QString key;   // "default" is the notice itself clicked
        QString label; // as the user reads it
    };

    using QObject::QObject;

    // Shows a notice for lifeMs; context comes back with the action chosen
    // from it. Asks the service without waiting for it: a service that is
    // missing or refuses is reported through failed().
    virtual void notify(const QString &summary, const QString &body, const QList<Action> &actions,
                        const QString &context, int lifeMs) = 0;

signals:
    void actionInvoked(const QString &context, const QString &actionKey);
    // The notice of context could not be shown, and why.
    void failed(const QString &context, const QString &reason);
};
