// SPDX-License-Identifier: GPL-3.0-or-later
// Any typed reminder text at any time: the due time and the text come back
// out of the line as they went in, and any line at all reads without fault.
// Input: hour, minute, second, minutes from now, reminder count, then the text.

#include "core/reminders/reminder_input.h"
#include "core/reminders/reminder_line.h"
#include "fuzz_support.h"

#include <QTime>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::rawBytes(data, size);

    // Whatever stands in the list reads without fault.
    const QString anyLine = QString::fromUtf8(input);
    FUZZ_CHECK(ReminderLine::dueTime(anyLine).size() <= 8);
    FUZZ_CHECK(ReminderLine::reminderText(anyLine) == anyLine.mid(28));
    FUZZ_CHECK(ReminderLine::message(anyLine, QTime(12, 0)).startsWith(u"ERINNERUNG: "_s));
    ReminderLine::isDueAt(anyLine, QTime(12, 0));

    if (size < 5)
        return 0;
    const int hour = data[0] % 24;
    const int minute = data[1] % 60;
    const int second = data[2] % 60;
    const int fromNow = data[3] % 60 + 1;
    const int count = data[4] % 12;
    const QString text = QString::fromUtf8(input.sliced(5));

    const QTime clock(hour, minute);
    const QString atClock =
        ReminderLine::atClockTime(ReminderInput::hourEntries()[hour], ReminderInput::minuteEntries()[minute], text);
    FUZZ_CHECK(ReminderLine::dueTime(atClock) == clock.toString(u"hh:mm:ss"_s));
    FUZZ_CHECK(ReminderLine::isDueAt(atClock, clock));
    FUZZ_CHECK(!ReminderLine::isDueAt(atClock, clock.addSecs(1)));
    FUZZ_CHECK(ReminderLine::reminderText(atClock) == text);
    FUZZ_CHECK(ReminderLine::message(atClock, clock) ==
               u"ERINNERUNG:  "_s + text + u"  "_s + clock.toString(u"hh:mm:ss"_s));

    // Minutes from now fall due at now's second, past midnight as well.
    const QTime now(hour, minute, second);
    const QTime due = now.addSecs(fromNow * 60);
    const QString later = ReminderLine::inMinutes(now, fromNow, text);
    FUZZ_CHECK(ReminderLine::dueTime(later) == due.toString(u"hh:mm:ss"_s));
    FUZZ_CHECK(ReminderLine::isDueAt(later, due));
    FUZZ_CHECK(ReminderLine::reminderText(later) == text);

    const QStringList refused = ReminderInput::refusals(data[0] & 1, text, count);
    FUZZ_CHECK(refused.size() == int(!(data[0] & 1)) + int(text.isEmpty()) + int(count >= ReminderInput::MaxReminders));
    return 0;
}
