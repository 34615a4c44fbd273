#pragma once

#include <QString>

// What the caller display tells the user about the line.
struct LineState
{
    enum class Kind {
        Off,          // not registered and not trying (before the load, after the release)
        Connecting,   // a registration is under way
        Ready,        // registered and listening
        Waiting,      // the last attempt failed; the next one follows after secondsLeft
        NotInstalled, // no CAPI library; tried again after a while all the same
    };

    Kind kind = Kind::Off;
    int secondsLeft = 0;

    QString text() const;

    friend bool operator==(const LineState &, const LineState &) = default;
};
