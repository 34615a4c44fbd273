// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

// One line from a caller-id server that speaks the NCID protocol (TCP port
// 3333). A client goes by the three-digit code or the label before ":", never
// by the words after them.
//
// On connect the server sends "200 ..." and "210 ...", then its call log
// (the stored lines with "LOG" added to their label: "CIDLOG:", "HUPLOG:" ...,
// bracketed by "254"/"250", or one of "251", "252", "253" instead), "OPT:"
// lines and "300 End of connection startup". Servers before NCID 1.0 send only
// "200", the log and "300 End of call log". Live lines follow:
//   CID: *DATE*mmddyyyy*TIME*hhmm*LINE*<id>*NMBR*<number>*MESG*<hex>*NAME*<name>*
//   CIDINFO: *LINE*<id>*RING*<n>*TIME*hh:mm:ss*
//   END: *HTYPE*CANCEL|BYE*...*CTYPE*IN|OUT*LINE*<id>*NMBR*...*NAME*...*
// The pairs may come in any order, and unknown ones are skipped.
struct NcidMessage
{
    enum class Kind {
        Status,   // a three-digit code: greeting, end of log, end of start-up
        Call,     // CID: an incoming call, live
        CallInfo, // CIDINFO: ring count or the end of ringing
        CallEnd,  // END: the end of a call a gateway reported
        LogEntry, // a stored line replayed from the call log: never rings
        Other,    // anything else (MSG:, NOT:, OPT:, HUP:, OUT:, unknown labels)
    };

    Kind kind = Kind::Other;
    int code = 0;  // Status: the code
    QString label; // the text before ":", e.g. "CID"
    QHash<QString, QString> fields;

    QString field(const QString &name) const { return fields.value(name); }

    // Total: every line gives a message; a line that is no NCID line is Other.
    static NcidMessage parse(QByteArrayView line);

    // The code that ends the server's start-up: live lines follow it.
    static constexpr int EndOfStartup = 300;
};
