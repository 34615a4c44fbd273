#pragma once

#include <QString>

// The reminders window's status frame.
namespace ReminderStatus {

// "Zur Zeit sind  3 Erinnerungen aktiv." (the count with a leading blank).
QString countText(int count);

// The progress bar's next value while reminders are waiting: 1 to 100, round and round.
int nextProgressValue(int value);

} // namespace ReminderStatus
