// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/capi/capi_messages.h"
#include "core/callerid/link/line_state.h"
#include "core/callerid/link/line_upkeep.h"
#include "core/platform/capi_line.h"

#include <QByteArray>
#include <QObject>
#include <QtGlobal>

#include <functional>
#include <optional>

class Timer;
class TimerSource;

// The caller display's use of CAPI: a registration that listens for every
// incoming call on controller 1, and the handling of each message as it
// arrives. It never takes a call: each incoming call is answered with
// ALERT_REQ and then a CONNECT_RESP that ignores it.
//
// The line is kept up for the whole run: a registration that fails, does not
// answer within the registration timeout, or breaks later is tried again
// after 1, 2, 4 … 60 s. While polling is off ("AUS"), messages wait in the
// program's queue and are handled in order once it is on again. The queue
// keeps the newest MaxWaitingMessages; an older message that has to make room
// is handled at once without being announced (answered to the line, and its
// call still listed and logged), so that no call is lost.
//
// A call whose end the line can no longer report (the line was lost or
// released) is ended by the poll, as a caller who hung up, once the last
// message of its registration has been handled; so every call gets its end.
class CapiPoll final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CapiPoll)

public:
    // The header and the body (the bytes after the header) of a CONNECT_IND;
    // announce is false for a call that waited too long to be worth showing.
    // waitedMs: how long the message waited to be handled, while the display was off.
    using IncomingCallHandler =
        std::function<void(const CapiHeader &header, const QByteArray &body, bool announce, qint64 waitedMs)>;
    using CallEndHandler = std::function<void(quint32 plci, quint16 reason)>;

    struct Timing
    {
        int registrationTimeoutMs = 5000;
        // One back-off step, and the step of the count-down shown meanwhile.
        int secondMs = 1000;
    };

    // About a hundred calls of three messages each.
    static constexpr qsizetype MaxWaitingMessages = 300;

    // Without timers, the system's.
    explicit CapiPoll(CapiLine &line, QObject *parent = nullptr);
    CapiPoll(CapiLine &line, Timing timing, QObject *parent = nullptr);
    CapiPoll(CapiLine &line, Timing timing, TimerSource &timers, QObject *parent = nullptr);

    // Runs to its end before the poll answers the call.
    void setIncomingCallHandler(IncomingCallHandler handler);
    // Runs to its end before the poll sends the DISCONNECT_RESP.
    void setCallEndHandler(CallEndHandler handler);

    // Registers (2 logical connections, 7 data blocks of 2048 bytes) and,
    // once registered, sends the LISTEN_REQ without waiting for its
    // confirmation; from then on keeps the line up. Does nothing when already
    // under way.
    void registerAndListen();
    // Takes the oldest waiting message off the queue and handles it. Does
    // nothing when none waits, or when called again from inside a handler.
    void takeWaitingMessage();
    void setPolling(bool on) { m_upkeep.setPolling(on); }
    bool isPolling() const { return m_upkeep.isPolling(); }
    // Ends the registration and stops keeping the line up. Messages still
    // waiting are handled unannounced and every open call is ended. False
    // only when the line did not confirm; with no registration there is
    // nothing to end, and a shutdown that goes on to save depends on hearing so.
    bool release();

    bool isRegistered() const { return m_applId.has_value(); }
    // The application id of the registration; 0 when not registered.
    quint16 applId() const { return m_applId.value_or(0); }
    LineState state() const { return m_upkeep.state(); }
    qsizetype waitingMessages() const { return m_upkeep.waiting(); }
    // Messages that had to make room in a full queue, since the start.
    qint64 droppedMessages() const { return m_upkeep.dropped(); }
    // Calls announced whose end has not been handled yet.
    qsizetype openCalls() const { return m_openCalls.size(); }

signals:
    void stateChanged(const LineState &state);

private:
    struct Waiting
    {
        int registration = 0;
        QByteArray message;
    };

    void attempt();
    void onRegistered(quint16 applId);
    void onMessage(const QByteArray &message);
    void onFailed(CapiLine::Failure failure, quint16 info, const QString &detail);
    void onRegistrationTimeout();
    // Gives up the attempt; shown is the state until the next one.
    void fail(const LineState &shown);
    void handle(const Waiting &waiting, bool announce, qint64 waitedMs);
    // Ends the open calls of registrations that are gone and have no message
    // left waiting; with all, every open call.
    void endOrphanedCalls(bool all = false);

    CapiLine &m_line;
    Timing m_timing;
    Timer *m_registrationTimer;
    std::optional<quint16> m_applId;
    // Counts registrations, so that a message of a registration that is gone
    // is never answered through the next one.
    int m_registration = 0;
    bool m_keeping = false;
    bool m_attempting = false;
    struct OpenCall
    {
        int registration = 0;
        quint32 plci = 0;
        friend bool operator==(const OpenCall &, const OpenCall &) = default;
    };
    QList<OpenCall> m_openCalls;
    IncomingCallHandler m_incomingCall;
    CallEndHandler m_callEnd;
    LineUpkeep<Waiting> m_upkeep;
};
