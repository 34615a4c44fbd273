// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/callerid/handling/caller_settings.h"

#include <QList>
#include <QString>

// False for a caller without a presented number ("???", "ISDN Hidden",
// "Unbekannt", "HideCode...") unless such callers are to be shown. A marker
// text with "0" or "00" in front passes.
bool passesCallerFilter(const QString &callernr, const CallerSettings &settings);

// True when one of the MSN rows holds calledmsn (an empty row matches an empty
// calledmsn).
bool passesMsnFilter(const QString &calledmsn, const CallerSettings &settings);

// The German call text for the boxes, the popup and lastonbox. Its pieces are
// joined with no separator of their own.
QString composeCallText(const QString &callernr, const QString &callername, const QString &callerarea,
                        const QString &callercountry, const QString &msntext, const CallerSettings &settings,
                        const QString &dateText, const QString &timeText);

struct BoxNotification
{
    int box = 1; // 1 or 2
    QString address;

    friend bool operator==(const BoxNotification &, const BoxNotification &) = default;
};

// The message requests for a call to calledmsn, at most one per box, box 1's
// first: the first of rows 1 to 10 for calledmsn that sends to a box decides
// the kind of its message.
QList<BoxNotification> notificationRequests(const QString &calledmsn, const QString &calltext,
                                            const CallerSettings &settings);

// calledmsn followed by " (label)" of the last MSN row that holds calledmsn and
// has a label; calledmsn alone when no such row exists.
QString msnText(const QString &calledmsn, const CallerSettings &settings);

// The end of a call, as the call list and the call log name it.
QString reasonText(quint16 reason);

// The row of the call list and the line of the call log, without its reason.
// Each piece is made fileLineSafe.
QString composeCallLine(const QString &callernr, const QString &callername, const QString &msntext,
                        const QString &dateText, const QString &timeText);
