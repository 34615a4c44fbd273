// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/capi/capi_poll.h"

#include "core/callerid/capi/capi_info.h"
#include "core/logging/log_categories.h"
#include "core/platform/system_timer_source.h"
#include "core/platform/timer.h"

#include <algorithm>

#include <utility>

using namespace CapiMessages;
using namespace Qt::StringLiterals;

// Delegates with the default Timing, then with the shared system timer source.
CapiPoll::CapiPoll(CapiLine &line, QObject *parent) : CapiPoll(line, Timing(), parent)
{}

CapiPoll::CapiPoll(CapiLine &line, Timing timing, QObject *parent)
    : CapiPoll(line, timing, SystemTimerSource::shared(), parent)
{}

// m_upkeep gets three callbacks: one for each waiting message as it is worked off, one that
// re-emits each state, and attempt() for a new try.
CapiPoll::CapiPoll(CapiLine &line, Timing timing, TimerSource &timers, QObject *parent)
    : QObject(parent), m_line(line), m_timing(timing), m_registrationTimer(timers.createTimer(this)),
      m_upkeep(
          MaxWaitingMessages, timers, timing.secondMs, "line messages",
          [this](const Waiting &waiting, bool announce, qint64 waitedMs) {
              handle(waiting, announce, waitedMs);
              // Only the last message of a registration that is gone can
              // leave its calls without an end; fail() sees to the rest.
              if (!m_applId || waiting.registration != m_registration)
                  endOrphanedCalls();
          },
          [this](const LineState &state) { emit stateChanged(state); }, [this] { attempt(); })
{
    connect(m_registrationTimer, &Timer::timeout, this, &CapiPoll::onRegistrationTimeout);
    connect(&m_line, &CapiLine::registered, this, &CapiPoll::onRegistered);
    connect(&m_line, &CapiLine::messageArrived, this, &CapiPoll::onMessage);
    connect(&m_line, &CapiLine::failed, this, &CapiPoll::onFailed);
}

void CapiPoll::setIncomingCallHandler(IncomingCallHandler handler)
{
    m_incomingCall = std::move(handler);
}

void CapiPoll::setCallEndHandler(CallEndHandler handler)
{
    m_callEnd = std::move(handler);
}

void CapiPoll::registerAndListen()
{
    // A second call must not start a second attempt alongside the first.
    if (m_keeping)
        return;
    m_keeping = true;
    attempt();
}

void CapiPoll::attempt()
{
    // Returns while stopped, while an attempt is pending, or while registered.
    if (!m_keeping || m_attempting || m_applId)
        return;
    m_upkeep.stopWaiting();
    m_attempting = true;
    m_upkeep.setState({LineState::Kind::Connecting});
    // The timer starts before open(), so a line that never answers ends in
    // onRegistrationTimeout().
    m_registrationTimer->start(m_timing.registrationTimeoutMs);
    m_line.open(2, 7, 2048);
}

void CapiPoll::onRegistered(quint16 applId)
{
    // Registrations that arrive after a timeout or a release are ignored.
    if (!m_attempting)
        return;
    m_attempting = false;
    m_registrationTimer->stop();
    m_applId = applId;
    // The counter tags every queued message, which lets handle() and endOrphanedCalls() tell
    // messages of an earlier registration from current ones.
    ++m_registration;
    m_upkeep.succeeded();
    m_line.put(listenReq(applId));
    m_upkeep.setState({LineState::Kind::Ready});
}

void CapiPoll::onMessage(const QByteArray &message)
{
    // Messages that arrive while not registered are dropped.
    if (!m_applId)
        return;
    m_upkeep.add({m_registration, message});
    m_upkeep.workOff();
}

void CapiPoll::onFailed(CapiLine::Failure failure, quint16 info, const QString &detail)
{
    if (!m_keeping)
        return;
    // A refusal always carries the line's answer; a lost line only when it gave one.
    QStringList why;
    // A Refused or NoLine failure with info 0 still shows "0x0000".
    if (info || failure == CapiLine::Failure::Refused || failure == CapiLine::Failure::NoLine)
        why << CapiInfo::text(info);
    if (!detail.isEmpty())
        why << detail;
    // Refused with info 0x1009 and no detail gives "Anmeldung an der Leitung abgelehnt (0x1009:
    // CAPI nicht installiert)". NotInstalled gets no reason at all.
    const QString because = why.isEmpty() ? QString() : u" ("_s + why.join(u"; "_s) + u')';
    QString reason;
    switch (failure) {
    case CapiLine::Failure::NotInstalled:
        break;
    case CapiLine::Failure::NoLine:
    case CapiLine::Failure::Refused:
        reason = u"Anmeldung an der Leitung abgelehnt"_s + because;
        break;
    case CapiLine::Failure::Lost:
        reason = u"Verbindung zur Leitung abgebrochen"_s + because;
        break;
    }
    // NoLine and Refused share their text but map to different states.
    switch (failure) {
    case CapiLine::Failure::NotInstalled:
        fail(LineState{LineState::Kind::NotInstalled});
        break;
    case CapiLine::Failure::NoLine:
        fail(LineState{LineState::Kind::NoLine, 0, {}, reason});
        break;
    case CapiLine::Failure::Refused:
    case CapiLine::Failure::Lost:
        fail(LineState{LineState::Kind::Waiting, 0, {}, reason});
        break;
    }
}

