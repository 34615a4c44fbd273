// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/system_tray_icon.h"

#include <QCursor>

SystemTrayIcon::SystemTrayIcon(const QIcon &icon, const QString &tip, QObject *parent)
    : NotificationIcon(parent), m_icon(icon)
{
    m_icon.setToolTip(tip);
    // A click emits leftButtonReleased, and a context request emits rightButtonReleased with the
    // cursor position when the signal is handled; any other activation emits nothing.
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit leftButtonReleased();
        else if (reason == QSystemTrayIcon::Context)
            emit rightButtonReleased(QCursor::pos());
    });
}

bool SystemTrayIcon::add()
{
    // Returns false and shows nothing when the icon is already visible or no tray exists, so a
    // second add() reports no change.
    if (m_icon.isVisible() || !isAvailable())
        return false;
    m_icon.show();
    return true;
}

void SystemTrayIcon::remove()
{
    m_icon.hide();
}

bool SystemTrayIcon::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::setToolTip(const QString &text)
{
    m_icon.setToolTip(text);
}
