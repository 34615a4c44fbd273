// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reminders/reminder_input.h"

#include "core/reminders/reminder_line.h"

using namespace Qt::StringLiterals;

namespace ReminderInput {

namespace {

QStringList fields(int from, int to)
{
    QStringList entries;
    // Both bounds are included, so fields(0, 23) gives 24 entries, " 00" to " 23".
    for (int n = from; n <= to; ++n)
        entries.append(ReminderLine::twoDigitField(n));
    return entries;
}

} // namespace

QStringList hourEntries()
{
    return fields(0, 23);
}

QStringList minuteEntries()
{
    return fields(0, 59);
}

QStringList minutesFromNowEntries()
{
    // The first entry is written apart for its singular. The loop then adds " 02 Minuten" up to "
    // 60 Minuten", 60 entries in all, so entry i stands for i + 1 minutes.
    QStringList entries{u" 01 Minute"_s};
    for (int n = 2; n <= 60; ++n)
        entries.append(ReminderLine::twoDigitField(n) + u" Minuten"_s);
    return entries;
}

QStringList refusals(bool timeChosen, const QString &text, int count)
{
    QStringList messages;
    // Each check adds its own message, so a reminder with no time and no text on a full list gets
    // all three. A count equal to MaxReminders already refuses.
    if (!timeChosen)
        messages.append(u"Bitte wählen Sie eine Uhrzeit"_s);
    if (text.isEmpty())
        messages.append(u"Bitte geben Sie einen Erinnerungstext ein!"_s);
    if (count >= MaxReminders)
        messages.append(u"Es werden maximal 10 Erinnerungen unterstützt!"_s);
    return messages;
}

} // namespace ReminderInput
