// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/sources/call_source_event.h"
#include "core/callerid/sources/source_call_table.h"

#include <QByteArrayView>
#include <QList>
#include <utility>

// The talk with one network call source, one text line at a time: what each
// line means for the caller display. Knows nothing of sockets or time of its
// own; the caller hands both in.
class CallSourceSession
{
public:
    virtual ~CallSourceSession() = default;

    // A new connection to the source begins.
    virtual void connected(qint64 nowMs) { Q_UNUSED(nowMs) }
    virtual QList<CallSourceEvent> feed(QByteArrayView line, qint64 nowMs) = 0;
    // A source that has gone cannot end its calls any more.
    QList<CallSourceEvent> connectionLost() { return m_calls.endAll(CallSourceEvent::CallerHungUp); }
    // Calls the source never ended, once they have been open too long.
    QList<CallSourceEvent> expire(qint64 nowMs) { return m_calls.endOlderThan(nowMs); }
    qint64 nextExpiry() const { return m_calls.nextExpiry(); }
    // Whether a line fed since the last question was a live call line: the
    // proof that the source works, which a greeting or a replayed call log
    // is not.
    bool takeHeardCall() { return std::exchange(m_heardCall, false); }

    // The longest line a source may send; a longer one is dropped.
    static constexpr qsizetype MaxLineLength = 4096;

protected:
    void heardCall() { m_heardCall = true; }

    SourceCallTable m_calls;

private:
    bool m_heardCall = false;
};
