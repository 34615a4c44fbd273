// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/desktop_notifications.h"

#include <QList>

// Records the notices asked for; a test plays the user's choice or the
// service's refusal through the signals.
class FakeDesktopNotifications final : public DesktopNotifications
{
    Q_OBJECT

public:
    struct Notice
    {
        QString summary;
        QString body;
        QList<Action> actions;
        QString context;
        int lifeMs = 0;
    };

    void notify(const QString &summary, const QString &body, const QList<Action> &actions, const QString &context,
                int lifeMs) override
    {
        shown.append({summary, body, actions, context, lifeMs});
    }

    QStringList actionKeys(qsizetype notice) const
    {
        QStringList keys;
        for (const Action &action : shown.at(notice).actions)
            keys << action.key;
        return keys;
    }

    QList<Notice> shown;
};
