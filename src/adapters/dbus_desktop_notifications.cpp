// SPDX-License-Identifier: GPL-3.0-or-later
#include "adapters/dbus_desktop_notifications.h"

#include "core/logging/log_categories.h"
#include "core/program/desktop_id.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// The name, object path and interface that every call and signal subscription below uses.
const QString Service = u"org.freedesktop.Notifications"_s;
const QString Path = u"/org/freedesktop/Notifications"_s;
const QString Interface = u"org.freedesktop.Notifications"_s;

} // namespace

DBusDesktopNotifications::DBusDesktopNotifications(QObject *parent)
    : DBusDesktopNotifications(QDBusConnection::sessionBus(), parent)
{}

DBusDesktopNotifications::DBusDesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : DesktopNotifications(parent), m_bus(bus)
{
    // Without a connection no signals are subscribed and no capabilities are asked for; notify()
    // then reports each notice as failed.
    if (!m_bus.isConnected())
        return;
    // QDBusConnection::connect takes string-based SLOT signatures, which must match the signal's
    // D-Bus arguments.
    m_bus.connect(Service, Path, Interface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Interface, u"NotificationClosed"_s, this, SLOT(onClosed(uint, uint)));
    // Capabilities are asked for once; until the answer comes, m_bodyIsPlain stays false and
    // bodies are escaped.
    auto *watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(QDBusMessage::createMethodCall(Service, Path, Interface, u"GetCapabilities"_s)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        const QDBusPendingReply<QStringList> reply = *call;
        // A service without "body-markup" shows text as it is, so escaping would show the entities
        // literally; on an error the escaped default stays.
        if (!reply.isError())
            m_bodyIsPlain = !reply.value().contains(u"body-markup"_s);
        call->deleteLater();
    });
}

void DBusDesktopNotifications::notify(const QString &summary, const QString &body, const QList<Action> &actions,
                                      const QString &context, int lifeMs)
{
    if (!m_bus.isConnected()) {
        // Told from the event loop, as a service that refuses would be.
        QMetaObject::invokeMethod(
            this, [this, context, why = m_bus.lastError().message()] { fail(context, why); }, Qt::QueuedConnection);
        return;
    }
    QStringList actionList;
    // Actions go out as one flat list of key and label pairs: {open, Open} becomes ["open",
    // "Open"].
    for (const Action &action : actions)
        actionList << action.key << action.label;
    // Names from the phone book may hold "<" or "&": never markup of ours.
    const QString shownBody = m_bodyIsPlain ? body : body.toHtmlEscaped();
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, u"Notify"_s);
    // Notify's arguments in order: application name, replaces-id 0 for a new notice, icon,
    // summary, body, actions, hints, and expiry in milliseconds.
    call << u"Fernpult"_s << uint(0) << desktopId() << summary << shownBody << actionList
         << QVariantMap{{u"desktop-entry"_s, desktopId()}} << lifeMs;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, context](QDBusPendingCallWatcher *pending) {
        const QDBusPendingReply<uint> reply = *pending;
        pending->deleteLater();
        if (reply.isError()) {
            fail(context, reply.error().message());
            return;
        }
        // The service's id is kept with its context so that ActionInvoked can be traced back; a
        // failed call leaves no entry.
        m_contexts.insert(reply.value(), context);
    });
}

void DBusDesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    const auto found = m_contexts.constFind(id);
    // Ids not in the map, such as other programs' notices, are ignored.
    if (found == m_contexts.cend())
        return;
    emit actionInvoked(*found, actionKey);
}

void DBusDesktopNotifications::onClosed(uint id, uint)
{
    // Closing, for whatever reason, forgets the context, so later actions on that id are ignored.
    m_contexts.remove(id);
}

void DBusDesktopNotifications::fail(const QString &context, const QString &reason)
{
    qCWarning(lcDesktop) << "the desktop's notification service did not show a notice:" << reason;
    emit failed(context, reason);
}
