// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/sources/call_source_event.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <set>
#include <utility>

// The calls a source has reported and not yet ended, by the source's own key
// (a connection id, a line). Every call gets its end exactly once: from the
// source, when the next call on the same key starts, when the connection to
// the source is lost, or after MaxOpenMs, for sources that never say.
class SourceCallTable final
{
public:
    static constexpr qint64 MaxOpenMs = qint64(10) * 60 * 1000;

    // The end of an open call on the same key, if any, then the new call.
    QList<CallSourceEvent> start(const QString &key, const QString &callernr, const QString &calledmsn, qint64 nowMs);
    // Nothing when no call is open on the key.
    QList<CallSourceEvent> end(const QString &key, quint16 reason);
    QList<CallSourceEvent> endAll(quint16 reason);
    QList<CallSourceEvent> endOlderThan(qint64 nowMs, qint64 maxOpenMs = MaxOpenMs);

    void markAnswered(const QString &key);
    bool isAnswered(const QString &key) const;
    bool isOpen(const QString &key) const { return m_open.contains(key); }
    // The moment the oldest open call runs out, or -1 when none is open.
    qint64 nextExpiry(qint64 maxOpenMs = MaxOpenMs) const;

private:
    struct OpenCall;
    QList<CallSourceEvent> endWhere(const std::function<bool(const OpenCall &)> &due, quint16 reason);

    struct OpenCall
    {
        quint32 callId = 0;
        qint64 startMs = 0;
        bool answered = false;
    };

    void forget(QHash<QString, OpenCall>::iterator call);

    quint32 m_nextCallId = 1;
    QHash<QString, OpenCall> m_open;
    // The open calls by their start, so that a burst of calls does not look
    // through all of them for the oldest after each one.
    std::set<std::pair<qint64, quint32>> m_byStart;
};
