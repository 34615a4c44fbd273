// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reminders/reminder_line.h"

using namespace Qt::StringLiterals;

namespace ReminderLine {

namespace {

QString twoDigits(int number)
{
    // Pads with zeros to at least two digits, so 7 gives "07"; numbers of 100 or more keep all
    // their digits.
    return u"%1"_s.arg(number, 2, 10, QChar(u'0'));
}

QString timeText(const QTime &time)
{
    return time.toString(u"hh:mm:ss"_s);
}

} // namespace

QString twoDigitField(int number)
{
    return u' ' + twoDigits(number);
}

QString atClockTime(const QString &hourEntry, const QString &minuteEntry, const QString &text)
{
    // Hour " 07", minute " 05" and text "Tee" give "Erinnerung um  07: 05 :00 / Tee".
    return u"Erinnerung um "_s + hourEntry + u':' + minuteEntry + u" :00"_s + u" / "_s + text;
}

QString inMinutes(const QTime &now, int minutes, const QString &text)
{
    int hour = now.hour();
    int minute = now.minute() + minutes;
    // Only one hour is carried, which is enough for at most 60 minutes: 23:30 plus 45 gives minute
    // 75, so 15 at hour 0.
    if (minute > 59) {
        minute -= 60;
        hour = (hour + 1) % 24;
    }
    return u"Erinnerung um "_s + twoDigitField(hour) + u':' + twoDigitField(minute) + u": "_s +
           twoDigits(now.second()) + u" / "_s + text;
}

QString dueTime(const QString &line)
{
    // Zero-based offsets 15, 19 and 23 skip each field's leading blank and the " :" or ": " before
    // the seconds, so " 07", " 05" and " :00" give "07:05:00".
    return line.mid(15, 2) + u':' + line.mid(19, 2) + u':' + line.mid(23, 2);
}

bool isDueAt(const QString &line, const QTime &time)
{
    // Empty slots are never due. The text must equal QTime's zero-padded "hh:mm:ss", which the
    // two-digit fields match.
    return !line.isEmpty() && dueTime(line) == timeText(time);
}

QString reminderText(const QString &line)
{
    return line.mid(28);
}

QString message(const QString &line, const QTime &time)
{
    // Starting at 27 keeps the last blank of " / ", so the text "Tee" at 07:05:00 gives
    // "ERINNERUNG:  Tee  07:05:00".
    return u"ERINNERUNG: "_s + line.mid(27) + u"  "_s + timeText(time);
}

} // namespace ReminderLine
