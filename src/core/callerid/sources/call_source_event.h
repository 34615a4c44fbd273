// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/capi/capi_messages.h"

#include <QString>
#include <QtGlobal>

// What a call source other than the CAPI line reports, in the caller
// display's terms: a call arriving, or a call ending with the CAPI reason
// whose text the call list and the call log show for it.
struct CallSourceEvent
{
    enum class Kind { IncomingCall, CallEnd };

    // The CAPI reasons a source's call ends map to.
    static constexpr quint16 CallerHungUp = CapiMessages::NormalClearing;
    static constexpr quint16 AnsweredElsewhere = CapiMessages::NonSelectedClearing;
    static constexpr quint16 EndedByExchange = CapiMessages::RecoveryOnTimerExpiry;

    Kind kind = Kind::IncomingCall;
    quint32 callId = 0; // stands where a CAPI call has its PLCI
    QString callernr;   // IncomingCall: the caller as the call list writes it
    QString calledmsn;  // IncomingCall: the own number called
    quint16 reason = 0; // CallEnd

    friend bool operator==(const CallSourceEvent &, const CallSourceEvent &) = default;
};
