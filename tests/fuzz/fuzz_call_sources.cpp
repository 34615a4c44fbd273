// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes from a router's call monitor or a caller-id server, cut into
// lines as the connection cuts them (in pieces of any size), through both
// sessions: no line is longer than the limit or holds a line break; every line gives a defined result, every call gets
// at most one end and only after it began, and nothing is left open once the
// connection is gone.

#include "core/callerid/sources/call_monitor_line.h"
#include "core/callerid/sources/call_monitor_session.h"
#include "core/callerid/sources/ncid_line.h"
#include "core/callerid/sources/ncid_session.h"
#include "core/callerid/sources/text_line_splitter.h"
#include "fuzz_support.h"

#include <QSet>

#include <algorithm>

namespace {

void feedLines(CallSourceSession &session, QByteArrayView input)
{
    QSet<quint32> open;
    QSet<quint32> ended;
    const auto take = [&](const QList<CallSourceEvent> &events) {
        for (const CallSourceEvent &event : events) {
            if (event.kind == CallSourceEvent::Kind::IncomingCall) {
                FUZZ_CHECK(!open.contains(event.callId) && !ended.contains(event.callId));
                FUZZ_CHECK(!event.callernr.isEmpty());
                FUZZ_CHECK(!event.callernr.contains(u'\n') && !event.callernr.contains(u'\r'));
                open.insert(event.callId);
            } else {
                FUZZ_CHECK(open.remove(event.callId));
                ended.insert(event.callId);
            }
        }
    };
    session.connected(0);
    qint64 now = 0;
    // A small limit, so that short inputs reach the dropping of long lines;
    // the pieces grow and shrink as a socket's reads do.
    constexpr qsizetype Limit = 64;
    TextLineSplitter splitter(Limit);
    qsizetype start = 0;
    for (qsizetype piece = 1; start < input.size(); piece = piece % 13 + 1) {
        const qsizetype length = std::min(piece, input.size() - start);
        for (const QByteArray &line : splitter.feed(input.sliced(start, length))) {
            FUZZ_CHECK(line.size() <= Limit && !line.contains('\n'));
            take(session.feed(line, now));
            now += 997;
        }
        start += length;
    }
    take(session.expire(now + SourceCallTable::MaxOpenMs / 2));
    take(session.connectionLost());
    FUZZ_CHECK(open.isEmpty());
    FUZZ_CHECK(session.nextExpiry() == -1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::rawBytes(data, size);
    const std::optional<CallMonitorEvent> event = CallMonitorEvent::parse(FuzzSupport::firstLine(input));
    if (event) {
        FUZZ_CHECK(!event->connectionId.isEmpty());
        FUZZ_CHECK(event->caller.size() <= CallMonitorEvent::MaxFieldLength);
    }
    const NcidMessage message = NcidMessage::parse(FuzzSupport::firstLine(input));
    FUZZ_CHECK(message.kind != NcidMessage::Kind::Status || (message.code >= 0 && message.code <= 999));

    CallMonitorSession callMonitor;
    feedLines(callMonitor, input);
    NcidSession ncid;
    feedLines(ncid, input);
    return 0;
}
