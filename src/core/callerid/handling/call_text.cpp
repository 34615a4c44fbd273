// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/callerid/handling/call_text.h"

#include "core/box/box_request.h"
#include "core/callerid/capi/capi_messages.h"
#include "core/files/file_line_safe.h"

#include <algorithm>

using namespace Qt::StringLiterals;

bool passesCallerFilter(const QString &callernr, const CallerSettings &settings)
{
    // With showunknown ticked (any value of 1 or more) every caller passes, the markers included.
    if (CallerSettings::ticked(settings.showunknown))
        return true;
    // The markers are compared whole, so text around them lets the call pass; only "HideCode" is
    // checked as a prefix.
    if (callernr == u"???"_s || callernr == u"ISDN Hidden"_s || callernr == u"Unbekannt"_s)
        return false;
    return !callernr.startsWith(u"HideCode"_s);
}

bool passesMsnFilter(const QString &calledmsn, const CallerSettings &settings)
{
    // The label and the box ticks play no part: a row that sends to neither box still lets a call
    // to its MSN through.
    return std::any_of(settings.msnRows.cbegin(), settings.msnRows.cend(),
                       [&calledmsn](const CallerSettings::MsnRow &row) { return row.msn == calledmsn; });
}

QString composeCallText(const QString &callernr, const QString &callername, const QString &callerarea,
                        const QString &callercountry, const QString &msntext, const CallerSettings &settings,
                        const QString &dateText, const QString &timeText)
{
    // With no area the text already ends in a blank; with area "Berlin" it reads "Eingehender
    // Anruf aus: Berlin" and gets its blank at the check below.
    QString text = callerarea.isEmpty() ? u"Eingehender Anruf "_s : u"Eingehender Anruf aus: "_s + callerarea;
    if (!callercountry.isEmpty())
        text += u"Land: "_s + callercountry;
    // Exactly one blank stands before "von", whether the area, the country or neither came last.
    if (!text.endsWith(u' '))
        text += u' ';
    // A known name goes first with the number in brackets, e.g. "von Anna Schmidt (0301234)".
    if (!callername.isEmpty())
        text += u"von "_s + callername + u" ("_s + callernr + u')';
    else
        text += u"von "_s + callernr;
    text += u" an "_s + msntext;
    // dateText and timeText are used only when their check box is ticked; otherwise they are
    // ignored.
    if (CallerSettings::ticked(settings.showdate))
        text += u" am "_s + dateText;
    if (CallerSettings::ticked(settings.showtime))
        text += u" um "_s + timeText;
    return text;
}

QList<BoxNotification> notificationRequests(const QString &calledmsn, const QString &calltext,
                                            const CallerSettings &settings)
{
    // The kind is worked out once; only rows 5 to 10 and row 4 on box 2 use it, and never on an
    // Enigma2 box.
    const QString kind = BoxRequest::messageKind(settings.msgstyle, !settings.messageSelected);
    const auto request = [&](int row, int box) {
        const QString &boxAddress = box == 1 ? settings.dboxip : settings.dboxip2;
        // An Enigma2 box knows one kind of message: "Popup" closes itself, "Messagebox" stays.
        if ((box == 1 ? settings.box1Type : settings.box2Type) == EquipmentSettings::BoxType::Enigma2)
            return BoxRequest::enigma2Message(boxAddress, calltext,
                                              settings.messageSelected ? BoxRequest::Enigma2Stays
                                                                       : BoxRequest::Enigma2PopupSeconds);
        // row counts from 1: rows 1 to 3 go to the plain message page on either box.
        if (row <= 3)
            return BoxRequest::address(BoxRequest::Page::Message, boxAddress, calltext);
        if (row == 4 && box == 1)
            return BoxRequest::address(BoxRequest::Page::CallDoubledQuestion, boxAddress, calltext);
        return BoxRequest::callWithKind(boxAddress, kind, calltext);
    };

    // One message per box and call: a call without a called number matches
    // every empty row, and the box would get one of each row's kind.
    QList<BoxNotification> requests;
    // Box 1 is handled before box 2, so its request comes first in the list.
    for (int box = 1; box <= 2; ++box) {
        for (int k = 0; k < 10; ++k) {
            const CallerSettings::MsnRow &row = settings.msnRows[k];
            // A matching row that does not tick this box is passed over, so a later row with the
            // same MSN can still send; the break keeps the first that ticks it.
            if (row.msn == calledmsn && CallerSettings::ticked(row.toBox(box))) {
                requests.append({box, request(k + 1, box)});
                break;
            }
        }
    }
    return requests;
}

QString msnText(const QString &calledmsn, const CallerSettings &settings)
{
    // Every row is checked without stopping, so a later labelled match replaces an earlier one; a
    // match without a label leaves the text as it is.
    QString text = calledmsn;
    for (const CallerSettings::MsnRow &row : settings.msnRows) {
        if (!row.label.isEmpty() && row.msn == calledmsn)
            text = calledmsn + u" ("_s + row.label + u')';
    }
    return text;
}

QString reasonText(quint16 reason)
{
    switch (reason) {
    case 0x3304:
        return u"Angenommen am Computer"_s;
    case CapiMessages::NormalClearing:
        return u"Anrufer hat aufgelegt"_s;
    case CapiMessages::NonSelectedClearing:
        return u"Angenommen am S0-Bus"_s;
    case 0x349F:
        return u"Anruf umgeleitet"_s;
    case CapiMessages::RecoveryOnTimerExpiry:
        return u"Abbruch durch VSt"_s;
    default:
        // Other reasons show as a signed 16-bit number, so 0x8000 shows as -32768.
        return QString::number(static_cast<qint16>(reason));
    }
}

QString composeCallLine(const QString &callernr, const QString &callername, const QString &msntext,
                        const QString &dateText, const QString &timeText)
{
    // The number and the name are parted by a blank, the rest by tabs; an empty name leaves the
    // number, a blank and then a tab.
    return fileLineSafe(callernr) + u' ' + fileLineSafe(callername) + u'\t' + fileLineSafe(msntext) + u'\t' +
           fileLineSafe(dateText) + u'\t' + fileLineSafe(timeText);
}
