// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/program/status_text.h"

#include "core/program/maker_info.h"

using namespace Qt::StringLiterals;

namespace StatusText {

QString compose(const QString &timeText, int reminderCount, bool callerDisplayOn)
{
    // With "12:00:00", 3 reminders and the display on, this gives "12:00:00 -- Zur Zeit aktive
    // Erinnerungen:3 -- Anruferanzeige aktiviert -- " and then the maker notice, with no blank
    // before the count.
    return timeText + u" -- Zur Zeit aktive Erinnerungen:"_s + QString::number(reminderCount) +
           (callerDisplayOn ? u" -- Anruferanzeige aktiviert -- "_s : u" -- Anruferanzeige NICHT aktiviert -- "_s) +
           MakerInfo::notice();
}

} // namespace StatusText
