// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/call_monitor_line.h"

#include <QByteArrayList>

using namespace Qt::StringLiterals;

namespace {

bool plausibleField(QByteArrayView field)
{
    if (field.size() > CallMonitorEvent::MaxFieldLength)
        return false;
    for (char c : field) {
        // Tabs count as control bytes; bytes above 0x7F pass, so UTF-8 text is kept.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

QString text(QByteArrayView field)
{
    // " 123 " becomes "123"; since the id is checked after trimming, an id of blanks is refused.
    return QString::fromUtf8(field).trimmed();
}

} // namespace

std::optional<CallMonitorEvent> CallMonitorEvent::parse(QByteArrayView line)
{
    // Any run of CR and LF is stripped, but only one final ";".
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    if (line.endsWith(';'))
        line.chop(1);

    QList<QByteArrayView> fields;
    qsizetype start = 0;
    // Running to i == size emits the last field: "a;;b" gives three fields with an empty middle
    // one, and an empty line gives one empty field.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ';') {
            fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    // Every field is checked, the date and fields the kind never reads included.
    for (QByteArrayView field : fields) {
        if (!plausibleField(field))
            return std::nullopt;
    }
    if (fields.size() < 3 || text(fields[2]).isEmpty())
        return std::nullopt;

    CallMonitorEvent event;
    event.connectionId = text(fields[2]);
    const QByteArrayView kind = fields[1];
    const auto field = [&fields](qsizetype index) { return index < fields.size() ? text(fields[index]) : QString(); };
    if (kind == "RING") {
        // The line field at index 5 may still be missing; field() then gives an empty string.
        if (fields.size() < 5)
            return std::nullopt;
        event.kind = Kind::Ring;
        event.caller = field(3);
        event.called = field(4);
        event.line = field(5);
    } else if (kind == "CALL") {
        // Six fields are needed though only the line at index 6 is read, and that one may be
        // absent.
        if (fields.size() < 6)
            return std::nullopt;
        event.kind = Kind::Call;
        event.line = field(6);
    } else if (kind == "CONNECT") {
        if (fields.size() < 4)
            return std::nullopt;
        event.kind = Kind::Connect;
    } else if (kind == "DISCONNECT") {
        event.kind = Kind::Disconnect;
        bool ok = false;
        // A missing field, a non-number or a negative value all give -1.
        const int seconds = field(3).toInt(&ok);
        event.seconds = ok && seconds >= 0 ? seconds : -1;
    } else {
        return std::nullopt;
    }
    return event;
}
