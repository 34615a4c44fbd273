// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTime>

// One line of the reminder list. The layout is fixed, counted from 1:
//   1-14 "Erinnerung um ", 15-17 hour as " hh", 18 ":", 19-21 minute as " mm",
//   22-25 " :00" (clock time) or ": ss" (minutes from now), 26-28 " / ", 29- the text.
// Relative reminders are written with "um" as well, at the time they fall due.
namespace ReminderLine {

// A blank and two digits, as the pickers show a number: " 07".
QString twoDigitField(int number);

// A reminder at a clock time; the entries are the pickers' texts, blank included.
QString atClockTime(const QString &hourEntry, const QString &minuteEntry, const QString &text);

// A reminder the given number of minutes (1 to 60) after now; it keeps now's second.
QString inMinutes(const QTime &now, int minutes, const QString &text);

// The due time as "hh:mm:ss", taken from its fixed positions.
QString dueTime(const QString &line);
bool isDueAt(const QString &line, const QTime &time);

// The text as it was typed.
QString reminderText(const QString &line);

// What goes to the box: "ERINNERUNG: ", a blank and the text, two blanks and the time.
QString message(const QString &line, const QTime &time);

} // namespace ReminderLine
