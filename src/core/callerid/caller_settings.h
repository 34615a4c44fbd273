#pragma once

#include <QString>

#include <array>

// The caller display's settings as they stand in its window at one moment:
// what a call is checked against and how it is reported.
struct CallerSettings
{
    enum class Country { Deutschland, Oesterreich, Andere };

    QString dboxip;
    QString dboxip2;
    QString msgstyle;
    Country country = Country::Deutschland;
    bool messageSelected = false; // false: "Popup" is selected

    // Check box values, 0 or 1.
    int prgpop = 0;
    int showmsg2box = 0;
    int showunknown = 0;
    int showdate = 0;
    int showtime = 0;

    // MSN rows 1 to 10: the MSN, its label and its report targets (box 1, box 2).
    std::array<QString, 10> m;
    std::array<QString, 10> n;
    std::array<std::array<int, 2>, 10> tobox{};

    // A check box knows only 0 and 1; a larger value counts as ticked, so that
    // a hand-edited "2" in the settings file is not silently dropped.
    static bool ticked(int value) { return value >= 1; }

    friend bool operator==(const CallerSettings &, const CallerSettings &) = default;
};
