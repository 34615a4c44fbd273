// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

// The program's icon in the desktop's notification area.
class NotificationIcon : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool add() = 0; // false when it was already in the tray or there is no tray
    virtual void remove() = 0;
    virtual bool isInTray() const = 0;
    // False when the desktop has no notification area at all.
    virtual bool isAvailable() const = 0;
    // The text shown when the pointer rests on the icon.
    virtual void setToolTip(const QString &text) = 0;

signals:
    void leftButtonReleased();
    void rightButtonReleased(const QPoint &globalPosition);
};
