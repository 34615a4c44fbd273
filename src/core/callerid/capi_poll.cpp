/*
 * Registers one CAPI application, sends its LISTEN_REQ, and on each Get_Capi_Message call fetches
 * at most one message and answers it. A CONNECT_IND goes to the incoming-call handler, then is
 * answered with ALERT_REQ and CONNECT_RESP. An INFO_IND gets an INFO_RESP. A DISCONNECT_IND goes
 * to the call-end handler, then gets a DISCONNECT_RESP. m_applId is set by registration and
 * cleared by release, and messages are fetched only while it is set; m_polling keeps a handler
 * from starting a second fetch.
 */
#include "core/callerid/capi_poll.h"

#include "core/platform/capi.h"

#include <utility>

using namespace CapiMessages;

CapiPoll::CapiPoll(Capi &capi) : m_capi(capi)
{}

void CapiPoll::setIncomingCallHandler(IncomingCallHandler handler)
{
    m_incomingCall = std::move(handler);
}

void CapiPoll::setCallEndHandler(CallEndHandler handler)
{
    m_callEnd = std::move(handler);
}

void CapiPoll::RegisterAndListen()
{
    if (m_applId)
        return;
    // When registration yields no id, no LISTEN_REQ goes out, and a later call tries again.
    m_applId = m_capi.registerApplication(2, 7, 2048);
    if (m_applId)
        m_capi.putMessage(*m_applId, listenReq(*m_applId));
}

void CapiPoll::Get_Capi_Message()
{
    // A handler that lets the event loop run (a message box, say) must not let
    // the next tick answer other messages before this call is answered.
    if (!m_applId || m_polling)
        return;
    // The flag stays set until handle returns, so a nested call from a handler returns at once.
    m_polling = true;
    if (const std::optional<QByteArray> message = m_capi.getMessage(*m_applId))
        handle(*message);
    m_polling = false;
}

void CapiPoll::handle(const QByteArray &message)
{
    const CapiHeader header = parseHeader(message);
    // Confirmations and other non-indications are dropped unanswered.
    if (header.subcommand != Ind)
        return;
    const QByteArray indication = body(message);
    const quint32 address = indicationAddress(indication);
    switch (header.command) {
    case Connect:
        if (m_incomingCall)
            m_incomingCall(header, indication);
        // The handler may have ended the registration while it ran; then there is no id left to
        // answer through.
        if (!m_applId)
            return;
        m_capi.putMessage(*m_applId, alertReq(*m_applId, address));
        m_capi.putMessage(*m_applId, connectResp(*m_applId, header.messageNumber, address));
        break;
    case Info:
        m_capi.putMessage(*m_applId, infoResp(*m_applId, header.messageNumber, address));
        break;
    case Disconnect:
        if (m_callEnd)
            m_callEnd(address, disconnectReason(indication));
        if (!m_applId)
            return;
        m_capi.putMessage(*m_applId, disconnectResp(*m_applId, header.messageNumber, address));
        break;
    default:
        break;
    }
}

bool CapiPoll::release()
{
    if (!m_applId)
        return true;
    const quint16 applId = *m_applId;
    // Cleared before the line is asked, so the poll counts as unregistered even when release
    // returns false.
    m_applId.reset();
    return m_capi.release(applId);
}
