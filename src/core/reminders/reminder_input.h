// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The entries of the reminders window's pickers and the check of a new reminder.
namespace ReminderInput {

inline constexpr int MaxReminders = 10;

QStringList hourEntries();           // " 00" to " 23"
QStringList minuteEntries();         // " 00" to " 59"
QStringList minutesFromNowEntries(); // " 01 Minute", " 02 Minuten" to " 60 Minuten"

// The messages for a refused reminder, in the order they are shown; empty when
// the reminder may be added.
QStringList refusals(bool timeChosen, const QString &text, int count);

} // namespace ReminderInput
