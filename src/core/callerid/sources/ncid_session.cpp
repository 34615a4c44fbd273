// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/ncid_session.h"

#include "core/callerid/sources/ncid_line.h"
#include "core/callerid/sources/source_number.h"

using namespace Qt::StringLiterals;

namespace {

// The call's key: its line, "-" and "NO-LINE" meaning none.
QString lineOf(const NcidMessage &message)
{
    // CID, CIDINFO and END all use the same key, so lines for one line end the call started on it.
    // Every call without a line shares the empty key.
    const QString line = message.field(u"LINE"_s);
    return line == u"-"_s || line == u"NO-LINE"_s ? QString() : line;
}

// CIDINFO's RING: -1 ended unanswered, -2 ended after it was answered, -3
// busy, -4 hung up by the server; 0 ringing stopped, which older servers
// describe as answered.
std::optional<quint16> endOfRinging(const QString &ring)
{
    bool ok = false;
    const int count = ring.toInt(&ok);
    // A positive count means the phone is still ringing, and text that is no number says nothing.
    // Neither ends the call.
    if (!ok || count > 0)
        return std::nullopt;
    // For example, RING -3 (busy) falls to the default and ends as CallerHungUp.
    switch (count) {
    case 0:
    case -2:
        return CallSourceEvent::AnsweredElsewhere;
    case -4:
        return CallSourceEvent::EndedByExchange;
    default:
        return CallSourceEvent::CallerHungUp;
    }
}

} // namespace

void NcidSession::connected(qint64 nowMs)
{
    // Each new connection replays the log again, so start-up is counted anew from nowMs.
    m_startupOver = false;
    m_connectedMs = nowMs;
}

bool NcidSession::live(qint64 nowMs) const
{
    // For example, after connecting at 1000 with no "300", a CID at 5999 is still ignored, but one
    // at 6000 rings.
    return m_startupOver || nowMs - m_connectedMs >= StartupGraceMs;
}

QList<CallSourceEvent> NcidSession::feed(QByteArrayView line, qint64 nowMs)
{
    const NcidMessage message = NcidMessage::parse(line);
    switch (message.kind) {
    case NcidMessage::Kind::Status:
        // Any other status code is a greeting or a log bracket and changes nothing.
        if (message.code == NcidMessage::EndOfStartup)
            m_startupOver = true;
        return {};
    case NcidMessage::Kind::Call:
        // A CID before start-up ends is taken as a replayed log line. It neither rings nor counts
        // as heard.
        if (!live(nowMs))
            return {};
        heardCall();
        // The line is both the table's key and the called MSN. A second CID on the same line ends
        // the first call before the new one starts.
        return m_calls.start(lineOf(message), SourceNumber::callernr(message.field(u"NMBR"_s)), lineOf(message), nowMs);
    case NcidMessage::Kind::CallInfo:
        // This counts as heard even during start-up and even with no open call. end returns
        // nothing for an unknown key.
        heardCall();
        if (const std::optional<quint16> reason = endOfRinging(message.field(u"RING"_s)))
            return m_calls.end(lineOf(message), *reason);
        return {};
    case NcidMessage::Kind::CallEnd:
        heardCall();
        // An END for an outgoing call ends nothing here.
        if (message.field(u"CTYPE"_s) == u"OUT"_s)
            return {};
        // HTYPE BYE is reported as AnsweredElsewhere. CANCEL, a missing HTYPE or any other value
        // is reported as CallerHungUp.
        return m_calls.end(lineOf(message), message.field(u"HTYPE"_s) == u"BYE"_s ? CallSourceEvent::AnsweredElsewhere
                                                                                  : CallSourceEvent::CallerHungUp);
    case NcidMessage::Kind::LogEntry:
    case NcidMessage::Kind::Other:
        return {};
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}
