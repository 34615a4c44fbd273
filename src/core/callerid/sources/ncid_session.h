// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/sources/call_source_session.h"

// A caller-id server speaking NCID. A live "CID:" line starts a call on its
// LINE; "CIDINFO:" with a ring count of 0 or less and "END:" end it. Nothing
// rings before the server's start-up is over ("300 ..."): what comes before
// is its call log replayed. A server too old to send "300" when its log is
// empty is taken as started StartupGraceMs after the connection.
class NcidSession final : public CallSourceSession
{
public:
    static constexpr qint64 StartupGraceMs = 5000;

    void connected(qint64 nowMs) override;
    QList<CallSourceEvent> feed(QByteArrayView line, qint64 nowMs) override;

private:
    bool live(qint64 nowMs) const;

    bool m_startupOver = false;
    qint64 m_connectedMs = 0;
};
