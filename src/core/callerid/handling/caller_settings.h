// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/naming/caller_country.h"

#include "core/box/equipment_settings.h"

#include <QString>

#include <array>

// The caller display's settings as they stand in its window at one moment:
// what a call is checked against and how it is reported.
struct CallerSettings
{
    using Country = CallerCountry;

    // One row of the MSN table: the MSN, its label and whether a call to it
    // is reported to box 1 and to box 2 (check box values, 0 or 1).
    struct MsnRow
    {
        QString msn;
        QString label;
        int toBox1 = 0;
        int toBox2 = 0;

        // box: 1 or 2
        int toBox(int box) const { return box == 1 ? toBox1 : toBox2; }

        friend bool operator==(const MsnRow &, const MsnRow &) = default;
    };

    QString dboxip;
    QString dboxip2;
    // What kind of web interface each box speaks (from the program's
    // equipment settings, not from the caller display's file).
    EquipmentSettings::BoxType box1Type = EquipmentSettings::BoxType::Enigma1;
    EquipmentSettings::BoxType box2Type = EquipmentSettings::BoxType::Enigma1;
    QString msgstyle;
    Country country = Country::Deutschland;
    bool messageSelected = false; // false: "Popup" is selected

    // Check box values, 0 or 1.
    int prgpop = 0;
    int showmsg2box = 0;
    int showunknown = 0;
    int showdate = 0;
    int showtime = 0;

    // MSN rows 1 to 10.
    std::array<MsnRow, 10> msnRows{};

    // A check box knows only 0 and 1; a larger value counts as ticked, so that
    // a hand-edited "2" in the settings file is not silently dropped.
    static bool ticked(int value) { return value >= 1; }

    friend bool operator==(const CallerSettings &, const CallerSettings &) = default;
};
