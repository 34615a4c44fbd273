// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/source_call_table.h"

#include <algorithm>

QList<CallSourceEvent> SourceCallTable::start(const QString &key, const QString &callernr, const QString &calledmsn,
                                              qint64 nowMs)
{
    // A call still open on the key is ended first, as a hang-up. Its CallEnd therefore comes
    // before the new IncomingCall in the list.
    QList<CallSourceEvent> events = end(key, CallSourceEvent::CallerHungUp);
    // Ids count up from 1 and skip 0 when they wrap around. After id 4294967295 the next id is 1
    // again.
    const quint32 callId = m_nextCallId++;
    if (m_nextCallId == 0)
        m_nextCallId = 1;
    m_open.insert(key, {.callId = callId, .startMs = nowMs, .answered = false});
    // Pairing start with id keeps entries distinct for calls that began in the same millisecond.
    // forget and endWhere erase by this same pair.
    m_byStart.emplace(nowMs, callId);
    events.append({.kind = CallSourceEvent::Kind::IncomingCall,
                   .callId = callId,
                   .callernr = callernr,
                   .calledmsn = calledmsn,
                   .reason = 0});
    return events;
}

QList<CallSourceEvent> SourceCallTable::end(const QString &key, quint16 reason)
{
    // Ending removes the call, so a second end for the same key returns nothing.
    const auto found = m_open.find(key);
    if (found == m_open.end())
        return {};
    const quint32 callId = found->callId;
    forget(found);
    return {
        {.kind = CallSourceEvent::Kind::CallEnd, .callId = callId, .callernr = {}, .calledmsn = {}, .reason = reason}};
}

QList<CallSourceEvent> SourceCallTable::endAll(quint16 reason)
{
    return endWhere([](const OpenCall &) { return true; }, reason);
}

QList<CallSourceEvent> SourceCallTable::endOlderThan(qint64 nowMs, qint64 maxOpenMs)
{
    // With the default ten minutes, a call started at 0 is due at nowMs 600000, not at 599999.
    return endWhere([=](const OpenCall &call) { return nowMs - call.startMs >= maxOpenMs; },
                    CallSourceEvent::CallerHungUp);
}

QList<CallSourceEvent> SourceCallTable::endWhere(const std::function<bool(const OpenCall &)> &due, quint16 reason)
{
    QList<OpenCall> ending;
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (due(it.value())) {
            ending.append(it.value());
            // The pair is erased while the hash entry still holds its start and id. Erasing
            // returns the next iterator, so the walk goes on.
            m_byStart.erase({it->startMs, it->callId});
            it = m_open.erase(it);
        } else {
            ++it;
        }
    }
    // Oldest first, as they began.
    std::sort(ending.begin(), ending.end(), [](const OpenCall &a, const OpenCall &b) {
        return a.startMs != b.startMs ? a.startMs < b.startMs : a.callId < b.callId;
    });
    QList<CallSourceEvent> events;
    for (const OpenCall &call : ending)
        events.append({.kind = CallSourceEvent::Kind::CallEnd,
                       .callId = call.callId,
                       .callernr = {},
                       .calledmsn = {},
                       .reason = reason});
    return events;
}

void SourceCallTable::markAnswered(const QString &key)
{
    // A key with no open call is ignored.
    const auto found = m_open.find(key);
    if (found != m_open.end())
        found->answered = true;
}

bool SourceCallTable::isAnswered(const QString &key) const
{
    // An unknown key yields a default OpenCall, so it reads as not answered.
    return m_open.value(key).answered;
}

qint64 SourceCallTable::nextExpiry(qint64 maxOpenMs) const
{
    // The set's first entry is the earliest start. A call started at 1000 gives 601000 with the
    // default.
    return m_byStart.empty() ? -1 : m_byStart.begin()->first + maxOpenMs;
}

void SourceCallTable::forget(QHash<QString, OpenCall>::iterator call)
{
    // Both containers must stay in step, so that nextExpiry never reports a call that is already
    // gone.
    m_byStart.erase({call->startMs, call->callId});
    m_open.erase(call);
}
