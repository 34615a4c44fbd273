// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/box/equipment_settings.h"
#include "core/callerid/link/line_state.h"
#include "core/callerid/link/line_upkeep.h"
#include "core/callerid/sources/call_source_event.h"
#include "core/callerid/sources/call_source_session.h"

#include <QObject>

#include <functional>
#include <memory>

class TextLineConnection;
class Timer;
class TimerSource;

// The caller display's use of a network call source (a router's call monitor
// or a caller-id server): keeps the connection up for the whole run, like
// the CAPI line: a connection that fails, does not come up within the
// connect timeout, or breaks later is tried again after 1, 2, 4 … 60 s. Each
// line is read at once; the calls it reports wait while polling is off
// ("AUS") and are handled in order once it is on again. The newest
// MaxWaitingEvents wait; an older one that has to make room is handled at
// once without being announced, so that its call is still listed and logged.
class CallSourceLink final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CallSourceLink)

public:
    // announce is false for a call that waited too long to be worth showing.
    // waitedMs: how long the call waited to be handled, while the display was off.
    using IncomingCallHandler = std::function<void(const CallSourceEvent &call, bool announce, qint64 waitedMs)>;
    using CallEndHandler = std::function<void(quint32 callId, quint16 reason)>;

    struct Timing
    {
        int connectTimeoutMs = 5000;
        // One back-off step, and the step of the count-down shown meanwhile.
        int secondMs = 1000;
        // A connection that lasted this long worked, even if it brought no
        // line; the next failure waits one step again.
        int workingAfterMs = 60000;
    };

    // About a hundred calls, each with its end.
    static constexpr qsizetype MaxWaitingEvents = 200;

    // Without timers, the system's; they also give the times of the calls.
    explicit CallSourceLink(TextLineConnection &connection, QObject *parent = nullptr);
    CallSourceLink(TextLineConnection &connection, Timing timing, QObject *parent = nullptr);
    CallSourceLink(TextLineConnection &connection, Timing timing, TimerSource &timers, QObject *parent = nullptr);
    ~CallSourceLink() override;

    void setIncomingCallHandler(IncomingCallHandler handler);
    void setCallEndHandler(CallEndHandler handler);

    // Connects to the source at address ("host" or "host:port") and keeps
    // the connection up; a source already kept is stopped first. An address
    // that names no source leaves the link off with the state NoAddress.
    void start(EquipmentSettings::CallSource source, const QString &address);
    // Ends the connection and stops keeping it; the calls still open are
    // ended, so that each has its line in the call log.
    void stop();
    bool isKept() const { return m_session != nullptr; }

    void setPolling(bool on) { m_upkeep.setPolling(on); }
    bool isPolling() const { return m_upkeep.isPolling(); }

    LineState state() const { return m_upkeep.state(); }
    qsizetype waitingEvents() const { return m_upkeep.waiting(); }
    // Events that had to make room in a full queue, since the start.
    qint64 droppedEvents() const { return m_upkeep.dropped(); }

signals:
    void stateChanged(const LineState &state);

private:
    void attempt();
    void onConnected();
    void onLine(const QByteArray &line);
    void onFailed(const QString &why);
    void enqueue(const QList<CallSourceEvent> &events);
    void scheduleExpiry();
    void handle(const CallSourceEvent &event, bool announce, qint64 waitedMs);

    TextLineConnection &m_connection;
    Timing m_timing;
    TimerSource &m_timers;
    std::unique_ptr<CallSourceSession> m_session;
    QString m_host;
    quint16 m_port = 0;
    QString m_sourceName;
    qint64 m_connectedAtMs = -1;
    bool m_connecting = false;
    Timer *m_connectTimer;
    Timer *m_expiryTimer;
    IncomingCallHandler m_incomingCall;
    CallEndHandler m_callEnd;
    LineUpkeep<CallSourceEvent> m_upkeep;
};
