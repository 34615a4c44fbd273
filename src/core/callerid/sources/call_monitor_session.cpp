// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/call_monitor_session.h"

#include "core/callerid/sources/call_monitor_line.h"
#include "core/callerid/sources/source_number.h"

QList<CallSourceEvent> CallMonitorSession::feed(QByteArrayView line, qint64 nowMs)
{
    const std::optional<CallMonitorEvent> event = CallMonitorEvent::parse(line);
    if (!event)
        return {};
    // Any line that parses counts, CALL and CONNECT included; a line that does not parse is not
    // heard.
    heardCall();
    const QString &key = event->connectionId;
    switch (event->kind) {
    case CallMonitorEvent::Kind::Ring:
        // The call is keyed by the connection id, the caller first passed through
        // SourceNumber::callernr.
        return m_calls.start(key, SourceNumber::callernr(event->caller), event->called, nowMs);
    case CallMonitorEvent::Kind::Call:
        // The id now belongs to an outgoing call: an incoming one still open
        // on it has ended unseen.
        return m_calls.end(key, CallSourceEvent::CallerHungUp);
    case CallMonitorEvent::Kind::Connect:
        // CONNECT reports nothing; the mark only picks the reason at DISCONNECT.
        m_calls.markAnswered(key);
        return {};
    case CallMonitorEvent::Kind::Disconnect:
        // After a CONNECT the call ends as AnsweredElsewhere, without one as CallerHungUp.
        return m_calls.end(key, m_calls.isAnswered(key) ? CallSourceEvent::AnsweredElsewhere
                                                        : CallSourceEvent::CallerHungUp);
    }
    return {};
}
