// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/sources/call_source_session.h"

// A router's call monitor: RING starts a call, DISCONNECT ends it (after a
// CONNECT: answered at a phone; without: the caller hung up). Outgoing calls
// (CALL) are not reported.
class CallMonitorSession final : public CallSourceSession
{
public:
    QList<CallSourceEvent> feed(QByteArrayView line, qint64 nowMs) override;
};
