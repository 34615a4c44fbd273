// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/sources/ncid_line.h"

#include "core/callerid/sources/call_source_session.h"

using namespace Qt::StringLiterals;

namespace {

// Only the ASCII digits 0 to 9 count; this is what picks out the three-digit status code.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "*LABEL*value*LABEL*value*": names and values alternate between stars.
QHash<QString, QString> pairs(QByteArrayView text)
{
    QHash<QString, QString> result;
    // Anything before the first star is skipped, such as the space after the label's colon. Text
    // with no star at all has no pairs.
    const qsizetype first = text.indexOf('*');
    if (first < 0)
        return result;
    QList<QByteArrayView> parts;
    qsizetype start = first + 1;
    // The loop runs up to and including size, so the text after the last star becomes a final
    // part. For "*A*1*" the parts are "A", "1" and an empty one. The empty one never becomes a
    // name, because parts are taken two at a time.
    for (qsizetype i = start; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '*') {
            parts.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = QString::fromUtf8(parts[i]).trimmed();
        // The first value of a name wins, and a later repeat of that name is ignored. A pair whose
        // name is empty is skipped.
        if (!name.isEmpty() && !result.contains(name))
            result.insert(name, QString::fromUtf8(parts[i + 1]).trimmed());
    }
    return result;
}

} // namespace

NcidMessage NcidMessage::parse(QByteArrayView line)
{
    // Every trailing CR and LF goes, so a line parses the same with or without its line end.
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    NcidMessage message;
    // An over-long line gives Other with no label, like a line that is no NCID line.
    if (line.size() > CallSourceSession::MaxLineLength)
        return message;

    // A status needs exactly three digits followed by a space or the end. "300 End" and "300" are
    // Status 300, but "3000" is not.
    if (line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) &&
        (line.size() == 3 || line[3] == ' ')) {
        message.kind = Kind::Status;
        message.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
        return message;
    }

    const qsizetype colon = line.indexOf(':');
    // A colon at the very start, or no colon at all, leaves the line as Other.
    if (colon <= 0)
        return message;
    const QByteArrayView label = line.first(colon);
    // Only upper-case ASCII letters form a label. "cid:" or "CID 1:" return here as Other, with no
    // label set.
    for (char c : label) {
        if (!(c >= 'A' && c <= 'Z'))
            return message;
    }
    message.label = QString::fromLatin1(label);
    const QByteArrayView rest = line.sliced(colon + 1);
    if (label == "CID")
        message.kind = Kind::Call;
    else if (label == "CIDINFO")
        message.kind = Kind::CallInfo;
    else if (label == "END")
        message.kind = Kind::CallEnd;
    else if (label.endsWith("LOG")) // LOG and its kinds: MSGLOG, HUPLOG …
        message.kind = Kind::LogEntry;
    // Only Call, CallInfo and CallEnd get their fields. A log entry or an unknown label keeps its
    // label but has no fields.
    if (message.kind != Kind::Other && message.kind != Kind::LogEntry)
        message.fields = pairs(rest);
    return message;
}
