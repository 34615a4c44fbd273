// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// One line of a router's call monitor (the FRITZ!Box one on TCP port 1012,
// switched on by dialling #96*5*). Each field is followed by ";":
//   DD.MM.YY hh:mm:ss;RING;<id>;<caller>;<called>;<line>;
//   DD.MM.YY hh:mm:ss;CALL;<id>;<extension>;<own number>;<number>;<line>;
//   DD.MM.YY hh:mm:ss;CONNECT;<id>;<extension>;<number>;
//   DD.MM.YY hh:mm:ss;DISCONNECT;<id>;<seconds>;
// The connection id ties CONNECT and DISCONNECT to their RING or CALL; the
// router reuses small ids.
struct CallMonitorEvent
{
    enum class Kind { Ring, Call, Connect, Disconnect };

    Kind kind = Kind::Ring;
    QString connectionId;
    QString caller;   // Ring: the caller as the router gives it, empty when withheld
    QString called;   // Ring: the own number called (the MSN)
    QString line;     // Ring, Call: the line name (SIP0, ISDN, POTS ...)
    int seconds = -1; // Disconnect: the call's length, -1 when not given

    // Nothing for a line that is not one of the four kinds, misses a field the
    // kind needs or carries a field no router writes (over MaxFieldLength, or
    // with control bytes). A missing final ";" and a trailing CR are accepted.
    static std::optional<CallMonitorEvent> parse(QByteArrayView line);

    static constexpr qsizetype MaxFieldLength = 128;
};
