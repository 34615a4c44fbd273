// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace StatusText {
// The main window's status line: time, reminders waiting, caller display state.
QString compose(const QString &timeText, int reminderCount, bool callerDisplayOn);
} // namespace StatusText
