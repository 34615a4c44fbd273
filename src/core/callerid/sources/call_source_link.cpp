// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/call_source_link.h"

#include "core/callerid/sources/call_monitor_session.h"
#include "core/callerid/sources/ncid_session.h"
#include "core/logging/log_categories.h"
#include "core/platform/system_timer_source.h"
#include "core/platform/text_line_connection.h"
#include "core/platform/timer.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Capi yields nullptr, which start takes as no network source.
std::unique_ptr<CallSourceSession> sessionFor(EquipmentSettings::CallSource source)
{
    switch (source) {
    case EquipmentSettings::CallSource::Fritzbox:
        return std::make_unique<CallMonitorSession>();
    case EquipmentSettings::CallSource::Ncid:
        return std::make_unique<NcidSession>();
    case EquipmentSettings::CallSource::Capi:
        break;
    }
    return nullptr;
}

// The source as the window names it.
QString sourceName(EquipmentSettings::CallSource source, const QString &host, quint16 port)
{
    // A host with ":" is bracketed: "::1" with port 1012 gives "[::1]:1012".
    QString where = (host.contains(u':') ? u'[' + host + u']' : host) + u':' + QString::number(port);
    switch (source) {
    case EquipmentSettings::CallSource::Fritzbox:
        return u"Router-Anrufmonitor "_s + where;
    case EquipmentSettings::CallSource::Ncid:
        return u"Caller-ID-Server "_s + where;
    case EquipmentSettings::CallSource::Capi:
        break;
    }
    return where;
}

} // namespace

CallSourceLink::CallSourceLink(TextLineConnection &connection, QObject *parent)
    : CallSourceLink(connection, Timing(), parent)
{}

CallSourceLink::CallSourceLink(TextLineConnection &connection, Timing timing, QObject *parent)
    : CallSourceLink(connection, timing, SystemTimerSource::shared(), parent)
{}

// The queue gets three callbacks: handle for each event it works off, stateChanged for each state,
// and attempt for a new connection attempt.
CallSourceLink::CallSourceLink(TextLineConnection &connection, Timing timing, TimerSource &timers, QObject *parent)
    : QObject(parent), m_connection(connection), m_timing(timing), m_timers(timers),
      m_connectTimer(timers.createTimer(this)), m_expiryTimer(timers.createTimer(this)),
      m_upkeep(
          MaxWaitingEvents, timers, timing.secondMs, "calls",
          [this](const CallSourceEvent &event, bool announce, qint64 waitedMs) { handle(event, announce, waitedMs); },
          [this](const LineState &state) { emit stateChanged(state); }, [this] { attempt(); })
{
    connect(m_connectTimer, &Timer::timeout, this, [this] {
        // A timeout after the connection came up or after stop does nothing.
        if (!m_connecting)
            return;
        // onFailed is called while m_connecting is still true, which its guard needs to let the
        // failure through.
        m_connection.close();
        // Shown in seconds: 5000 ms as "5".
        onFailed(u"keine Antwort innerhalb von %1 s"_s.arg(m_timing.connectTimeoutMs / 1000.0));
    });
    connect(m_expiryTimer, &Timer::timeout, this, [this] {
        // Calls open too long at the current time end through the queue; enqueue then sets the
        // timer for the next one.
        if (m_session)
            enqueue(m_session->expire(m_timers.elapsedMs()));
    });
    connect(&m_connection, &TextLineConnection::connected, this, &CallSourceLink::onConnected);
    connect(&m_connection, &TextLineConnection::lineArrived, this, &CallSourceLink::onLine);
    connect(&m_connection, &TextLineConnection::failed, this, &CallSourceLink::onFailed);
}

CallSourceLink::~CallSourceLink()
{
    // Only closes the connection; unlike stop, calls still open are not ended here.
    m_connection.close();
}

void CallSourceLink::setIncomingCallHandler(IncomingCallHandler handler)
{
    m_incomingCall = std::move(handler);
}

void CallSourceLink::setCallEndHandler(CallEndHandler handler)
{
    m_callEnd = std::move(handler);
}

void CallSourceLink::start(EquipmentSettings::CallSource source, const QString &address)
{
    // Stopping first ends the previous source's open calls and sets the state Off before the new
    // source is set up.
    stop();
    const std::optional<SourceAddress> where = SourceAddress::parse(address, source);
    std::unique_ptr<CallSourceSession> session = sessionFor(source);
    // m_session is still empty from stop, so the link stays off: Capi with the state Off, any
    // other source with a bad address with NoAddress.
    if (!where || !session) {
        m_sourceName.clear();
        m_upkeep.setState(source == EquipmentSettings::CallSource::Capi ? LineState::Kind::Off
                                                                        : LineState::Kind::NoAddress);
        return;
    }
    m_session = std::move(session);
    m_host = where->host;
    m_port = where->port;
    m_sourceName = sourceName(source, m_host, m_port);
    attempt();
}

