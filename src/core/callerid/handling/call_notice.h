// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

// A call as the desktop's notification shows it: who calls, from where, for
// which number and when, each on its own rather than in one text for the TV.
struct CallNotice
{
    QString callernr;   // digits, or a marker such as "Unbekannt"
    QString callername; // from the phone book; empty when it knows none
    QString origin;     // the area or the country; empty when none is known
    QString msntext;    // the called number with its label
    QString timeText;

    // "Anna Schmidt" or the number: what a notification's title names.
    QString caller() const { return callername.isEmpty() ? callernr : callername; }
    // Whether the number is one that could go into the phone book.
    bool hasNumber() const;

    friend bool operator==(const CallNotice &, const CallNotice &) = default;
};

Q_DECLARE_METATYPE(CallNotice)
