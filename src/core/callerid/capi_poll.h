#pragma once

#include "core/callerid/capi_messages.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <optional>

class Capi;

// The caller display's use of CAPI: one registration per run that listens for
// every incoming call on controller 1, and a poll that takes at most one
// message off the queue per call. It never takes a call: each incoming call is
// answered with ALERT_REQ and then a CONNECT_RESP that ignores it.
//
// The owner's timer calls Get_Capi_Message; the poll has no timer of its own.
class CapiPoll final
{
public:
    // The header and the body (the bytes after the header) of a CONNECT_IND.
    using IncomingCallHandler = std::function<void(const CapiHeader &header, const QByteArray &body)>;
    using CallEndHandler = std::function<void(quint32 plci, quint16 reason)>;

    explicit CapiPoll(Capi &capi);

    // Runs to its end before the poll answers the call.
    void setIncomingCallHandler(IncomingCallHandler handler);
    // Runs to its end before the poll sends the DISCONNECT_RESP.
    void setCallEndHandler(CallEndHandler handler);

    // Registers (2 logical connections, 7 data blocks of 2048 bytes) and sends
    // the LISTEN_REQ without waiting for its confirmation. Does nothing while
    // registered.
    void RegisterAndListen();
    // Fetches and handles at most one message. Does nothing when not registered,
    // or when called again from inside one of the handlers.
    void Get_Capi_Message();
    // Ends the registration. False only when the interface refused; with no
    // registration (none made, or CAPI missing) there is nothing to end, and a
    // shutdown that goes on to save depends on hearing so.
    bool release();

    bool isRegistered() const { return m_applId.has_value(); }
    // The application id of the registration; 0 when not registered.
    quint16 applId() const { return m_applId.value_or(0); }

private:
    void handle(const QByteArray &message);

    Capi &m_capi;
    std::optional<quint16> m_applId;
    IncomingCallHandler m_incomingCall;
    CallEndHandler m_callEnd;
    bool m_polling = false;

    Q_DISABLE_COPY_MOVE(CapiPoll)
};
