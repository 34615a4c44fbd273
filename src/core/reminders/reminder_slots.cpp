// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reminders/reminder_slots.h"

#include "core/reminders/reminder_line.h"

void ReminderSlots::rebuild(const QStringList &lines)
{
    // Every slot is rewritten, so lines past Count are left out of the copy and slots past the
    // last line become empty.
    for (int k = 0; k < Count; ++k)
        m_slots[k] = k < lines.size() ? lines.at(k) : QString();
}

QString ReminderSlots::slot(int number) const
{
    if (number < 1 || number > Count)
        return {};
    return m_slots[number - 1];
}

QList<int> ReminderSlots::dueAt(const QTime &time) const
{
    QList<int> due;
    for (int k = 0; k < Count; ++k) {
        // Empty slots fail isDueAt; reported numbers are one-based.
        if (ReminderLine::isDueAt(m_slots[k], time))
            due.append(k + 1);
    }
    return due;
}
