// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reminders/reminder_status.h"

using namespace Qt::StringLiterals;

namespace ReminderStatus {

QString countText(int count)
{
    return u"Zur Zeit sind "_s + u' ' + QString::number(count) + u" Erinnerungen aktiv."_s;
}

int nextProgressValue(int value)
{
    // Any value of 100 or more wraps to 1; lower values, even negative ones, count up by one.
    return value >= 100 ? 1 : value + 1;
}

} // namespace ReminderStatus
