// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/link/bounded_queue.h"
#include "core/callerid/link/line_state.h"
#include "core/callerid/link/reconnect_timer.h"
#include "core/logging/log_categories.h"
#include "core/platform/timer_source.h"

#include <QObject>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

// What every kept line has in common, the CAPI registration and a network
// call source alike: its state as the user sees it, the wait between a
// failed attempt and the next one with its count-down, and the work (line
// messages, reported calls) that waits while the caller display is off.
//
// At most capacity items wait; an older one that has to make room is handed
// to the handler at once with announce false, so that its call is still
// answered, listed and logged, only not shown. The handler learns how long
// each item waited: a call keeps the time it came, not the one it is shown at.
template <typename T> class LineUpkeep final
{
    Q_DISABLE_COPY_MOVE(LineUpkeep)

public:
    using Handler = std::function<void(const T &item, bool announce, qint64 waitedMs)>;
    using StateHandler = std::function<void(const LineState &state)>;

    // timers, secondMs: what the wait between attempts runs on, and the
    // length of one of its steps (see ReconnectTimer).
    // what: the kind of item as the diagnostic log names it ("calls").
    // attemptDue: the wait after a failure is over.
    LineUpkeep(qsizetype capacity, TimerSource &timers, int secondMs, const char *what, Handler handler,
               StateHandler stateChanged, std::function<void()> attemptDue)
        : m_queue(capacity), m_timers(timers), m_reconnect(timers, secondMs), m_what(what),
          m_handler(std::move(handler)), m_stateChanged(std::move(stateChanged))
    {
        QObject::connect(&m_reconnect, &ReconnectTimer::due, &m_reconnect, std::move(attemptDue));
        QObject::connect(&m_reconnect, &ReconnectTimer::secondsLeftChanged, &m_reconnect, [this](int secondsLeft) {
            if (m_state.kind == LineState::Kind::Waiting)
                setState({LineState::Kind::Waiting, secondsLeft, m_state.source, m_state.reason});
        });
    }

    const LineState &state() const { return m_state; }
    void setState(LineState state)
    {
        if (state == m_state)
            return;
        m_state = std::move(state);
        if (m_stateChanged)
            m_stateChanged(m_state);
    }

    // Starts the wait for the next attempt; the delay in seconds. shown is
    // the state meanwhile: a Waiting state gets the delay and counts it down.
    int waitAfterFailure(LineState shown)
    {
        const int delay = m_reconnect.startAfterFailure();
        if (shown.kind == LineState::Kind::Waiting)
            shown.secondsLeft = delay;
        setState(std::move(shown));
        return delay;
    }
    // A working line: the next failure waits one step again.
    void succeeded() { m_reconnect.succeeded(); }
    void stopWaiting() { m_reconnect.stop(); }

    // Queues item; workOff() then handles what may be handled now.
    void add(T item)
    {
        if (std::optional<Waiting> dropped = m_queue.enqueue({std::move(item), m_timers.elapsedMs()})) {
            qCWarning(lcCalls).nospace() << "too many " << m_what << " waiting; handled one without showing it, now "
                                         << m_queue.dropped() << " in all";
            hand(*dropped, false);
        }
    }

    void setPolling(bool on)
    {
        m_pollingOn = on;
        workOff();
    }
    bool isPolling() const { return m_pollingOn; }

    // Handles the waiting items in order while polling is on.
    void workOff()
    {
        // A handler that lets the event loop run (a message box, say) may
        // bring more items; they join the queue and this loop takes them in turn.
        if (m_workingOff)
            return;
        m_workingOff = true;
        while (m_pollingOn && !m_handling && !m_queue.isEmpty())
            takeOne();
        m_workingOff = false;
    }

    // Handles the oldest waiting item, whether polling is on or not. Does
    // nothing when none waits, or when called again from inside the handler:
    // a handler that lets the event loop run must not let another item be
    // handled before its own is done.
    void takeOne()
    {
        if (m_handling || m_queue.isEmpty())
            return;
        m_handling = true;
        hand(m_queue.dequeue(), true);
        m_handling = false;
    }

    // Hands every waiting item over unannounced: nothing is to be shown any more.
    void drainUnannounced()
    {
        while (!m_handling && !m_queue.isEmpty())
            hand(m_queue.dequeue(), false);
    }

    qsizetype waiting() const { return m_queue.size(); }
    // Items that had to make room in a full queue, since the start.
    qint64 dropped() const { return m_queue.dropped(); }
    // Whether any waiting item is one for which waits(item) holds.
    template <typename Predicate> bool anyWaiting(Predicate waits) const
    {
        return std::any_of(m_queue.begin(), m_queue.end(), [&waits](const Waiting &w) { return waits(w.item); });
    }

private:
    struct Waiting
    {
        T item;
        qint64 arrivedMs = 0;
    };

    void hand(const Waiting &waiting, bool announce)
    {
        m_handler(waiting.item, announce, m_timers.elapsedMs() - waiting.arrivedMs);
    }

    BoundedQueue<Waiting> m_queue;
    TimerSource &m_timers;
    ReconnectTimer m_reconnect;
    const char *m_what;
    Handler m_handler;
    StateHandler m_stateChanged;
    LineState m_state;
    bool m_pollingOn = false;
    bool m_handling = false;
    bool m_workingOff = false;
};