void CapiPoll::fail(const LineState &shown)
{
    m_attempting = false;
    m_registrationTimer->stop();
    // With the id reset, onMessage() drops further messages, and endOrphanedCalls() ends every
    // open call whose registration has no message left waiting.
    m_applId.reset();
    endOrphanedCalls();
    const int delay = m_upkeep.waitAfterFailure(shown);
    if (shown.kind != LineState::Kind::NotInstalled)
        qCWarning(lcLine) << "the line failed:" << shown.reason << "- next attempt in" << delay << "s";
}

void CapiPoll::onRegistrationTimeout()
{
    // A timeout that fires after an answer or a release changes nothing.
    if (!m_attempting)
        return;
    // The pending attempt is abandoned before fail(). With m_attempting cleared, a late
    // registered() answer is ignored.
    m_line.abandon();
    fail(LineState{LineState::Kind::Waiting,
                   0,
                   {},
                   u"Die Leitung hat die Anmeldung nicht innerhalb von %1 s beantwortet"_s.arg(
                       m_timing.registrationTimeoutMs / 1000.0)});
}

void CapiPoll::takeWaitingMessage()
{
    m_upkeep.takeOne();
}

void CapiPoll::handle(const Waiting &waiting, bool announce, qint64 waitedMs)
{
    const QByteArray &message = waiting.message;
    const CapiHeader header = parseHeader(message);
    // Confirmations and other subcommands need no answer and carry no call.
    if (header.subcommand != Ind)
        return;
    const QByteArray indication = body(message);
    const quint32 address = indicationAddress(indication);
    switch (header.command) {
    case Connect:
        if (m_incomingCall)
            m_incomingCall(header, indication, announce, waitedMs);
        // Open from here: a release inside the handler ends it afterwards.
        m_openCalls.removeAll(OpenCall{waiting.registration, address});
        m_openCalls.append({waiting.registration, address});
        // Messages of an earlier registration still reach the handlers, but they get no answer,
        // since that application id is gone.
        if (!m_applId || waiting.registration != m_registration)
            return;
        m_line.put(alertReq(*m_applId, address));
        // The CONNECT_RESP echoes the indication's message number and ignores the call (reject 1).
        m_line.put(connectResp(*m_applId, header.messageNumber, address));
        break;
    case Info:
        if (m_applId && waiting.registration == m_registration)
            m_line.put(infoResp(*m_applId, header.messageNumber, address));
        break;
    case Disconnect:
        // Removed before the handler runs, so endOrphanedCalls() cannot end the same call a second
        // time.
        m_openCalls.removeAll(OpenCall{waiting.registration, address});
        if (m_callEnd)
            m_callEnd(address, disconnectReason(indication));
        if (!m_applId || waiting.registration != m_registration)
            return;
        m_line.put(disconnectResp(*m_applId, header.messageNumber, address));
        break;
    default:
        break;
    }
}

bool CapiPoll::release()
{
    // Cleared first, so failures raised while releasing are ignored by onFailed().
    m_keeping = false;
    m_registrationTimer->stop();
    m_upkeep.stopWaiting();
    const bool wasAttempting = std::exchange(m_attempting, false);
    const std::optional<quint16> applId = std::exchange(m_applId, std::nullopt);
    // Nothing can be answered any more; what the line said still counts.
    m_upkeep.drainUnannounced();
    // With all set, every open call is ended, since no DISCONNECT_IND can reach it any more.
    endOrphanedCalls(true);
    m_upkeep.setState({LineState::Kind::Off});
    // Only a registered line is released, and its result is returned. An attempt still pending is
    // abandoned, which counts as success.
    if (applId)
        return m_line.release();
    if (wasAttempting)
        m_line.abandon();
    return true;
}

void CapiPoll::endOrphanedCalls(bool all)
{
    const auto orphaned = [this, all](const OpenCall &call) {
        if (all)
            return true;
        // The live registration's calls can still get their own end.
        if (m_applId && call.registration == m_registration)
            return false;
        // A message of the call's registration that is still waiting may be its DISCONNECT_IND, so
        // the call is kept until that message is handled.
        return !m_upkeep.anyWaiting(
            [&call](const Waiting &waiting) { return waiting.registration == call.registration; });
    };
    // Collected first: the loop below removes calls from m_openCalls, which must not change while
    // it is being iterated.
    QList<OpenCall> ended;
    for (const OpenCall &call : std::as_const(m_openCalls)) {
        if (orphaned(call))
            ended << call;
    }
    for (const OpenCall &call : std::as_const(ended)) {
        m_openCalls.removeAll(call);
        qCInfo(lcLine) << "the line can no longer end call" << Qt::hex << call.plci << "- ended as hung up";
        if (m_callEnd)
            m_callEnd(call.plci, NormalClearing);
    }
}