void CallSourceLink::stop()
{
    m_connectTimer->stop();
    m_expiryTimer->stop();
    m_upkeep.stopWaiting();
    m_connecting = false;
    m_connectedAtMs = -1;
    // m_session is cleared before the lost calls are enqueued, so scheduleExpiry stops the expiry
    // timer and lines or failures arriving meanwhile are ignored.
    if (const std::unique_ptr<CallSourceSession> session = std::exchange(m_session, nullptr)) {
        m_connection.close();
        enqueue(session->connectionLost());
    }
    m_upkeep.setState({LineState::Kind::Off, 0, m_sourceName});
}

void CallSourceLink::attempt()
{
    // One attempt at a time, and none while connected.
    if (!m_session || m_connecting || m_connectedAtMs >= 0)
        return;
    m_upkeep.stopWaiting();
    m_connecting = true;
    m_upkeep.setState({LineState::Kind::Connecting, 0, m_sourceName});
    m_connectTimer->start(m_timing.connectTimeoutMs);
    m_connection.open(m_host, m_port);
}

void CallSourceLink::onConnected()
{
    // A connected signal after the connect timeout or after stop is ignored.
    if (!m_connecting)
        return;
    m_connecting = false;
    m_connectTimer->stop();
    // Kept so that onFailed can tell how long the connection lasted.
    m_connectedAtMs = m_timers.elapsedMs();
    m_session->connected(m_connectedAtMs);
    m_upkeep.setState({LineState::Kind::Ready, 0, m_sourceName});
}

void CallSourceLink::onLine(const QByteArray &line)
{
    // Lines before the connection came up, or after stop, are dropped.
    if (!m_session || m_connectedAtMs < 0)
        return;
    const QList<CallSourceEvent> events = m_session->feed(line, m_timers.elapsedMs());
    // Only a line the session understood counts as success for the back-off, not any bytes
    // received.
    if (m_session->takeHeardCall())
        m_upkeep.succeeded();
    enqueue(events);
}

void CallSourceLink::onFailed(const QString &why)
{
    // A failure while neither connecting nor connected, e.g. after stop or a second report of one
    // failure, is ignored.
    if (!m_session || (!m_connecting && m_connectedAtMs < 0))
        return;
    // A connection that lasted workingAfterMs (60 s by default) counts as working even without a
    // line, so the next wait is one step again.
    if (m_connectedAtMs >= 0 && m_timers.elapsedMs() - m_connectedAtMs >= m_timing.workingAfterMs)
        m_upkeep.succeeded();
    m_connecting = false;
    m_connectedAtMs = -1;
    m_connectTimer->stop();
    // The calls open on the lost connection are ended before the wait starts.
    enqueue(m_session->connectionLost());
    const int delay = m_upkeep.waitAfterFailure({LineState::Kind::Waiting, 0, m_sourceName, why});
    qCWarning(lcSource) << m_sourceName << "failed:" << why << "- next attempt in" << delay << "s";
}

void CallSourceLink::enqueue(const QList<CallSourceEvent> &events)
{
    // All events are queued before the queue is worked off, and the expiry timer is reset first,
    // as the session's open calls may have changed.
    for (const CallSourceEvent &event : events)
        m_upkeep.add(event);
    scheduleExpiry();
    m_upkeep.workOff();
}

void CallSourceLink::scheduleExpiry()
{
    // No session or no open call (due < 0) leaves no timer running.
    const qint64 due = m_session ? m_session->nextExpiry() : -1;
    if (due < 0) {
        m_expiryTimer->stop();
        return;
    }
    // A whole millisecond late, so that the call is past its time when the timer fires.
    m_expiryTimer->start(int(std::clamp<qint64>(due - m_timers.elapsedMs() + 1, 0, SourceCallTable::MaxOpenMs)));
}

void CallSourceLink::handle(const CallSourceEvent &event, bool announce, qint64 waitedMs)
{
    switch (event.kind) {
    case CallSourceEvent::Kind::IncomingCall:
        // Without a handler set, the event is dropped without a trace.
        if (m_incomingCall)
            m_incomingCall(event, announce, waitedMs);
        break;
    case CallSourceEvent::Kind::CallEnd:
        if (m_callEnd)
            m_callEnd(event.callId, event.reason);
        break;
    }
}
