// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The reminders window's status frame.
namespace ReminderStatus {

// "Zur Zeit sind  3 Erinnerungen aktiv." (the count with a leading blank).
QString countText(int count);

// The progress bar's next value while reminders are waiting: 1 to 100, round and round.
int nextProgressValue(int value);

// Milliseconds between two steps of the bar. The bar only shows that
// reminders wait. It repaints each time it has grown by one of the style's
// chunks (about every fourth step on this window's bar), and each repaint
// composes the whole window anew: two steps a second keep it moving (a round
// in 50 s) at a cost that does not show beside the rest of the program.
inline constexpr int ProgressStepMs = 500;

} // namespace ReminderStatus
