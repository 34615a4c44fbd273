// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <utility>

// What the caller display tells the user about the line, or about the
// network call source that stands in for it.
struct LineState
{
    enum class Kind {
        Off,          // not registered and not trying (before the load, after the release)
        Connecting,   // a registration or connection is under way
        Ready,        // registered and listening, or connected
        Waiting,      // the last attempt failed; the next one follows after secondsLeft
        NotInstalled, // no CAPI library; tried again after a while all the same
        NoAddress,    // a network call source without a usable address: nothing to try
        NoLine,       // no ISDN line set up on this machine; tried again after a while all the same
    };

    LineState() = default;
    LineState(Kind kindNow, int secondsToWait = 0, QString sourceName = {}, QString why = {})
        : kind(kindNow), secondsLeft(secondsToWait), source(std::move(sourceName)), reason(std::move(why))
    {}

    Kind kind = Kind::Off;
    int secondsLeft = 0;
    // Empty for the CAPI line; otherwise the call source as the user knows
    // it, with its address ("Router-Anrufmonitor 192.168.178.1:1012").
    QString source;
    // Why the last attempt failed, as the system or the line said it, while
    // the next one is awaited; empty otherwise.
    QString reason;

    QString text() const;

    friend bool operator==(const LineState &, const LineState &) = default;
};
